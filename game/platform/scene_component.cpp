#include "game/platform/scene_component.hpp"

#include "game/platform/game_entry.hpp"
#include "game/platform/ui_component.hpp"

namespace ORV {

void SceneComponent::LoadSceneAsync(int id) {
  IsID = true;
  ShowAdvise(true);
  sceneID = id;
  StartRoutine(LoadingScreen());
}

void SceneComponent::LoadSceneAsync(const std::string& name) {
  IsID = false;
  ShowAdvise(true);
  sceneName = name;
  StartRoutine(LoadingScreen());
}

void SceneComponent::ShowAdvise(bool visible) {
  UIComponent* ui = GameEntry::UI();
  if (ui && ui->pag_Advise) {
    ui->pag_Advise->SetActive(visible);
  } else {
    eng::Log::Error("SceneComponent: the agreement page has no advisory page");
  }
}

eng::Routine SceneComponent::LoadingScreen() {
  eng::World& world = eng::World::Current();
  if (UIComponent* ui = GameEntry::UI(); ui && ui->mysdk) {
    world.KeepAcrossLoads(ui->mysdk.get());
  } else {
    // Without it the vendor components and this loader go with the start scene.
    eng::Log::Error("SceneComponent: the agreement page names no root to keep (mysdk)");
  }
  std::shared_ptr<eng::SceneLoad> load = IsID ? world.LoadSceneAsync(sceneID) : world.LoadSceneAsync(sceneName);
  const int mine = ++loads_;
  while (!load->isDone()) co_await eng::NextFrame{};
  // Superseded by this loader's own later load: that one hides the page when its scene is in.
  if (load->superseded() && mine != loads_) co_return;
  ShowAdvise(false);
}

}  // namespace ORV
