// Scenario switching: event order, loading window percentages, group switching, failures.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/testing/fixture.hpp"
#include "engine/ui/ui.hpp"
#include "game/content/content.hpp"
#include "game/core/event_mgr.hpp"
#include "game/ui/in_game_group.hpp"
#include "game/ui/menu_group.hpp"
#include "game/ui/scenario_mgr.hpp"
#include "game/ui/type_name.hpp"
#include "game/ui/ui_mgr.hpp"
#include "game/ui/windows.hpp"

namespace {

using eng::SceneObject;
using Lines = std::vector<std::string>;

// Writes the three scenario events into a journal.
class EventRecorder : public eng::Object {
 public:
  // Subscribes on construction and unsubscribes on destruction, so the journal fills exactly while
  // the recorder lives. The pointed-to list must outlive the recorder.
  explicit EventRecorder(Lines* out) : journal(out) {
    for (auto [id, cb] : Handlers()) EventMgr::AddHandler(id, cb);
  }
  ~EventRecorder() override {
    // The callbacks are built anew here, so removal relies on two binds of the same method and
    // object counting as equal.
    for (auto [id, cb] : Handlers()) EventMgr::RemoveHandler(id, cb);
  }
  void Transport() { journal->push_back("TransportStart"); }
  void Before() { journal->push_back("BeforeScenarioLoad"); }
  void After() { journal->push_back("AfterScenarioLoad"); }

 private:
  // One list serves both adding and removing, so a new event cannot be subscribed without also
  // being unsubscribed.
  std::vector<std::pair<EventIDEnum, EventCallback<>>> Handlers() {
    return {{EventIDEnum::TransportStart, EventCallback<>::Bind<&EventRecorder::Transport>(this)},
            {EventIDEnum::BeforeScenarioLoad, EventCallback<>::Bind<&EventRecorder::Before>(this)},
            {EventIDEnum::AfterScenarioLoad, EventCallback<>::Bind<&EventRecorder::After>(this)}};
  }
  Lines* journal;
};

template <class W>
W* AddPlainWindow(SceneObject* group) {
  // The object is named after the window class and gets its rect before the window component. No
  // animation machine is added, so opening and closing take effect at once.
  SceneObject* w = SceneObject::Create(ClassNameOf<W>(), group);
  w->AddComponent<eng::UiRect>();
  return w->AddComponent<W>();
}

// The two groups with plain windows (no animation machines): the menu group shows its MenuWnd,
// the in-game group opens its InGameWnd and UpgradePlaneWnd itself.
void BuildMenuGroupScene(eng::Scene&) {
  SceneObject* g = SceneObject::Create("MenuGroup");
  g->AddComponent<eng::Canvas>();
  auto* menu = AddPlainWindow<MenuWnd>(g);
  g->AddComponent<MenuGroup>()->OpenWindowArr = {menu};
}
// OpenWindowArr stays empty here, unlike in the menu scene, because InGameGroup chooses its own
// windows.
void BuildInGameGroupScene(eng::Scene&) {
  SceneObject* g = SceneObject::Create("InGameGroup");
  g->AddComponent<eng::Canvas>();
  AddPlainWindow<InGameWnd>(g);
  AddPlainWindow<UpgradePlaneWnd>(g);
  g->AddComponent<InGameGroup>();
}

class ScenarioTest : public eng::testing::WorldTest {
 protected:
  static constexpr float kFrame = 0.125f;  // exact in binary: the shown progress grows 0.0625 a frame

  void SetUp() override {
    WorldTest::SetUp();
    RegisterUiTemplates();
    // The order of these calls fixes the build indices: Start is 0, Menu 1 and Game 2. The
    // scenario values and the indices in the expected log lines (场景 1, 场景 2) depend on it.
    world().AddBuildScene("Start", [](eng::Scene&) { SceneObject::Create("StartMarker"); });
    world().AddBuildScene("Menu", BuildMenuGroupScene);
    world().AddBuildScene("Game", BuildInGameGroupScene);
    world().LoadScene(1);
    // Created after the first LoadScene, so the journal holds nothing but what the switches raise.
    recorder = std::make_unique<EventRecorder>(&events);
  }
  void TearDown() override {
    // The handlers are removed while the world still exists, before the base fixture takes it
    // down.
    recorder.reset();
    WorldTest::TearDown();
  }

