#include "game/ui/scenario_mgr.hpp"

#include <algorithm>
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

float ScenarioMgr::ShownProgress(float time, float loadProgress) {
  return std::clamp(std::min(time / kLeastTime, loadProgress), 0.0f, 1.0f);
}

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
  // The window stays until the load is done and `time` (50 points a second of frame time) has
  // passed 0.2. The percentage shown runs over that least stay, held back by the load's own
  // progress: a quick load counts through to 100 instead of flashing a few percent.
  while (!load->superseded() && (!load->isDone() || time <= kLeastTime)) {
    if (loadingWnd) loadingWnd->Refresh(ShownProgress(time, load->isDone() ? 1.0f : load->progress()));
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
  if (loadingWnd) loadingWnd->Refresh(1.0f);  // done: the hide animation shows it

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
