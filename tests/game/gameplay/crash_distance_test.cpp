// The end of a flight: the crash relay and its single result window, the wreck coming apart, the
// distance from the origin and the running path count.
#include "flight_fixture.hpp"
#include "game/gameplay/distance_counter.hpp"
#include "game/gameplay/distance_mgr.hpp"
#include "game/gameplay/plane_explode_parts.hpp"
#include "game/ui/ui_mgr.hpp"
#include "game/ui/windows.hpp"

namespace {

using flight_test::FlightTest;

class CrashTest : public FlightTest {
 protected:
  bool ResultShown() {
    const ResultWnd* w = world().FindFirst<ResultWnd>();
    return w && w->Visible();
  }
  void Fly() {
    Launch();
    TickFor(3.1f);
    ASSERT_EQ(plane->CurrentStateType(), PlaneStateType::Flying);
  }
  eng::Collision hit;
};

TEST_F(CrashTest, TheFirstCollisionInFlightCrashesAndOnlyOneResultWindowFollows) {
  BuildFlightScene({.windows = true});
  Tick();
  Launch();
  relay->CollisionStarted(hit);  // while launched: no crash
  EXPECT_EQ(plane->CurrentStateType(), PlaneStateType::Launched);
  TickFor(3.1f);
  ASSERT_EQ(plane->CurrentStateType(), PlaneStateType::Flying);
  EXPECT_FALSE(ResultShown());

  relay->CollisionStarted(hit);
  EXPECT_EQ(plane->CurrentStateType(), PlaneStateType::Crashed);
  for (int i = 0; i < 5; ++i) relay->CollisionStarted(hit);  // the wreck bounces
  TickFor(1.0f);
  for (int i = 0; i < 5; ++i) relay->CollisionStarted(hit);
  TickFor(1.1f);
  EXPECT_TRUE(ResultShown());
  // Closed again by hand: a second result routine would open it a second later.
  UIMgr::CloseWnd<ResultWnd>();
  TickFor(2.0f);
  EXPECT_FALSE(ResultShown());
}

TEST_F(CrashTest, NoPlaneMeansNothingIsPassedOnOrMeasured) {
  BuildScene([](eng::Scene&) {
    eng::SceneObject::Create("Relay")->AddComponent<PlaneDragSendToPlane>();
    eng::SceneObject::Create("Explode")->AddComponent<PlaneExplodeParts>();
    eng::SceneObject::Create("Counter")->AddComponent<DistanceCounter>();
    eng::SceneObject::Create("DistanceMgr")->AddComponent<DistanceMgr>();
  });
  Tick(3);
  EXPECT_EQ(Plane::Instance(), nullptr);
  auto* relayOnly = world().FindFirst<PlaneDragSendToPlane>();
  relayOnly->HandlePointerDown({});
  relayOnly->CollisionStarted(hit);
  EXPECT_FALSE(relayOnly->hasFailed);
  EXPECT_EQ(DistanceMgr::Instance()->distance, 0);
}

TEST_F(CrashTest, DistanceFromTheOriginFrozenByTheCrash) {
  BuildFlightScene();
  auto* mgr = eng::SceneObject::Create("DistanceMgr")->AddComponent<DistanceMgr>();
  Tick();
  EXPECT_EQ(mgr->distance, 11);  // resting at (0, 2, 11): 11.18 truncated

  struct Probe {
    std::vector<int> seen;
    void On(int d) { seen.push_back(d); }
  } probe;
  mgr->OnDistanceUpdated.Add(Callback<int>::Bind<&Probe::On>(&probe));
  plane->object()->SetPosition(glm::vec3(3.0f, 4.0f, 0.0f));
  Tick();
  EXPECT_EQ(mgr->distance, 5);
  EXPECT_EQ(probe.seen, std::vector<int>{5});

  plane->object()->SetPosition(glm::vec3(0.0f, 0.0f, 250.0f));
  Tick();
  plane->SetCurrentStateType(PlaneStateType::Crashed);
  plane->object()->SetPosition(glm::vec3(0.0f, 0.0f, 280.0f));  // the wreck rolls on
  Tick(10);
  EXPECT_EQ(mgr->distance, 250);
  EXPECT_EQ(probe.seen.size(), 2u);
}

TEST_F(CrashTest, CounterAddsEveryStepInFullPrecisionAndShowsWholeMetresOnlyWhileFlying) {
  BuildFlightScene();
  eng::SceneObject* label = eng::SceneObject::Create("Label");
  auto* text = label->AddComponent<eng::Text>();
  label->SetActive(false);
  eng::SceneObject* mover = eng::SceneObject::Create("Counter");
  auto* counter = mover->AddComponent<DistanceCounter>();
  counter->hiddenObject = label;
  counter->distanceText = text;
  Tick();  // first frame: start position and subscription

  mover->SetPosition(glm::vec3(0.0f, 0.0f, 3.5f));  // before the count starts: taken with the first frame
  plane->SetCurrentStateType(PlaneStateType::Flying);
  EXPECT_TRUE(label->activeSelf());
  EXPECT_EQ(counter->distanceTraveled, 3);
  EXPECT_EQ(text->text, "3 米");

  // Steps under a metre add up: the label grows frame by frame (3.5, 4.3, 5.1, ... 11.5).
  std::vector<std::string> shown;
  for (int i = 1; i <= 10; ++i) {
    mover->SetPosition(glm::vec3(0.0f, 0.0f, 3.5f + 0.8f * static_cast<float>(i)));
    Tick();
    shown.push_back(text->text);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"4 米", "5 米", "5 米", "6 米", "7 米", "8 米", "9 米", "9 米",
                                             "10 米", "11 米"}));
  EXPECT_EQ(counter->distanceTraveled, 11);
  EXPECT_NEAR(counter->exactDistance, 11.5, 1e-4);

  for (int i = 1; i <= 4; ++i) {
    mover->SetPosition(mover->position() + glm::vec3(2.5f, 0.0f, 0.0f));
    Tick();
  }
  EXPECT_EQ(counter->distanceTraveled, 21);
  EXPECT_EQ(text->text, "21 米");

  plane->SetCurrentStateType(PlaneStateType::Crashed);
  EXPECT_FALSE(label->activeSelf());
  mover->SetPosition(mover->position() + glm::vec3(0.0f, 0.0f, 50.0f));
  Tick(3);
  EXPECT_EQ(counter->distanceTraveled, 21);
}

