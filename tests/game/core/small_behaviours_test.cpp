// The small scene behaviours: lifecycle relay, platform switch, test clock, debug log.
#include <string>
#include <vector>

#include "engine/testing/fixture.hpp"
#include "engine/ui/graphic.hpp"
#include "game/core/action_mono_life.hpp"
#include "game/core/orv_debug.hpp"
#include "game/core/platform_mono.hpp"
#include "game/core/test_game_time.hpp"

namespace {

using eng::SceneObject;
using Lines = std::vector<std::string>;

class SmallBehavioursTest : public eng::testing::WorldTest {};

TEST_F(SmallBehavioursTest, ActionMonoLifeRelaysEachLifecycleStepToItsList) {
  Lines journal;
  // Makes a list of one callback that writes its step to the journal. The journal is captured by
  // reference and must outlive the relay; the text is copied as a pointer, which is fine for
  // literals.
  auto note = [&journal](const char* what) {
    return ActionMonoLife::ActionList{[&journal, what] { journal.push_back(what); }};
  };
  SceneObject* o = SceneObject::Create("Relay");
  // Inactive while the lists are filled in. On an active object the creation step could run before
  // CreatedAction is set, and "created" would be missing.
  o->SetActive(false);
  auto* relay = o->AddComponent<ActionMonoLife>();
  relay->CreatedAction = note("created");
  relay->EnabledAction = note("enabled");
  relay->FirstFrameAction = note("first");
  relay->DisabledAction = note("disabled");
  relay->DestroyedAction = note("destroyed");
  o->SetActive(true);
  Tick();
  // Two rounds of hiding and showing repeat "disabled" and "enabled", while "first" must not come
  // again.
  for (int i = 0; i < 2; ++i) {
    o->SetActive(false);
    o->SetActive(true);
    Tick();
  }
  // The object is active when destroyed, so it runs its disabled step before its destroyed step.
  world().Destroy(o);
  Tick();
  EXPECT_EQ(journal, (Lines{"created", "enabled", "first", "disabled", "enabled", "disabled", "enabled", "disabled",
                            "destroyed"}));

  // Absent lists are skipped, empty ones run nothing: only the one list given runs.
  journal.clear();
  SceneObject* bare = SceneObject::Create("Bare");
  auto* quiet = bare->AddComponent<ActionMonoLife>();
  quiet->DisabledAction = ActionMonoLife::ActionList{};
  // Set on an object that is already active, and still in time, because the first frame only comes
  // with the next Tick.
  quiet->FirstFrameAction = note("bare first");
  Tick();
  world().Destroy(bare);
  Tick();
  EXPECT_EQ(journal, (Lines{"bare first"}));
  EXPECT_TRUE(log().lines().empty());
}

TEST_F(SmallBehavioursTest, PlatformMonoAppliesTheAndroidLookAtCreation) {
  struct Case {
    bool setWeb;
    bool webActiveAfter;
  };
  // With WebGLGO set, that object is hidden; without it, the web object stays as it was. The
  // Android object is shown in both cases.
  for (const Case& c : {Case{true, false}, Case{false, true}}) {
    SceneObject *web = nullptr, *android = nullptr;
    BuildScene([&](eng::Scene&) {
      web = SceneObject::Create("Web");
      android = SceneObject::Create("Android");
      // Starts hidden, so finding it active shows that the component switched it on.
      android->SetActive(false);
      auto* platform = SceneObject::Create("Platform")->AddComponent<PlatformMono>();
      // Set inside the scene builder, so the references are in place when the creation hook runs.
      if (c.setWeb) platform->WebGLGO = web;
      platform->AndroidGO = android;
    });
    EXPECT_EQ(web->activeSelf(), c.webActiveAfter) << c.setWeb;
    EXPECT_TRUE(android->activeSelf()) << c.setWeb;
  }
  // Neither set: nothing happens, and nothing is logged.
  log().Clear();
  SceneObject::Create("Empty")->AddComponent<PlatformMono>()->PlatformSet();
  EXPECT_TRUE(log().lines().empty());
}

TEST_F(SmallBehavioursTest, TestGameTimeShowsTheGameClockWithTwoDecimals) {
  SceneObject* o = SceneObject::Create("Clock");
  auto* text = o->AddComponent<eng::Text>();
  o->AddComponent<Test_GameTime>();
  // The delta of the one frame becomes the game time: 12.5, then 12.5 + 0.125 = 12.625. Both are
  // exact in binary, so the second is a true half at two decimals.
  Tick(1, 12.5f);
  EXPECT_EQ(text->text, "Time: 12.50");
  Tick(1, 0.125f);
  EXPECT_EQ(text->text, "Time: 12.63");  // a half rounds away from zero

  SceneObject::Create("NoText")->AddComponent<Test_GameTime>();
  // Five frames without a text component give one error, not one per frame.
  Tick(5);
  EXPECT_EQ(log().Count(eng::LogLevel::Error, "timeText is not assigned."), 1);
}

// Both expected lines are written while the switch is off, so it does not filter them. The number
// is logged as its text.
TEST_F(SmallBehavioursTest, DebugLogWritesWhateverTheSwitchHolds) {
  ORV_Debug::ShowORV_Debug = false;
  ORV_Debug::Log("调试信息");
  ORV_Debug::Log(42);
  ORV_Debug::ShowORV_Debug = true;
  EXPECT_EQ(log().texts(eng::LogLevel::Info), (Lines{"调试信息", "42"}));
}

}  // namespace
