// The authored scenes end to end, headless: menu -> play -> menu -> play through the loading
// window, with the scenario events in order and the right window group on screen.
#include <string>
#include <vector>

#include "engine/testing/fixture.hpp"
#include "game/content/content.hpp"
#include "game/core/event_mgr.hpp"
#include "game/ui/in_game_group.hpp"
#include "game/ui/menu_group.hpp"
#include "game/ui/scenario_mgr.hpp"
#include "game/ui/ui_mgr.hpp"
#include "game/ui/windows.hpp"

namespace {

using Lines = std::vector<std::string>;

class EventJournal : public eng::Object {
 public:
  EventJournal() {
    EventMgr::AddHandler(EventIDEnum::TransportStart, EventCallback<>::Bind<&EventJournal::Transport>(this));
    EventMgr::AddHandler(EventIDEnum::BeforeScenarioLoad, EventCallback<>::Bind<&EventJournal::Before>(this));
    EventMgr::AddHandler(EventIDEnum::AfterScenarioLoad, EventCallback<>::Bind<&EventJournal::After>(this));
  }
  ~EventJournal() override {
    EventMgr::RemoveHandler(EventIDEnum::TransportStart, EventCallback<>::Bind<&EventJournal::Transport>(this));
    EventMgr::RemoveHandler(EventIDEnum::BeforeScenarioLoad, EventCallback<>::Bind<&EventJournal::Before>(this));
    EventMgr::RemoveHandler(EventIDEnum::AfterScenarioLoad, EventCallback<>::Bind<&EventJournal::After>(this));
  }
  void Transport() { lines.push_back("TransportStart:" + Scene()); }
  void Before() { lines.push_back("BeforeScenarioLoad:" + Scene()); }
  void After() { lines.push_back("AfterScenarioLoad:" + Scene()); }
  static std::string Scene() { return eng::World::Current().activeScene().name(); }

  Lines lines;
};

class ScenarioSwitchTest : public eng::testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // The menu's behaviour reporter: an installation already known not to report asks no server.
    settings().SetInt("ismailiang", 2);
    RegisterGameContent(world());
    world().LoadScene(static_cast<int>(ScenarioEnum::Menu));
    journal = std::make_unique<EventJournal>();
  }
  void TearDown() override {
    journal.reset();
    WorldTest::TearDown();
  }

  // Switches and ticks until the loading window has hidden again; returns the percentages shown.
  Lines Switch(ScenarioEnum target) {
    ScenarioMgr* mgr = ScenarioMgr::Instance();
    mgr->SwitchScenario(target, nullptr, nullptr);
    Lines shown;
    for (int frame = 0; frame < 600 && mgr->IsSwitching(); ++frame) {
      Tick();
      const std::string& text = mgr->loadingWnd->progressBar->text;
      if (shown.empty() || shown.back() != text) shown.push_back(text);
    }
    EXPECT_FALSE(mgr->IsSwitching());
    return shown;
  }

  static eng::SceneObject* Object(const char* name) { return eng::World::Current().FindByName(name); }
  static bool Shown(const char* name) {
    eng::SceneObject* o = Object(name);
    return o && o->activeInHierarchy();
  }
  static int CountRoots(eng::World& w, const std::string& name) {
    int n = 0;
    for (eng::Scene* s : {&w.activeScene(), &w.survivorScene()})
      for (const auto& r : s->roots()) n += r->name() == name && !r->destroyPending();
    return n;
  }

  // The play scenario's window set after its group was shown.
  void ExpectPlayWindows() {
    EXPECT_TRUE(Shown("InGameGroup"));
    EXPECT_FALSE(Shown("MenuGroup"));
    for (const char* w : {"InGameWnd", "UpgradePlaneWnd", "CurrencyWnd"}) EXPECT_TRUE(Shown(w)) << w;
    for (const char* w : {"PauseWnd", "ResultWnd", "ControllerWnd", "FlyWnd", "DragPlaneWnd"})
      EXPECT_FALSE(Shown(w)) << w;
  }

  std::unique_ptr<EventJournal> journal;
};

TEST_F(ScenarioSwitchTest, MenuToPlayToMenuToPlayThroughTheLoadingWindow) {
  Tick();
  EXPECT_TRUE(Shown("MenuGroup"));
  EXPECT_TRUE(Shown("MenuWnd"));
  EXPECT_FALSE(Shown("LevelSelectedWnd"));
  EXPECT_EQ(Object("MenuGroup")->scene(), &world().survivorScene());

  // Loaded within a frame, the window still counts through: from 0 to 100 in rising steps, every
  // step shown, 100 kept while it fades out.
  const Lines shown = Switch(ScenarioEnum::Scene);
  ASSERT_GE(shown.size(), 5u);
  EXPECT_EQ(shown.front(), "0%");
  EXPECT_EQ(shown.back(), "100%");
  for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_GT(std::stoi(shown[i]), std::stoi(shown[i - 1])) << shown[i];
  EXPECT_EQ(journal->lines, (Lines{"TransportStart:Menu", "BeforeScenarioLoad:Menu", "AfterScenarioLoad:Game"}));
  EXPECT_EQ(world().activeScene().buildIndex(), 2);
  ExpectPlayWindows();
  EXPECT_EQ(Object("InGameGroup")->GetComponent<eng::Canvas>()->sortingOrder, 200);
  EXPECT_FALSE(Shown("LoadingWnd"));

  journal->lines.clear();
  Switch(ScenarioEnum::Menu);
  EXPECT_EQ(journal->lines, (Lines{"TransportStart:Game", "BeforeScenarioLoad:Game", "AfterScenarioLoad:Menu"}));
  EXPECT_TRUE(Shown("MenuGroup"));
  EXPECT_TRUE(Shown("MenuWnd"));
  EXPECT_FALSE(Shown("InGameGroup"));
  EXPECT_EQ(CountRoots(world(), "MenuGroup"), 1);  // the menu scene's new copy removed itself

  // A second load of the play scene brings a second in-game group, which gives way to the first;
  // showing the first resets its windows.
  UIMgr::OpenWnd<PauseWnd>();
  journal->lines.clear();
  Switch(ScenarioEnum::Scene);
  EXPECT_EQ(journal->lines, (Lines{"TransportStart:Menu", "BeforeScenarioLoad:Menu", "AfterScenarioLoad:Game"}));
  ExpectPlayWindows();
  EXPECT_EQ(CountRoots(world(), "InGameGroup"), 1);
  EXPECT_EQ(CountRoots(world(), "LoadingWnd"), 1);
  EXPECT_EQ(CountRoots(world(), "ScenarioMgr"), 1);
  EXPECT_EQ(log().texts(eng::LogLevel::Error), Lines{});
}

}  // namespace
