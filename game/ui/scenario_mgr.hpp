#pragma once
// Switches between the scenarios behind the loading window:
//
//   ScenarioMgr::Instance()->SwitchScenario(ScenarioEnum::Scene, nullptr, nullptr);
//
// raises TransportStart, shows the loading window and waits for its open animation, raises
// BeforeScenarioLoad and loads the target scene asynchronously while the window counts from 0 to
// 100 % over its least stay of 0.4 s (held back by the load's own progress when that is slower),
// raises AfterScenarioLoad, shows the
// scenario's window group and hides the other, runs the after-load callback and hides the window.
// The manager survives scene loads, so its routine goes on across the scene replacement.
//
// One switch at a time: a switch asked for while another is running (or while the loading window
// is still hiding) is logged and dropped. A load started elsewhere while the switch's own is
// pending supersedes it (World::LoadSceneAsync): the switch logs it, hides the loading window and
// ends without raising AfterScenarioLoad, changing groups or running the after-load callback.
// Main thread only.
#include <functional>

#include "engine/core/object.hpp"
#include "engine/core/routine.hpp"
#include "game/core/singleton_mono.hpp"
#include "game/ui/loading_wnd.hpp"
#include "game/ui/scenario_enum.hpp"

class ScenarioMgr : public SingletonMono<ScenarioMgr> {
 public:
  static constexpr const char* kTypeName = "ScenarioMgr";
  static constexpr const char* kLoadingWndPath = "UI/Wnds/LoadingWnd";

  ScenarioEnum StartScenario = ScenarioEnum::Default;  // nothing reads it
  ScenarioEnum lastScenario = ScenarioEnum::Default;   // nothing reads or writes it
  bool StartUnLoadCurScene = false;                    // cleared by each switch; nothing sets it
  bool StartLoadTargetScene = false;                   // the loading window's open animation ended
  bool StartUnLoadLoadingScene = false;                // the loading window's hide animation ended
  eng::Ref<LoadingWnd> loadingWnd;                     // made on the first switch
  float time = 0.0f;  // the switch's clock: 0.5 a second of frame time; the window stays past kLeastTime
  static constexpr float kLeastTime = 0.2f;

  // The fraction the loading window shows at `time` with the load at `loadProgress` (1 when done).
  static float ShownProgress(float time, float loadProgress);

  // Starts LoadScenario on the manager. Both callbacks may be empty.
  void SwitchScenario(ScenarioEnum _scenarioEnum, std::function<void()> _actionBeforeUnloadCurrentScene,
                      std::function<void()> _actionAfterLoadNewScene);
  // The switching routine; start it on the manager (StartRoutine) or through SwitchScenario.
  eng::Routine LoadScenario(ScenarioEnum _scenarioEnum, std::function<void()> _actionBeforeUnloadCurrentScene,
                            std::function<void()> _actionAfterLoadNewScene);

  // A switch is running, or its loading window has not finished hiding.
  bool IsSwitching() const;

 private:
  bool switching_ = false;
};
