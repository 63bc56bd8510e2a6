// The end of the world: a plane in flight that leaves the world's box ends its flight as a crash
// does (the distance where it left, one result window 2 s later, the flight's pay), in a small
// fixture scene and in the authored play scene with a plane light enough to climb for minutes.
#include "flight_fixture.hpp"
#include "game/autoplay/autoplay.hpp"
#include "game/content/flight_content.hpp"
#include "game/economy/currency_mgr.hpp"
#include "game/economy/flight_reward.hpp"
#include "game/gameplay/distance_mgr.hpp"
#include "game/gameplay/world_bounds.hpp"
#include "game/ui/ui_mgr.hpp"
#include "game/ui/windows.hpp"

namespace {

using flight_test::FlightTest;

class WorldBoundsTest : public FlightTest {
 protected:
  void Build() {
    BuildFlightScene({.windows = true});
    bounds = eng::SceneObject::Create("WorldBounds")->AddComponent<WorldBounds>();
    bounds->min = glm::vec3(-50.0f, -10.0f, -20.0f);
    bounds->max = glm::vec3(50.0f, 100.0f, 300.0f);
    distance = eng::SceneObject::Create("DistanceMgr")->AddComponent<DistanceMgr>();
    Tick();
  }
  // Launched and then flying, with the body's position free.
  void Fly() {
    Launch();
    TickFor(3.1f);
    ASSERT_EQ(plane->CurrentStateType(), PlaneStateType::Flying);
  }
  bool ResultShown() {
    const ResultWnd* w = world().FindFirst<ResultWnd>();
    return w && w->Visible();
  }
  // Puts the flying plane at p and holds it there (no forces, no gravity) for a frame.
  void PlaceAt(glm::vec3 p) {
    plane->object()->SetPosition(p);
    rb->SetVelocity(glm::vec3(0.0f));
    Tick();
  }

  WorldBounds* bounds = nullptr;
  DistanceMgr* distance = nullptr;
};

TEST_F(WorldBoundsTest, LeavingTheBoxOnAnySideEndsTheFlightWithItsDistanceAndOneResultWindow) {
  const struct {
    const char* side;
    glm::vec3 outside;
  } cases[] = {
      {"past the end", {0.0f, 5.0f, 300.5f}}, {"above", {0.0f, 100.5f, 120.0f}}, {"left", {-50.5f, 5.0f, 120.0f}},
      {"right", {50.5f, 5.0f, 120.0f}},       {"behind", {0.0f, 5.0f, -20.5f}},  {"below", {0.0f, -10.5f, 120.0f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.side);
    Build();
    Fly();
    PlaceAt(glm::vec3(0.0f, 5.0f, 120.0f));
    EXPECT_EQ(plane->CurrentStateType(), PlaneStateType::Flying);
    PlaceAt(c.outside);
    EXPECT_EQ(plane->CurrentStateType(), PlaneStateType::Crashed);
    EXPECT_TRUE(bounds->planeLeft());
    EXPECT_FALSE(ResultShown());
    // The distance is the flight's last, and stays while the wreck goes on.
    const int ended = distance->distance;
    EXPECT_NEAR(ended, static_cast<int>(glm::length(c.outside)), 1);
    PlaceAt(c.outside * 2.0f);
    TickFor(2.0f);
    EXPECT_TRUE(ResultShown());
    EXPECT_EQ(distance->distance, ended);
    EXPECT_EQ(world().FindAll<ResultWnd>().size(), 1u);
    UIMgr::CloseWnd<ResultWnd>();  // the window registry outlives the scene
  }
}

TEST_F(WorldBoundsTest, OnlyAFlyingPlaneIsEndedAndAFaceIsStillInside) {
  Build();
  plane->object()->SetPosition(glm::vec3(0.0f, 5.0f, 400.0f));  // resting out of the box: not a flight
  Tick();
  EXPECT_EQ(plane->CurrentStateType(), PlaneStateType::None);
  plane->object()->SetPosition(glm::vec3(0.0f, 2.0f, 11.0f));
  Launch();
  plane->object()->SetPosition(glm::vec3(0.0f, 5.0f, 400.0f));  // the launch's 3 s: no end yet
  Tick();
  EXPECT_EQ(plane->CurrentStateType(), PlaneStateType::Launched);
  EXPECT_FALSE(bounds->planeLeft());

  // The corner the engine's push (forward +z, up +y) moves away from, so the plane stays put on it.
  plane->object()->SetPosition(glm::vec3(-50.0f, -10.0f, -20.0f));
  rb->SetVelocity(glm::vec3(0.0f));
  TickFor(3.1f);
  ASSERT_EQ(plane->CurrentStateType(), PlaneStateType::Flying);
  PlaceAt(glm::vec3(-50.0f, -10.0f, -20.0f));
  EXPECT_EQ(plane->CurrentStateType(), PlaneStateType::Flying);
  PlaceAt(glm::vec3(-50.0f, -10.0f, -20.05f));
  EXPECT_EQ(plane->CurrentStateType(), PlaneStateType::Crashed);
  const std::vector<std::string> lines = log().texts(eng::LogLevel::Info);
  const std::vector<std::string> last(lines.end() - 2, lines.end());
  EXPECT_EQ(last, (std::vector<std::string>{"WorldBounds: 飞机飞出世界边界 (-50, -10, -20), 飞行结束", "Crashed"}));
}

// The authored play scene at levels 93/93/93: the plane (flight mass 7) climbs out of the world
// within seconds, the flight ends in the result window, and the restart pays the distance.
class PlaySceneBoundsTest : public eng::testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    AudioMgr::ResetPool();
    CurrencyMgr::ResetForTests();
    RegisterGameContent(world());
  }
};