TEST_F(CrashTest, TheCrashBreaksTheJointsAndPushesThePartsAway) {
  BuildFlightScene();
  std::vector<eng::RigidBody*> partBodies;
  for (float side : {-1.0f, 1.0f}) {
    eng::SceneObject* part = eng::SceneObject::Create("Part", plane->object());
    part->SetLocalPosition(glm::vec3(side * 1.5f, 0.0f, 0.0f));
    part->AddComponent<eng::BoxCollider>(glm::vec3(0.3f));
    partBodies.push_back(part->AddComponent<eng::RigidBody>(0.5f));
    part->AddComponent<eng::FixedJoint>(rb);
  }
  plane->object()->AddComponent<PlaneExplodeParts>();
  Tick(2);
  Fly();
  EXPECT_EQ(plane->object()->GetComponentsInChildren<eng::FixedJoint>().size(), 2u);

  relay->CollisionStarted(hit);
  // As when the contact comes in the frame's last physics step: the joints are gone before the next.
  world().FlushDestroyed();
  Tick(2, eng::World::kPhysicsStep);
  EXPECT_TRUE(plane->object()->GetComponentsInChildren<eng::FixedJoint>().empty());
  // Away from the plane's centre, each on its own side.
  const glm::vec3 bodyVelocity = rb->velocity();
  EXPECT_LT(partBodies[0]->velocity().x - bodyVelocity.x, 0.0f);
  EXPECT_GT(partBodies[1]->velocity().x - bodyVelocity.x, 0.0f);
}

}  // namespace
