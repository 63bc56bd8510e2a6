#include "game/ui/scenario_mgr.hpp"

#include <string>

#include "engine/core/log.hpp"
#include "engine/core/resources.hpp"
#include "engine/core/world.hpp"
#include "game/core/event_mgr.hpp"
#include "game/ui/in_game_group.hpp"
#include "game/ui/menu_group.hpp"
#include "game/ui/ui_mgr.hpp"

namespace {
// Clears the manager's switching flag when the routine ends, however it ends (finished, or
// stopped with the manager).
struct SwitchScope {
  explicit SwitchScope(ScenarioMgr* mgr, bool& flag) : owner(mgr), switching(&flag) { flag = true; }
  ~SwitchScope() {
    if (owner) *switching = false;
  }
  SwitchScope(const SwitchScope&) = delete;
  SwitchScope& operator=(const SwitchScope&) = delete;
  eng::Ref<ScenarioMgr> owner;
  bool* switching;
};
}  // namespace

bool ScenarioMgr::IsSwitching() const {
  return switching_ || (loadingWnd && loadingWnd->object() && loadingWnd->object()->activeSelf());
}

void ScenarioMgr::SwitchScenario(ScenarioEnum _scenarioEnum, std::function<void()> _actionBeforeUnloadCurrentScene,
                                 std::function<void()> _actionAfterLoadNewScene) {
  StartRoutine(LoadScenario(_scenarioEnum, std::move(_actionBeforeUnloadCurrentScene),
                            std::move(_actionAfterLoadNewScene)));
}

eng::Routine ScenarioMgr::LoadScenario(ScenarioEnum _scenarioEnum,
                                       std::function<void()> _actionBeforeUnloadCurrentScene,
                                       std::function<void()> _actionAfterLoadNewScene) {
  const int buildIndex = static_cast<int>(_scenarioEnum);
  if (IsSwitching()) {
    // Two loads in flight would replace the scene twice and fight over the loading window.
    eng::Log::Warning("正在切换场景，忽略切换到场景 " + std::to_string(buildIndex));
    co_return;
  }
  SwitchScope scope(this, switching_);

  EventMgr::CallEvent(EventIDEnum::TransportStart);
  StartUnLoadCurScene = false;
  StartLoadTargetScene = false;
  StartUnLoadLoadingScene = false;
  if (_actionBeforeUnloadCurrentScene) _actionBeforeUnloadCurrentScene();

  eng::World& world = eng::World::Current();
  if (!loadingWnd) {
    eng::SceneObject* tpl = eng::Resources::LoadTemplate(kLoadingWndPath);
    if (!tpl || !tpl->GetComponentInChildren<LoadingWnd>(true)) {
      eng::Log::Info("没有找到LoadingWnd");
      co_return;
    }
    eng::SceneObject* copy = world.Instantiate(*tpl);
    loadingWnd = copy->GetComponentInChildren<LoadingWnd>(true);
    world.KeepAcrossLoads(copy);
  }

  time = 0.0f;
  // The activation runs the window's OnShow, which starts its open animation.
  loadingWnd->object()->SetActive(true);
  loadingWnd->Refresh(0.0f);
  co_await eng::Until{[this] { return StartLoadTargetScene; }};

  EventMgr::CallEvent(EventIDEnum::BeforeScenarioLoad);
  const std::shared_ptr<eng::SceneLoad> load = world.LoadSceneAsync(buildIndex);
  // The shown progress follows frame time, not the load, and stays up until it passes 0.2.
  while (!load->superseded() && (!load->isDone() || time <= 0.2f)) {
    if (loadingWnd) loadingWnd->Refresh(time);
    time += eng::DeltaTime() * 0.5f;
    co_await eng::NextFrame{};
  }
  if (load->superseded()) {
    // Another load (not a switch: those wait for this one) took its place and decides the scene;
    // the groups and the caller's action belong to a scene that never came.
    eng::Log::Warning("场景 " + std::to_string(buildIndex) + " 的加载被另一次加载取代");
    if (loadingWnd) loadingWnd->OnHide();
    co_return;
  }

  EventMgr::CallEvent(EventIDEnum::AfterScenarioLoad);
  switch (_scenarioEnum) {
    case ScenarioEnum::Scene:
      UIMgr::OpenGroup<InGameGroup>();
      UIMgr::CloseGroup<MenuGroup>();
      break;
    case ScenarioEnum::Menu:
      UIMgr::CloseGroup<InGameGroup>();
      UIMgr::OpenGroup<MenuGroup>();
      break;
    case ScenarioEnum::Default:
      break;
  }
  if (_actionAfterLoadNewScene) _actionAfterLoadNewScene();
  if (loadingWnd) loadingWnd->OnHide();
}