TEST_F(PlaySceneBoundsTest, AVeryLightPlaneLeavesTheWorldAndTheFlightEndsAndPays) {
  for (const char* key : {"PlaneLevel", "SlingShotLevel", "IncomeLevel"}) settings().SetInt(key, 93);
  world().LoadScene(2);
  Autoplay pilot(world(), [](std::string_view) {});
  int frames = 0;
  while (frames < 60 * 60 && !pilot.finished()) {
    Tick();
    ++frames;
    pilot.AfterFrame();
  }
  ASSERT_TRUE(pilot.succeeded()) << pilot.failure();
  EXPECT_LT(frames, 60 * 40);
  const WorldBounds* bounds = world().FindFirst<WorldBounds>();
  ASSERT_NE(bounds, nullptr);
  EXPECT_TRUE(bounds->planeLeft());
  // Out through a face of the box: no farther than its far corner, past a good part of it.
  const float corner = glm::length(glm::max(glm::abs(flight_content::kWorldMin), glm::abs(flight_content::kWorldMax)));
  EXPECT_GT(pilot.distance(), 300);
  EXPECT_LE(pilot.distance(), static_cast<int>(corner) + 1);

  ResultWnd* result = world().FindFirst<ResultWnd>();
  ASSERT_NE(result, nullptr);
  const int before = CurrencyMgr::GetCurrency(CurrencyType::Coin);
  result->RestartGame();
  EXPECT_EQ(CurrencyMgr::GetCurrency(CurrencyType::Coin) - before, economy::FlightReward(93, pilot.distance()));
  EXPECT_EQ(log().texts(eng::LogLevel::Error), std::vector<std::string>{});
}

}  // namespace

namespace {

// Levels so high that the launch alone (3 s, when nothing ends a flight) carries the plane out of
// the world: the flight ends on its first frame of powered flight, and the scripted player still
// sees it through to the result window.
TEST_F(PlaySceneBoundsTest, APlaneLaunchedOutOfTheWorldEndsAsSoonAsItFlies) {
  for (const char* key : {"PlaneLevel", "SlingShotLevel"}) settings().SetInt(key, 1000);
  world().LoadScene(2);
  Autoplay pilot(world(), [](std::string_view) {});
  for (int frames = 0; frames < 60 * 60 && !pilot.finished(); ++frames) {
    Tick();
    pilot.AfterFrame();
  }
  ASSERT_TRUE(pilot.succeeded()) << pilot.failure();
  const std::vector<PlaneStateType> expected = {PlaneStateType::Attached, PlaneStateType::Dragging,
                                                PlaneStateType::Launched, PlaneStateType::Flying,
                                                PlaneStateType::Crashed};
  EXPECT_EQ(pilot.states(), expected);
  EXPECT_TRUE(world().FindFirst<WorldBounds>()->planeLeft());
  EXPECT_GT(pilot.distance(), static_cast<int>(flight_content::kWorldMax.z));
}

}  // namespace
