// A whole flight in the authored play scene, played by the scripted player through injected input:
// in-process (with the published states, the windows and the distance checked) and as the game
// executable run headless with --autoplay.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "engine/testing/fixture.hpp"
#include "tests/integration/run_game.hpp"
#include "game/autoplay/autoplay.hpp"
#include "game/content/content.hpp"
#include "game/core/audio_mgr.hpp"
#include "game/gameplay/distance_mgr.hpp"
#include "game/gameplay/plane.hpp"
#include "game/ui/in_game_group.hpp"
#include "game/ui/ui_mgr.hpp"
#include "game/ui/windows.hpp"

namespace {

class FlightAutoplayTest : public eng::testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    AudioMgr::ResetPool();
    RegisterGameContent(world());
  }

  // Plays the play scene's flight; returns the frames it took (60 a second).
  int Fly(Autoplay& pilot, int maxFrames = 60 * 130) {
    int frames = 0;
    while (frames < maxFrames && !pilot.finished()) {
      Tick();
      ++frames;
      pilot.AfterFrame();
    }
    return frames;
  }
};

TEST_F(FlightAutoplayTest, PlaysOneFlightFromTheSlingshotToTheResultWindow) {
  world().LoadScene(2);
  std::vector<std::string> lines;
  Autoplay pilot(world(), [&lines](std::string_view line) { lines.emplace_back(line); });
  const int frames = Fly(pilot);
  ASSERT_TRUE(pilot.succeeded()) << pilot.failure();

  const std::vector<PlaneStateType> expected = {PlaneStateType::Attached, PlaneStateType::Dragging,
                                                PlaneStateType::Launched, PlaneStateType::Flying,
                                                PlaneStateType::Crashed};
  EXPECT_EQ(pilot.states(), expected);
  // A casual level-1 flight: well past the hill, not out of sight. The crash froze the distance.
  EXPECT_GT(pilot.distance(), 60);
  EXPECT_LT(pilot.distance(), 400);
  EXPECT_EQ(DistanceMgr::Instance()->distance, pilot.distance());
  EXPECT_LT(frames, 60 * 30);
  EXPECT_EQ(lines.back(), "autoplay: distance " + std::to_string(pilot.distance()) + " 米");

  // The wreck ends in the valley and the result window stays the only one.
  Plane* plane = Plane::Instance();
  ASSERT_NE(plane, nullptr);
  EXPECT_LT(plane->object()->position().y, -15.0f);
  TickFor(4.0f);
  EXPECT_EQ(world().FindAll<ResultWnd>().size(), 1u);
  EXPECT_FALSE(world().FindFirst<FlyWnd>());
  EXPECT_FALSE(world().FindFirst<ControllerWnd>());
  EXPECT_EQ(log().texts(eng::LogLevel::Error), std::vector<std::string>{});
}

TEST_F(FlightAutoplayTest, UpgradedPlaneAndSlingshotFlyFarther) {
  world().LoadScene(2);
  Autoplay first(world(), [](std::string_view) {});
  Fly(first);
  ASSERT_TRUE(first.succeeded()) << first.failure();

  settings().SetInt("PlaneLevel", 20);
  settings().SetInt("SlingShotLevel", 10);
  // As the result window's restart does: the play scene again, with the in-game windows reset.
  world().LoadScene(2);
  UIMgr::OpenGroup<InGameGroup>();
  Autoplay second(world(), [](std::string_view) {});
  Fly(second);
  ASSERT_TRUE(second.succeeded()) << second.failure();
  EXPECT_GT(second.distance(), first.distance() + 50);
}

// The executable itself: exit 0 once the result window opens, with the states and the distance.
TEST(GameExecutable, AutoplayFliesOneFlightHeadless) {
  // The flight needs no Java side.
  const testing_game::GameRun run = testing_game::RunGame("--headless --autoplay", R"({"hostMode": "none"})");
  const std::string& text = run.output;
  ASSERT_TRUE(run.exitedCleanly) << text;
  EXPECT_NE(text.find("autoplay: states Attached Dragging Launched Flying Crashed"), std::string::npos) << text;
  EXPECT_NE(text.find("autoplay: distance "), std::string::npos) << text;
  EXPECT_NE(text.find("autoplay: result window open"), std::string::npos) << text;
  EXPECT_NE(text.find("glider: "), std::string::npos) << text;
}

}  // namespace
