// The plane and its flight states: the launch, the flight model, dragging, levels, and the published
// state sequence with the windows it opens and closes.
#include <cmath>
#include <string>

#include "engine/audio/audio.hpp"
#include "flight_fixture.hpp"
#include "game/gameplay/flying_state.hpp"
#include "game/gameplay/launched_state.hpp"
#include "game/ui/ui_mgr.hpp"
#include "game/ui/windows.hpp"

namespace {

using flight_test::FlightTest;
using flight_test::SceneOptions;

constexpr float kStep = eng::World::kPhysicsStep;

int PlayingWithClip(eng::World& world, const std::string& clipName) {
  int n = 0;
  for (const eng::AudioSource* s : world.GetSystem<eng::AudioSystem>().sources())
    if (s->isPlaying() && s->clip() && s->clip()->name() == clipName) ++n;
  return n;
}

template <class W>
bool Shown() {
  const W* w = eng::World::Current().FindFirst<W>();
  return w && w->Visible() && w->object()->activeInHierarchy();
}

class PlaneTest : public FlightTest {};

// ---- launch and flight mass ---------------------------------------------------------------------

struct LevelCase {
  int slingshotLevel;
  int planeLevel;
  float impulseZ;    // N·s along world z, before the 50 along the plane's forward axis
  float flightMass;  // kg
};

class LaunchTest : public FlightTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(LaunchTest, ImpulseGrowsWithBothLevelsAndTheFlightMassFallsWithThePlaneLevel) {
  const LevelCase c = GetParam();
  settings().SetInt("SlingShotLevel", c.slingshotLevel);
  settings().SetInt("PlaneLevel", c.planeLevel);
  BuildFlightScene({.mass = 40.0f});
  ASSERT_EQ(plane->PlaneLevel(), c.planeLevel);
  ASSERT_EQ(slingshot->Level(), c.slingshotLevel);

  Launch();
  ASSERT_EQ(plane->CurrentStateType(), PlaneStateType::Launched);
  // The impulse changes the velocity at once; the plane faces +z, so both parts add up along z.
  EXPECT_NEAR(rb->velocity().z, (c.impulseZ + 50.0f) / 40.0f, 1e-3f);
  EXPECT_NEAR(rb->velocity().x, 0.0f, 1e-5f);
  EXPECT_EQ(rb->constraints(), eng::RigidBodyConstraints::FreezeRotation);
  EXPECT_EQ(PlayingWithClip(world(), "Launch"), 1);