  static SceneObject* GroupObject(const char* name) { return eng::World::Current().FindByName(name); }

  ScenarioMgr* mgr() { return ScenarioMgr::Instance(); }
  // Gives null until a switch has created the loading window, so RunSwitch can poll from the first
  // frame.
  eng::Text* progressText() { return mgr()->loadingWnd ? mgr()->loadingWnd->progressBar.get() : nullptr; }

  // Ticks until the loading window is hidden again (or `maxFrames` passed), noting each new
  // percentage shown.
  Lines RunSwitch(int maxFrames = 400) {
    Lines shown;
    for (int i = 0; i < maxFrames; ++i) {
      // The text is read before the test for the end of the switch. The percentage written in the
      // last frame, 100%, would otherwise be lost. Repeats in a row are noted once.
      if (eng::Text* t = progressText(); t && (shown.empty() || shown.back() != t->text)) shown.push_back(t->text);
      if (!mgr()->IsSwitching()) break;
      Tick(1, kFrame);
    }
    return shown;
  }

  bool GroupShown(const char* name) {
    SceneObject* g = GroupObject(name);
    return g && g->activeSelf();
  }

  Lines events;
  std::unique_ptr<EventRecorder> recorder;
};

TEST_F(ScenarioTest, SwitchRaisesItsEventsInOrderAroundTheLoadAndSwitchesTheGroups) {
  // Recorded inside the callback, because checks after the switch could not tell whether the
  // groups had already changed when the callback ran.
  bool inGameShownAfterLoad = false, menuHiddenAfterLoad = false;
  mgr()->SwitchScenario(
      ScenarioEnum::Scene, [this] { events.push_back("before"); },
      [&] {
        events.push_back("after");
        inGameShownAfterLoad = GroupShown("InGameGroup");
        menuHiddenAfterLoad = !GroupShown("MenuGroup");
      });
  // No frame has passed yet: TransportStart and the first callback run within SwitchScenario
  // itself, and the rest waits for the routine.
  EXPECT_EQ(events, (Lines{"TransportStart", "before"}));
  ASSERT_NE(mgr()->loadingWnd.get(), nullptr);
  EXPECT_TRUE(mgr()->loadingWnd->object()->activeSelf());
  // The window lives in the survivor scene, so replacing the active scene does not take it away in
  // the middle of the switch.
  EXPECT_EQ(mgr()->loadingWnd->object()->scene(), &world().survivorScene());

  // Nothing loads before the window's open animation has ended.
  Tick(1, kFrame);
  EXPECT_FALSE(mgr()->StartLoadTargetScene);
  EXPECT_EQ(events.size(), 2u);
  Tick(1, kFrame);
  EXPECT_TRUE(mgr()->StartLoadTargetScene);
  EXPECT_EQ(events.back(), "BeforeScenarioLoad");

  // Loaded in one frame, the window still stays until its clock passes 0.2 (0.0625 a frame here),
  // and the percentage runs over that stay to 100, shown while the window hides.
  const Lines shown = RunSwitch();
  // The share is elapsed time over 0.2, cut to a whole number: 0.0625 / 0.2 gives 31, 0.125 / 0.2
  // gives 62, 0.1875 / 0.2 gives 93. The next step, 0.25, is past the end and shows 100.
  EXPECT_EQ(shown, (Lines{"0%", "31%", "62%", "93%", "100%"}));
  EXPECT_EQ(events, (Lines{"TransportStart", "before", "BeforeScenarioLoad", "AfterScenarioLoad", "after"}));
  EXPECT_EQ(world().activeScene().name(), "Game");
  EXPECT_TRUE(inGameShownAfterLoad);
  EXPECT_TRUE(menuHiddenAfterLoad);
  EXPECT_FALSE(mgr()->loadingWnd->object()->activeSelf());
  EXPECT_TRUE(mgr()->StartUnLoadLoadingScene);
  EXPECT_TRUE(UIMgr::OpenWnd<InGameWnd>());

  // And back: the menu scene's new group removes itself, the first one is shown again.
  events.clear();
  // Null callbacks are allowed; the journal then holds the three events alone.
  mgr()->SwitchScenario(ScenarioEnum::Menu, nullptr, nullptr);
  RunSwitch();
  EXPECT_EQ(events, (Lines{"TransportStart", "BeforeScenarioLoad", "AfterScenarioLoad"}));
  EXPECT_TRUE(GroupShown("MenuGroup"));
  EXPECT_FALSE(GroupShown("InGameGroup"));
  // The menu group shown again is the first one, kept in the survivor scene, so the freshly loaded
  // menu scene ends up without roots.
  EXPECT_EQ(world().activeScene().roots().size(), 0u);  // the newcomer group is gone
}

TEST_F(ScenarioTest, SlowLoadShowsTheLoadsOwnProgressAndOneHundredOnlyWhenDone) {
  world().SetSceneLoadFrames(40);  // 5 s at this frame time
  mgr()->SwitchScenario(ScenarioEnum::Scene, nullptr, nullptr);
  Lines shown;
  bool hundredBeforeDone = false;
  for (int i = 0; i < 400 && mgr()->IsSwitching(); ++i) {
    if (eng::Text* t = progressText(); t && (shown.empty() || shown.back() != t->text)) {
      shown.push_back(t->text);
      // Checked at the moment the text changes, since afterwards the scene would be loaded and an
      // early 100% could no longer be told from a proper one.
      hundredBeforeDone = hundredBeforeDone || (t->text == "100%" && world().activeScene().name() != "Game");
    }
    Tick(1, kFrame);
  }
  // An assertion that stops the test, because the checks below index from the end of the list.
  ASSERT_GE(shown.size(), 10u);
  // std::stoi stops at the percent sign, so the texts compare as numbers; each new one must be
  // strictly larger.
  for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_GT(std::stoi(shown[i]), std::stoi(shown[i - 1])) << shown[i];
  EXPECT_FALSE(hundredBeforeDone);
  // After 39 of 40 frames the load reports 0.9 x 39 / 40 = 0.8775, which is cut to 87; the jump to
  // 100 comes with completion.
  EXPECT_EQ(shown[shown.size() - 2], "87%");  // the engine's load reports 0.9 x its frames until done
  EXPECT_EQ(shown.back(), "100%");
  EXPECT_EQ(world().activeScene().name(), "Game");
  EXPECT_EQ(events.back(), "AfterScenarioLoad");
}

TEST_F(ScenarioTest, SwitchToDefaultLoadsTheStartSceneAndLeavesTheGroups) {
  mgr()->SwitchScenario(ScenarioEnum::Default, nullptr, nullptr);
  log().Clear();
  RunSwitch();
  EXPECT_NE(world().FindByName("StartMarker"), nullptr);
  EXPECT_TRUE(GroupShown("MenuGroup"));
  // Going to the start scene must not even ask for the in-game group. It was never loaded here, so
  // a request would leave this line in the log.
  EXPECT_EQ(log().Count(eng::LogLevel::Info, "当前不包含 InGameGroup"), 0);
  EXPECT_EQ(events.back(), "AfterScenarioLoad");
}

TEST_F(ScenarioTest, SecondSwitchWhileOneRunsIsDropped) {
  mgr()->SwitchScenario(ScenarioEnum::Scene, nullptr, nullptr);
  // Two frames finish the opening animation and the third is within the window's minimum stay, so
  // the switch is certainly still running.
  Tick(3, kFrame);
  // Starts the routine directly, past SwitchScenario, to show that LoadScenario itself refuses a
  // second run.
  mgr()->StartRoutine(mgr()->LoadScenario(ScenarioEnum::Menu, nullptr, nullptr));
  EXPECT_EQ(log().Count(eng::LogLevel::Warning, "正在切换场景，忽略切换到场景 1"), 1);
  RunSwitch();
  EXPECT_EQ(world().activeScene().name(), "Game");
  EXPECT_EQ(std::count(events.begin(), events.end(), "TransportStart"), 1);
  EXPECT_TRUE(GroupShown("InGameGroup"));
}

// A load started outside the switch (the start scene's loader) while the switch's own is pending
// supersedes it: the switch ends, takes its window down and leaves the scene to the newer load.
TEST_F(ScenarioTest, ASwitchWhoseLoadIsSupersededEndsWithoutItsSceneAndAllowsTheNext) {
  // Eight frames keep the switch's load pending long enough for another load to be started in
  // between.
  world().SetSceneLoadFrames(8);
  bool after = false;
  mgr()->SwitchScenario(ScenarioEnum::Scene, nullptr, [&] { after = true; });
  while (!mgr()->StartLoadTargetScene) Tick(1, kFrame);
  Tick(1, kFrame);
  ASSERT_FALSE(world().activeScene().name() == "Game");
  // The handle is kept because this load outlives the switch and is driven to its end further
  // down.
  auto other = world().LoadSceneAsync(0);
  RunSwitch();
  EXPECT_FALSE(mgr()->IsSwitching());
  EXPECT_EQ(log().Count(eng::LogLevel::Warning, "场景 2 的加载被另一次加载取代"), 1);
  // AfterScenarioLoad and the second callback are left out, since the requested scene never
  // arrived; the groups stay as they were for the same reason.
  EXPECT_EQ(events, (Lines{"TransportStart", "BeforeScenarioLoad"}));
  EXPECT_FALSE(after);
  EXPECT_TRUE(GroupShown("MenuGroup"));
  EXPECT_FALSE(mgr()->loadingWnd->object()->activeSelf());
  while (!other->isDone()) Tick(1, kFrame);
  EXPECT_NE(world().FindByName("StartMarker"), nullptr);

  // The next switch runs as usual.
  events.clear();
  // Would be dropped with a warning if the superseded switch had left its running state set.
  mgr()->SwitchScenario(ScenarioEnum::Scene, nullptr, nullptr);
  RunSwitch();
  EXPECT_EQ(world().activeScene().name(), "Game");
  EXPECT_EQ(events, (Lines{"TransportStart", "BeforeScenarioLoad", "AfterScenarioLoad"}));
}

TEST_F(ScenarioTest, RefreshShowsWholePercentagesAndIgnoresValuesAboveOne) {
  // Run to the end just to have a loading window to call Refresh on.
  mgr()->SwitchScenario(ScenarioEnum::Scene, nullptr, nullptr);
  RunSwitch();
  LoadingWnd* wnd = mgr()->loadingWnd.get();
  // The rows depend on their order. Values are cut, not rounded (0.979 gives 97), but 0.985
  // already counts as complete. 1.2 is ignored and leaves the text of the row before it, which is
  // why 0.5 comes directly ahead.
  const std::vector<std::pair<float, std::string>> cases = {
      {0.0f, "0%"}, {0.37f, "37%"}, {0.5f, "50%"}, {0.979f, "97%"}, {0.985f, "100%"}, {1.0f, "100%"}, {0.5f, "50%"}, {1.2f, "50%"}};
  for (const auto& [progress, text] : cases) {
    wnd->Refresh(progress);
    EXPECT_EQ(wnd->progressBar->text, text) << progress;
  }
  wnd->progressBar = nullptr;
  log().Clear();
  wnd->Refresh(0.5f);  // no text: nothing, not even a log line
  EXPECT_TRUE(log().lines().empty());
}

class ScenarioWithoutLoadingWndTest : public eng::testing::WorldTest {};

TEST_F(ScenarioWithoutLoadingWndTest, MissingTemplateStopsTheSwitchBeforeAnyLoad) {
  Lines events;
  // Declared after events, so it is destroyed first and its handlers are gone before the list they
  // write to.
  auto recorder = std::make_unique<EventRecorder>(&events);
  world().AddBuildScene("Start", [](eng::Scene&) {});
  world().AddBuildScene("Menu", BuildMenuGroupScene);
  world().AddBuildScene("Game", BuildInGameGroupScene);
  world().LoadScene(1);
  ScenarioMgr* mgr = ScenarioMgr::Instance();
  log().Clear();
  mgr->SwitchScenario(ScenarioEnum::Scene, [&] { events.push_back("before"); }, [&] { events.push_back("after"); });
  // Far more frames than a whole switch needs, so a load that did start would show in the active
  // scene and the journal.
  Tick(60);
  EXPECT_EQ(log().texts(eng::LogLevel::Info), Lines{"没有找到LoadingWnd"});
  // The window is looked up after TransportStart and the first callback, so those two still
  // happen; nothing that belongs to the load follows.
  EXPECT_EQ(events, (Lines{"TransportStart", "before"}));
  EXPECT_EQ(world().activeScene().name(), "Menu");
  EXPECT_TRUE(world().FindByName("MenuGroup")->activeSelf());
  // The early exit must also clear the running state, or later switches would be refused.
  EXPECT_FALSE(mgr->IsSwitching());
}

}  // namespace