  TickFor(3.05f);
  ASSERT_EQ(plane->CurrentStateType(), PlaneStateType::Flying);
  EXPECT_FLOAT_EQ(rb->mass(), c.flightMass);
}

INSTANTIATE_TEST_SUITE_P(LevelPairs, LaunchTest,
                         ::testing::Values(LevelCase{1, 1, 900.0f, 99.0f}, LevelCase{10, 20, 1740.0f, 80.0f},
                                           LevelCase{1, 150, 5370.0f, 1.0f}));

TEST_F(PlaneTest, FlyingTakesOverAfterThreeSecondsOfLaunch) {
  BuildFlightScene();
  Launch();
  TickFor(2.95f);
  EXPECT_EQ(plane->CurrentStateType(), PlaneStateType::Launched);
  TickFor(0.1f);
  EXPECT_EQ(plane->CurrentStateType(), PlaneStateType::Flying);
  // The push starts at 120 whatever the level: the state was made while the plane had level 1.
  EXPECT_FLOAT_EQ(plane->curFSM().GetState<FlyingState>()->velocity, 120.0f);
}

TEST_F(PlaneTest, FlyingVelocityIgnoresTheStoredLevel) {
  settings().SetInt("PlaneLevel", 20);
  BuildFlightScene();
  EXPECT_FLOAT_EQ(plane->curFSM().GetState<FlyingState>()->velocity, 120.0f);
  EXPECT_FLOAT_EQ(plane->curFSM().GetState<LaunchedState>()->responseModifier, 40.0f / 10.0f * 50.0f);
  EXPECT_FLOAT_EQ(plane->curFSM().GetState<FlyingState>()->responseModifier, 40.0f);
}

// ---- the flight model ---------------------------------------------------------------------------

struct BandCase {
  int level;
  float lift;
};

class FlightForceTest : public FlightTest, public ::testing::WithParamInterface<BandCase> {};

// Without gravity and with one physics step per frame, the velocity change over a frame is the
// force the previous frame added: force / mass × step.
TEST_P(FlightForceTest, PushDecaysAndLiftFollowsTheLevelBand) {
  const BandCase c = GetParam();
  settings().SetInt("PlaneLevel", c.level);
  BuildFlightScene();
  Launch();
  while (plane->CurrentStateType() != PlaneStateType::Flying) Tick(1, kStep);
  const FlyingState* flying = plane->curFSM().GetState<FlyingState>();
  const float mass = rb->mass();
  ASSERT_FLOAT_EQ(mass, static_cast<float>(std::max(100 - c.level, 1)));

  struct Sample {
    float flyTime;
    float push;
  };
  // 0.5 s: 95, 1.0 s: 70, 2.4 s: 0 (spent), 3.0 s: 0.
  const Sample samples[] = {{0.5f, 95.0f}, {1.0f, 70.0f}, {2.4f, 0.0f}, {3.0f, 0.0f}};
  for (const Sample& s : samples) {
    while (flying->flyTime < s.flyTime - 1e-3f) Tick(1, kStep);
    ASSERT_NEAR(flying->flyTime, s.flyTime, 1e-3f);
    const glm::vec3 before = rb->velocity();
    Tick(1, kStep);
    const glm::vec3 dv = rb->velocity() - before;
    SCOPED_TRACE("flyTime " + std::to_string(s.flyTime));
    EXPECT_NEAR(dv.y, s.push * c.lift / mass * kStep, 2e-4f);
    EXPECT_NEAR(dv.z, s.push * 0.5f / mass * kStep, 2e-4f);  // joystick at rest: pitch 0
  }
}

INSTANTIATE_TEST_SUITE_P(LevelBands, FlightForceTest,
                         ::testing::Values(BandCase{1, 9.8f}, BandCase{5, 9.8f}, BandCase{6, 9.0f},
                                           BandCase{10, 9.0f}, BandCase{11, 9.8f}, BandCase{20, 9.8f}));

TEST(FlyingStateTerms, LiftAndPitchByBandAndAxis) {
  struct Case {
    int level;
    glm::vec2 axis;
    float lift, pitch;
  };
  const float m = 40.0f;
  const Case cases[] = {
      {1, {0.0f, 0.0f}, 9.8f, 0.0f},
      {5, {0.0f, -0.5f}, 9.8f, -4.0f},
      {6, {0.0f, 1.0f}, 9.0f, 8.0f},
      {10, {1.0f, 1.0f}, 9.0f, 8.0f},
      {11, {1.0f, 1.0f}, (40.0f / 90.0f + 40.0f / 90.0f + 0.5f) * 9.8f, 4.0f},
      {11, {0.0f, 0.0f}, 9.8f, 0.0f},     // 0.5 is raised to the floor of 1
      {11, {-1.0f, -1.0f}, 9.8f, -4.0f},  // never below 1 × 9.8
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    const FlyingState::Terms t = FlyingState::LiftAndPitch(c.level, c.axis, m);
    EXPECT_NEAR(t.lift, c.lift, 1e-4f);
    EXPECT_NEAR(t.pitch, c.pitch, 1e-4f);
  }
}

TEST_F(PlaneTest, JoystickTurnsThePlaneAboutItsOwnAxes) {
  BuildFlightScene({.joystick = true});
  Launch();
  stick->Axis = glm::vec2(0.0f, 1.0f);
  Tick(1, 0.02f);
  // Launched: 5 × mass = 200 degrees per second about the right axis: 4 degrees in 0.02 s, nose down.
  const glm::vec3 f = plane->object()->forward();
  EXPECT_NEAR(std::asin(-f.y) * 180.0f / 3.14159265f, 4.0f, 1e-3f);

  stick->Axis = glm::vec2(0.0f);
  const glm::quat held = plane->object()->rotation();
  Tick(5, 0.02f);
  const glm::quat now = plane->object()->rotation();
  EXPECT_NEAR(std::abs(glm::dot(held, now)), 1.0f, 1e-6f);  // a released joystick does not turn the plane
}

TEST_F(PlaneTest, NoActiveJoystickReadsAsRest) {
  BuildFlightScene();
  Launch();
  const glm::quat start = plane->object()->rotation();
  TickFor(3.5f);
  ASSERT_EQ(plane->CurrentStateType(), PlaneStateType::Flying);
  EXPECT_NEAR(std::abs(glm::dot(start, plane->object()->rotation())), 1.0f, 1e-6f);
}

// ---- dragging -----------------------------------------------------------------------------------

TEST_F(PlaneTest, DragMovesThePlaneWithTheFingerInsideItsBox) {
  BuildFlightScene();
  plane->StartGame();
  plane->OnPointerDown({});
  ASSERT_EQ(plane->CurrentStateType(), PlaneStateType::Dragging);
  eng::Input& input = eng::Input::Of(world());
  input.BeginTouch(0, glm::vec2(500.0f, 800.0f));
  Tick();
  // 100 px right and 300 px down: x = 5, z = 11 − 15 clamped to 0.
  input.MoveTouch(0, glm::vec2(600.0f, 500.0f));
  Tick();
  EXPECT_EQ(plane->object()->position(), glm::vec3(5.0f, 2.0f, 0.0f));
  input.MoveTouch(0, glm::vec2(1000.0f, 2000.0f));
  Tick();
  EXPECT_EQ(plane->object()->position(), glm::vec3(10.0f, 2.0f, 11.0f));
  input.EndTouch(0);
  Tick(2);
  EXPECT_EQ(plane->object()->position(), glm::vec3(10.0f, 2.0f, 11.0f));  // no finger: nothing moves
}

// ---- presses and published states ---------------------------------------------------------------

TEST_F(PlaneTest, PressesOnlyCountInTheirState) {
  BuildFlightScene();
  plane->OnPointerDown({});
  EXPECT_EQ(plane->CurrentStateType(), PlaneStateType::None);
  plane->StartGame();
  plane->OnPointerUp({});  // up while attached: nothing
  EXPECT_EQ(plane->CurrentStateType(), PlaneStateType::Attached);
  plane->OnPointerDown({});
  TickFor(0.5f);
  plane->OnPointerDown({});  // down while dragging: nothing (the state is not entered again)
  EXPECT_EQ(plane->CurrentStateType(), PlaneStateType::Dragging);
  EXPECT_GT(plane->curFSM().CurStateTimer(), 0.4f);

  // The drag window's return button publishes None without switching: presses are ignored until
  // the next start-fly.
  plane->SetCurrentStateType(PlaneStateType::None);
  plane->OnPointerUp({});
  plane->OnPointerDown({});
  EXPECT_EQ(plane->CurrentStateType(), PlaneStateType::None);
  plane->StartGame();
  EXPECT_EQ(plane->CurrentStateType(), PlaneStateType::Attached);
}

TEST_F(PlaneTest, AFlightPublishesEachStateOnceAndMovesTheWindows) {
  BuildFlightScene({.windows = true});
  Record();
  UIMgr::OpenWnd<DragPlaneWnd>();
  TickFor(0.5f);
  ASSERT_TRUE(Shown<DragPlaneWnd>());

  plane->StartGame();
  plane->OnPointerDown({});
  plane->OnPointerUp({});
  TickFor(0.5f);
  EXPECT_FALSE(Shown<DragPlaneWnd>());
  EXPECT_TRUE(Shown<FlyWnd>());
  EXPECT_TRUE(Shown<ControllerWnd>());

  TickFor(3.0f);
  ASSERT_EQ(plane->CurrentStateType(), PlaneStateType::Flying);
  plane->SetCurrentStateType(PlaneStateType::Flying);  // the same value again: not raised
  eng::Collision hit;
  relay->CollisionStarted(hit);
  EXPECT_EQ(plane->CurrentStateType(), PlaneStateType::Crashed);
  EXPECT_EQ(rb->velocity(), glm::vec3(0.0f));
  EXPECT_EQ(rb->constraints(), eng::RigidBodyConstraints::None);
  EXPECT_EQ(PlayingWithClip(world(), "Crash"), 1);
  TickFor(0.5f);
  EXPECT_FALSE(Shown<ControllerWnd>());  // the flying state's exit closed it
  EXPECT_TRUE(Shown<FlyWnd>());
  EXPECT_FALSE(Shown<ResultWnd>());
  TickFor(1.9f);  // the result comes 2 s after the crash; the flight window's hide takes 0.2 s
  EXPECT_FALSE(Shown<FlyWnd>());
  EXPECT_TRUE(Shown<ResultWnd>());

  const std::vector<PlaneStateType> expected = {PlaneStateType::Attached, PlaneStateType::Dragging,
                                                PlaneStateType::Launched, PlaneStateType::Flying,
                                                PlaneStateType::Crashed};
  EXPECT_EQ(published.states, expected);
  for (const char* name : {"Attached", "Dragging", "Launched", "Flying", "Crashed"})
    EXPECT_EQ(log().Count(eng::LogLevel::Info, name), 1) << name;
}

// ---- levels -------------------------------------------------------------------------------------

TEST_F(PlaneTest, LevelWritesThatResetThePlaneAndThoseThatDoNot) {
  BuildFlightScene({.planeParts = 4});
  Tick();
  for (auto* p : parts) EXPECT_FALSE(p->activeSelf());
  const int upgradeSounds = PlayingWithClip(world(), "Upgrade");
  EXPECT_EQ(upgradeSounds, 1);  // every plane starts with the level-up sound

  plane->object()->SetPosition(glm::vec3(3.0f, 2.0f, 5.0f));
  plane->SetPlaneLevel(11);
  EXPECT_EQ(settings().GetInt("PlaneLevel"), 11);
  EXPECT_TRUE(parts[0]->activeSelf());
  EXPECT_TRUE(parts[1]->activeSelf());
  EXPECT_FALSE(parts[2]->activeSelf());
  EXPECT_FALSE(parts[3]->activeSelf());
  EXPECT_EQ(plane->object()->position(), glm::vec3(0.0f, 2.0f, 11.0f));
  EXPECT_EQ(PlayingWithClip(world(), "Upgrade"), 2);

  plane->object()->SetPosition(glm::vec3(3.0f, 2.0f, 5.0f));
  plane->SetPlaneLevel(12);
  EXPECT_EQ(settings().GetInt("PlaneLevel"), 12);
  EXPECT_EQ(plane->object()->position(), glm::vec3(3.0f, 2.0f, 5.0f));
  EXPECT_EQ(PlayingWithClip(world(), "Upgrade"), 2);
}

TEST_F(PlaneTest, StoredLevelShowsItsPartsAtCreation) {
  settings().SetInt("PlaneLevel", 7);
  BuildFlightScene({.planeParts = 3});
  EXPECT_EQ(plane->PlaneLevel(), 7);
  EXPECT_TRUE(parts[0]->activeSelf());
  EXPECT_FALSE(parts[1]->activeSelf());
  EXPECT_EQ(Plane::Instance(), plane);
}

// ---- collisions during the launch -----------------------------------------------------------------

// Counts the contacts the physics reports to the plane's body.
class ContactProbe : public eng::Behaviour {
 public:
  int contacts = 0;
  void CollisionStarted(const eng::Collision&) override { ++contacts; }
};

TEST_F(PlaneTest, CollisionsDuringTheLaunchDoNotCrash) {
  // Full gravity over flat ground: the thrown plane lands and slides well within the 3 s.
  BuildFlightScene({.windows = true, .ground = true, .gravity = glm::vec3(0.0f, -9.81f, 0.0f)});
  auto* probe = plane->object()->AddComponent<ContactProbe>();
  Launch();
  TickFor(2.9f);
  EXPECT_GE(probe->contacts, 1);
  EXPECT_EQ(plane->CurrentStateType(), PlaneStateType::Launched);
  EXPECT_FALSE(relay->hasFailed);
  TickFor(0.15f);
  ASSERT_EQ(plane->CurrentStateType(), PlaneStateType::Flying);
  EXPECT_FALSE(Shown<ResultWnd>());
}

}  // namespace
