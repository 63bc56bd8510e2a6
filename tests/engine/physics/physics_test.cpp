// Rigid bodies, colliders, contacts, triggers, joints and ray casts against the real Bullet world.
// Most tests tick 0.02 s frames: exactly one physics step per frame.
#include <gmock/gmock.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/physics.hpp"
#include "engine/testing/fixture.hpp"

namespace {

using eng::BoxCollider;
using eng::Collider;
using eng::ForceMode;
using eng::PlaneCollider;
using eng::RigidBody;
using eng::RigidBodyConstraints;
using eng::SceneObject;
using eng::SphereCollider;

struct Heard {
  std::string other;           // the other collider's object
  RigidBody* otherBody;        // null for a static collider
  Collider* self;              // the receiving collider
  glm::vec3 normal;            // of the first contact point
  glm::vec3 relativeVelocity;
};

class Listener : public eng::Behaviour {
 public:
  std::vector<Heard> collisions;
  std::vector<std::string> triggers;
  void CollisionStarted(const eng::Collision& c) override {
    ASSERT_GT(c.contacts().size(), 0u);
    collisions.push_back({c.object->name(), c.rigidBody, c.thisCollider, c.contacts()[0].normal, c.relativeVelocity});
  }
  void TriggerEntered(Collider& other) override { triggers.push_back(other.object()->name()); }
};

class PhysicsTest : public eng::testing::WorldTest {
 protected:
  eng::PhysicsSystem& physics() { return world().GetSystem<eng::PhysicsSystem>(); }
  void Step(int steps = 1) { Tick(steps, eng::World::kPhysicsStep); }

  SceneObject* Ground() {
    SceneObject* g = SceneObject::Create("ground");
    g->AddComponent<PlaneCollider>();
    return g;
  }
  // A sphere of radius 0.5, or a bare body when radius is 0.
  RigidBody* Body(const std::string& name, const glm::vec3& at, float mass = 1.0f, float radius = 0.5f,
                  SceneObject* parent = nullptr) {
    SceneObject* o = SceneObject::Create(name, parent);
    o->SetPosition(at);
    auto* rb = o->AddComponent<RigidBody>(mass);
    if (radius > 0.0f) o->AddComponent<SphereCollider>(radius);
    return rb;
  }
  SceneObject* StaticBox(const std::string& name, const glm::vec3& at, const glm::vec3& size, bool trigger = false) {
    SceneObject* o = SceneObject::Create(name);
    o->SetPosition(at);
    o->AddComponent<BoxCollider>(size)->SetTrigger(trigger);
    return o;
  }
};

TEST_F(PhysicsTest, AFallingBodyLandsOnTheGroundAndBothSidesHearTheContactOnce) {
  Listener* groundHears = Ground()->AddComponent<Listener>();
  RigidBody* ball = Body("ball", {0, 3, 0});
  Listener* ballHears = ball->object()->AddComponent<Listener>();

  Step(100);
  EXPECT_NEAR(ball->position().y, 0.5f, 0.02f);
  ASSERT_EQ(ballHears->collisions.size(), 1u);
  ASSERT_EQ(groundHears->collisions.size(), 1u);

  const Heard& b = ballHears->collisions[0];
  EXPECT_EQ(b.other, "ground");
  EXPECT_EQ(b.otherBody, nullptr);
  EXPECT_EQ(b.self, ball->GetComponent<SphereCollider>());
  EXPECT_NEAR(b.normal.y, 1.0f, 1e-3f);  // pushes the ball up
  // Falling 2.5 m: about 7 m/s at impact, measured before the step that met the ground.
  EXPECT_NEAR(b.relativeVelocity.y, -7.0f, 0.4f);

  const Heard& g = groundHears->collisions[0];
  EXPECT_EQ(g.other, "ball");
  EXPECT_EQ(g.otherBody, ball);
  EXPECT_NEAR(g.normal.y, -1.0f, 1e-3f);
  EXPECT_NEAR(g.relativeVelocity.y, 7.0f, 0.4f);

  // Resting (and then sleeping) on the ground is one contact, not a stream of them.
  Step(250);
  EXPECT_EQ(ballHears->collisions.size(), 1u);
  EXPECT_EQ(groundHears->collisions.size(), 1u);

  // Lifted off and dropped again: a new contact.
  ball->object()->SetPosition({0, 2, 0});
  Step(60);
  EXPECT_EQ(ballHears->collisions.size(), 2u);
  EXPECT_EQ(groundHears->collisions.size(), 2u);
}

TEST_F(PhysicsTest, ChildCollidersBelongToTheNearestBodyAndReportOnBothObjects) {
  Listener* groundHears = Ground()->AddComponent<Listener>();
  RigidBody* body = Body("plane", {0, 2, 0}, 2.0f, 0.0f);
  Listener* bodyHears = body->object()->AddComponent<Listener>();
  SceneObject* left = SceneObject::Create("left", body->object());
  left->SetLocalPosition({-1, 0, 0});
  auto* leftBox = left->AddComponent<BoxCollider>(glm::vec3(1, 0.2f, 1));
  Listener* leftHears = left->AddComponent<Listener>();
  SceneObject* right = SceneObject::Create("right", body->object());
  right->SetLocalPosition({1, 0, 0});
  auto* rightBox = right->AddComponent<BoxCollider>(glm::vec3(1, 0.2f, 1));
  // A child with a body of its own is a separate body.
  RigidBody* loose = Body("loose", {0, 5, 0}, 1.0f, 0.5f, body->object());

  Step(100);
  EXPECT_EQ(leftBox->attachedRigidBody(), body);
  EXPECT_EQ(rightBox->attachedRigidBody(), body);
  EXPECT_EQ(loose->GetComponent<SphereCollider>()->attachedRigidBody(), loose);
  EXPECT_NEAR(body->position().y, 0.1f, 0.02f);  // rests on both boxes, 0.2 m thick
  EXPECT_NEAR(left->position().y, 0.1f, 0.02f);  // children follow their body

  // One contact per collider pair; the body's object hears both, each child its own.
  ASSERT_EQ(leftHears->collisions.size(), 1u);
  EXPECT_EQ(leftHears->collisions[0].self, leftBox);
  std::vector<Collider*> bodySelves;
  for (const Heard& h : bodyHears->collisions) bodySelves.push_back(h.self);
  EXPECT_THAT(bodySelves, ::testing::UnorderedElementsAre(leftBox, rightBox));
  int fromPlane = 0;
  for (const Heard& h : groundHears->collisions)
    if (h.otherBody == body) ++fromPlane;
  EXPECT_EQ(fromPlane, 2);

  eng::RaycastHit hit;
  ASSERT_TRUE(eng::Physics::Raycast(right->position() + glm::vec3(0, 5, 0), {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider, rightBox);
  EXPECT_EQ(hit.rigidBody, body);
  EXPECT_EQ(hit.object, right);
}

TEST_F(PhysicsTest, FrozenAxesStayFrozenUntilTheConstraintsAreLifted) {
  RigidBody* rb = Body("plane", {0, 5, 0}, 99.0f);
  rb->SetAngularDrag(0);
  rb->SetConstraints(RigidBodyConstraints::FreezePositionY | RigidBodyConstraints::FreezeRotation);
  rb->AddForce({990, 990, 0}, ForceMode::Impulse);
  rb->AddTorque({0, 50, 0}, ForceMode::Impulse);
  EXPECT_NEAR(rb->velocity().x, 10.0f, 1e-4f);
  EXPECT_EQ(rb->velocity().y, 0.0f);
  EXPECT_EQ(rb->angularVelocity(), glm::vec3(0.0f));

  Step(25);
  EXPECT_NEAR(rb->position().x, 5.0f, 1e-3f);
  EXPECT_EQ(rb->position().y, 5.0f);  // neither the impulse nor gravity moved it
  EXPECT_EQ(rb->rotation(), glm::quat(1, 0, 0, 0));

  rb->SetConstraints(RigidBodyConstraints::None);
  Step(25);
  EXPECT_NEAR(rb->position().x, 10.0f, 1e-3f);
  EXPECT_LT(rb->position().y, 4.0f);  // about 1.2 m of fall in 0.5 s

  // Freezing stops the frozen axis at once.
  rb->SetConstraints(RigidBodyConstraints::FreezePosition);
  EXPECT_EQ(rb->velocity(), glm::vec3(0.0f));
}

TEST_F(PhysicsTest, ContinuousForcesAddUpUntilTheNextStepAndAreThenCleared) {
  RigidBody* rb = Body("b", {0, 0, 0}, 99.0f, 0.0f);
  rb->SetUseGravity(false);

  rb->AddForce({990, 0, 0});
  rb->AddForce({990, 0, 0});
  EXPECT_EQ(rb->velocity().x, 0.0f);
  Step();
  EXPECT_NEAR(rb->velocity().x, 0.4f, 1e-5f);  // 2 × 990 N / 99 kg × 0.02 s
  Step();
  EXPECT_NEAR(rb->velocity().x, 0.4f, 1e-5f);  // nothing left over

  // A frame too short for a step keeps the force for the step of a later frame.
  rb->AddForce({0, 0, 990});
  Tick(1, 0.01f);
  EXPECT_EQ(rb->velocity().z, 0.0f);
  Tick(1, 0.01f);
  EXPECT_NEAR(rb->velocity().z, 0.2f, 1e-5f);

  // Forces added in a behaviour's physics-step hook act in that same step.
  struct Pusher : eng::Behaviour {
    RigidBody* body = nullptr;
    void PhysicsStep() override { body->AddForce({0, 990, 0}); }
  };
  rb->object()->AddComponent<Pusher>()->body = rb;
  Step();
  EXPECT_NEAR(rb->velocity().y, 0.2f, 1e-5f);
  Step();
  EXPECT_NEAR(rb->velocity().y, 0.4f, 1e-5f);
}

TEST_F(PhysicsTest, ForceModesChangeVelocityByTheExpectedAmount) {
  struct Case {
    const char* name;
    bool torque;
    ForceMode mode;
    float value;
    float now;        // change right after the call
    float afterStep;  // change after one 0.02 s step
  };
  // A 99 kg ball of radius 0.5: moment of inertia 0.4 × 99 × 0.25 = 9.9 kg·m².
  const Case cases[] = {
      {"force", false, ForceMode::Force, 990, 0, 0.2f},
      {"acceleration", false, ForceMode::Acceleration, 10, 0, 0.2f},
      {"impulse", false, ForceMode::Impulse, 990, 10, 10},
      {"velocity change", false, ForceMode::VelocityChange, 10, 10, 10},
      {"torque", true, ForceMode::Force, 9.9f, 0, 0.02f},
      {"angular acceleration", true, ForceMode::Acceleration, 10, 0, 0.2f},
      {"torque impulse", true, ForceMode::Impulse, 9.9f, 1, 1},
      {"angular velocity change", true, ForceMode::VelocityChange, 2, 2, 2},
  };
  std::vector<RigidBody*> bodies;
  float x = 0;
  for (const Case& c : cases) {
    RigidBody* rb = Body(c.name, {x += 5, 0, 0}, 99.0f);
    rb->SetUseGravity(false);
    rb->SetAngularDrag(0);
    if (c.torque)
      rb->AddTorque({0, c.value, 0}, c.mode);
    else
      rb->AddForce({c.value, 0, 0}, c.mode);
    bodies.push_back(rb);
  }
  auto measure = [](const Case& c, RigidBody* rb) { return c.torque ? rb->angularVelocity().y : rb->velocity().x; };
  for (std::size_t i = 0; i < bodies.size(); ++i)
    EXPECT_NEAR(measure(cases[i], bodies[i]), cases[i].now, 1e-4f) << cases[i].name;
  Step();
  for (std::size_t i = 0; i < bodies.size(); ++i)
    EXPECT_NEAR(measure(cases[i], bodies[i]), cases[i].afterStep, 1e-4f) << cases[i].name;
}

TEST_F(PhysicsTest, RelativeForcesFollowTheBodysOwnAxes) {
  RigidBody* rb = Body("b", {0, 0, 0}, 99.0f, 0.0f);
  rb->SetUseGravity(false);
  rb->object()->SetRotation(eng::EulerToQuat({0, 90, 0}));  // forward is world +x
  rb->AddRelativeForce({0, 0, 99}, ForceMode::Impulse);
  EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-5f);
  EXPECT_NEAR(rb->velocity().z, 0.0f, 1e-5f);
  rb->AddRelativeForce({0, 990, 0});  // own up is still world up
  Step();
  EXPECT_NEAR(rb->velocity().y, 0.2f, 1e-5f);
}

TEST_F(PhysicsTest, FixedJointsHoldPartsUntilTheJointIsDestroyed) {
  RigidBody* anchor = Body("anchor", {0, 5, 0}, 99.0f);
  anchor->SetConstraints(RigidBodyConstraints::FreezeAll);
  RigidBody* part = Body("part", {1.5f, 5, 0}, 1.0f, 0.5f, anchor->object());
  auto* joint = part->object()->AddComponent<eng::FixedJoint>(anchor);
  // A part held by a weak joint: its weight (9.81 N) is more than it can take.
  RigidBody* weak = Body("weak", {-1.5f, 5, 0}, 1.0f, 0.5f, anchor->object());
  auto* weakJoint = weak->object()->AddComponent<eng::FixedJoint>(anchor);
  weakJoint->SetBreakForce(2.0f);
  eng::Ref<eng::FixedJoint> weakRef(weakJoint);

  // Hanging off to the side, the part's weight twists the joint: it must hold the rotation too.
  part->AddTorque({0, 0, 2}, ForceMode::Impulse);
  Step(50);
  EXPECT_TRUE(joint->isHolding());
  EXPECT_NEAR(part->position().x, 1.5f, 0.02f);
  EXPECT_NEAR(part->position().y, 5.0f, 0.02f);
  EXPECT_GT(std::fabs(glm::dot(part->rotation(), glm::quat(1, 0, 0, 0))), 0.9999f);
  EXPECT_FALSE(weakRef);  // broke and was destroyed
  EXPECT_LT(weak->position().y, 2.0f);

  // A copy of the assembly holds its copied part to its own anchor.
  SceneObject* copy = world().Instantiate(*anchor->object());
  copy->SetPosition({10, 5, 0});
  auto* copyJoint = copy->Find("part")->GetComponent<eng::FixedJoint>();
  EXPECT_EQ(copyJoint->connectedBody(), copy->GetComponent<RigidBody>());
  Step(50);
  EXPECT_TRUE(copyJoint->isHolding());
  EXPECT_NEAR(copy->Find("part")->position().y, 5.0f, 0.02f);

  world().Destroy(joint);
  Step(50);
  EXPECT_LT(part->position().y, 2.0f);  // about 4.9 m of fall in 1 s
  EXPECT_NEAR(copy->Find("part")->position().y, 5.0f, 0.02f);

  // Made weak while it holds: it breaks then; made unbreakable again first, it holds.
  for (const bool restore : {true, false}) {
    SCOPED_TRACE(restore ? "restored" : "left weak");
    RigidBody* late = Body("late", {0, 5, 1.5f}, 1.0f, 0.5f, anchor->object());
    auto* lateJoint = late->object()->AddComponent<eng::FixedJoint>(anchor);
    const eng::Ref<eng::FixedJoint> lateRef(lateJoint);
    Step(10);
    lateJoint->SetBreakForce(2.0f);
    if (restore) lateJoint->SetBreakForce(eng::Physics::kInfinity);
    Step(10);
    EXPECT_EQ(static_cast<bool>(lateRef), restore);
    eng::Destroy(late->object());
    Step();
  }
}

// A part must move with a moving body, not trail it: an anchor held by frozen axes cannot show a
// joint that lags (such a lag of 0.19 m was once found behind an accelerating plane).
struct MovingBody {
  const char* what;
  glm::vec3 velocity;  // given once (unit: m/s)
  glm::vec3 force;     // applied every step (unit: N)
};

class FixedJointOnAMovingBody : public PhysicsTest {
 protected:
  void Check(const MovingBody* begin, const MovingBody* end) {
    for (const MovingBody* c = begin; c != end; ++c) {
      SCOPED_TRACE(c->what);
      const float z = 20.0f * static_cast<float>(c - begin);
      RigidBody* body = Body(std::string("body ") + c->what, {0, 5, z}, 20.0f);
      body->SetUseGravity(false);
      RigidBody* part = Body(std::string("part ") + c->what, {1.5f, 5, z}, 1.0f, 0.5f, body->object());
      part->SetUseGravity(false);
      part->object()->AddComponent<eng::FixedJoint>(body);
      body->SetVelocity(c->velocity);
      for (int step = 0; step < 60; ++step) {
        body->AddForce(c->force);
        Step();
        // In the body's own frame: a push off the pair's centre of mass turns the pair as one piece,
        // so the part keeps its place beside the body, not its world direction.
        const glm::vec3 offset = glm::inverse(body->rotation()) * (part->position() - body->position());
        ASSERT_LT(glm::length(offset - glm::vec3(1.5f, 0, 0)), 0.02f) << "step " << step;
      }
      EXPECT_GT(glm::length(body->position() - glm::vec3(0, 5, z)), 1.0f) << "the body did move";
    }
  }
};

TEST_F(FixedJointOnAMovingBody, KeepsItsPartWhileTheBodyMovesAlongTheJoint) {
  const MovingBody cases[] = {{"away from the part", {-8, 0, 0}, {0, 0, 0}}, {"towards it", {8, 0, 0}, {0, 0, 0}}};
  Check(std::begin(cases), std::end(cases));
}

TEST_F(FixedJointOnAMovingBody, KeepsItsPartWhileTheBodyMovesAcrossOrAccelerates) {
  const MovingBody cases[] = {{"climbing", {3, 4, -2}, {0, 0, 0}},
                              {"accelerating", {0, 0, 0}, {0, 0, 400}},
                              {"climbing and accelerating", {3, 4, 0}, {0, 0, 150}}};
  Check(std::begin(cases), std::end(cases));
}

TEST_F(PhysicsTest, ATriggerReportsEntryOnceToBothSidesAndPushesNothing) {
  SceneObject* finish = StaticBox("finish", {0, 0, 0}, {2, 2, 2}, true);
  Listener* finishHears = finish->AddComponent<Listener>();
  RigidBody* ball = Body("ball", {-5, 0, 0});
  ball->SetUseGravity(false);
  Listener* ballHears = ball->object()->AddComponent<Listener>();
  ball->SetVelocity({5, 0, 0});

  Step(100);  // through the trigger and out the other side
  EXPECT_EQ(finishHears->triggers, std::vector<std::string>{"ball"});
  EXPECT_EQ(ballHears->triggers, std::vector<std::string>{"finish"});
  EXPECT_TRUE(finishHears->collisions.empty());
  EXPECT_TRUE(ballHears->collisions.empty());
  EXPECT_NEAR(ball->velocity().x, 5.0f, 1e-4f);
  EXPECT_NEAR(ball->position().x, 5.0f, 1e-3f);

  // A trigger carried by a body: it follows the body, reports on the body's object, and neither
  // touches its own body nor pushes what it meets.
  SceneObject* wall = StaticBox("wall", {0, 10, 0}, {1, 4, 4});
  Listener* wallHears = wall->AddComponent<Listener>();
  RigidBody* probe = Body("probe", {-6, 10, 0});
  probe->SetUseGravity(false);
  SceneObject* sensor = SceneObject::Create("sensor", probe->object());
  sensor->AddComponent<SphereCollider>(2.0f)->SetTrigger(true);
  Listener* probeHears = probe->object()->AddComponent<Listener>();
  probe->SetVelocity({2, 0, 0});
  Step(95);  // the sensor reaches the wall (its face at x = -0.5) well before the ball does
  EXPECT_EQ(probeHears->triggers, std::vector<std::string>{"wall"});
  EXPECT_EQ(wallHears->triggers, std::vector<std::string>{"sensor"});
  EXPECT_TRUE(probeHears->collisions.empty());
  EXPECT_NEAR(probe->velocity().x, 2.0f, 1e-4f);
}

TEST_F(PhysicsTest, WritingAnObjectsPoseTeleportsItsBodyAndKeepsItsVelocity) {
  RigidBody* rb = Body("b", {0, 50, 0}, 1.0f, 0.0f);
  Step(10);
  const float vy = rb->velocity().y;
  EXPECT_NEAR(vy, -9.81f * 0.2f, 1e-3f);

  rb->object()->SetPosition({3, 20, 0});
  Step();
  EXPECT_NEAR(rb->velocity().y, vy - 9.81f * 0.02f, 1e-3f);
  EXPECT_NEAR(rb->position().x, 3.0f, 1e-5f);
  EXPECT_NEAR(rb->position().y, 20.0f + rb->velocity().y * 0.02f, 1e-3f);

  // A kinematic body follows its object and carries no velocity of its own.
  rb->SetKinematic(true);
  rb->object()->SetPosition({0, 0, 0});
  Step(5);
  EXPECT_EQ(rb->position(), glm::vec3(0.0f));
}

// A move takes effect at the next step whatever happens before it: ray casts sync the simulation
// too, and once applied the move must still reach the object.
TEST_F(PhysicsTest, AKinematicMoveReachesItsObjectEvenWhenRayCastsComeBeforeTheStep) {
  struct Case {
    int rayCastsBeforeStep;
    bool rotate;
  };
  for (const Case c : {Case{0, false}, Case{1, false}, Case{2, false}, Case{1, true}}) {
    SCOPED_TRACE(testing::Message() << c.rayCastsBeforeStep << " ray casts, rotate " << c.rotate);
    RigidBody* rb = Body("mover", {0, 0, 0});
    rb->SetKinematic(true);
    Step();
    const glm::vec3 target{0, 0, 5};
    const glm::quat turned = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    rb->MovePosition(target);
    if (c.rotate) rb->MoveRotation(turned);
    eng::RaycastHit hit;
    for (int i = 0; i < c.rayCastsBeforeStep; ++i) {
      // The body is already where it moves to for queries: the ray meets it there.
      ASSERT_TRUE(eng::Physics::Raycast({0, 10, 5}, {0, -1, 0}, 100.0f, hit));
      EXPECT_EQ(hit.object, rb->object());
    }
    Step();
    EXPECT_NEAR(glm::distance(rb->object()->position(), target), 0.0f, 1e-5f);
    if (c.rotate) {
      EXPECT_NEAR(std::fabs(glm::dot(rb->object()->rotation(), turned)), 1.0f, 1e-5f);
    }
    // Object and body agree afterwards: nothing is left at the old place.
    EXPECT_FALSE(eng::Physics::Raycast({0, 10, 0}, {0, -1, 0}, 100.0f, hit));
    ASSERT_TRUE(eng::Physics::Raycast({0, 10, 5}, {0, -1, 0}, 100.0f, hit));
    EXPECT_EQ(hit.object, rb->object());
    eng::Destroy(rb->object());
    Step();
  }
}

TEST_F(PhysicsTest, RayCastsReportTheNearestColliderAndSeeChangesAtOnce) {
  SceneObject* near = StaticBox("near", {0, 0, 5}, {1, 1, 1});
  StaticBox("far", {0, 0, 10}, {1, 1, 1});
  StaticBox("gate", {0, 0, 2}, {1, 1, 1}, true);

  eng::RaycastHit hit;
  ASSERT_TRUE(eng::Physics::Raycast({0, 0, 0}, {0, 0, 2}, 100.0f, hit));  // direction need not be unit
  EXPECT_EQ(hit.object, near);
  EXPECT_EQ(hit.collider, near->GetComponent<BoxCollider>());
  EXPECT_EQ(hit.rigidBody, nullptr);
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);

  EXPECT_FALSE(eng::Physics::Raycast({0, 0, 0}, {0, 0, 1}, 4.0f, hit));
  EXPECT_FALSE(eng::Physics::Raycast({0, 0, 0}, {0, 1, 0}, 100.0f, hit));
  ASSERT_TRUE(eng::Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, hit, eng::QueryTriggers::Collide));
  EXPECT_EQ(hit.object->name(), "gate");

  std::vector<std::string> names;
  for (const eng::RaycastHit& h : eng::Physics::RaycastAll({0, 0, 0}, {0, 0, 1})) names.push_back(h.object->name());
  EXPECT_EQ(names, (std::vector<std::string>{"near", "far"}));

  // Moved and added colliders are found without waiting for a physics step.
  near->SetPosition({0, 0, 20});
  StaticBox("new", {0, 0, 7}, {1, 1, 1});
  ASSERT_TRUE(eng::Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, hit));
  EXPECT_EQ(hit.object->name(), "new");
}

TEST_F(PhysicsTest, AnExplosionPushesBodiesAwayFromItsCentreFadingWithDistance) {
  struct Case {
    glm::vec3 at;
    glm::vec3 expected;  // velocity after an impulse of 100 N·s on 1 kg, radius 5
  };
  const Case cases[] = {
      {{-2, 0, 0}, {-60, 0, 0}},  // 100 × (1 − 2/5)
      {{4, 0, 0}, {20, 0, 0}},
      {{0, 0, 1}, {0, 0, 80}},
      {{0, 0, 0}, {0, 0, 0}},   // at the centre: no direction
      {{6, 0, 0}, {0, 0, 0}},   // beyond the radius
  };
  std::vector<RigidBody*> bodies;
  for (const Case& c : cases) {
    RigidBody* rb = Body("b", c.at, 1.0f, 0.0f);
    rb->SetUseGravity(false);
    rb->AddExplosionForce(100.0f, {0, 0, 0}, 5.0f, 0.0f, ForceMode::Impulse);
    bodies.push_back(rb);
  }
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    EXPECT_NEAR(glm::length(bodies[i]->velocity() - cases[i].expected), 0.0f, 1e-3f) << i;
  }
  // The upward modifier lowers the centre the direction is taken from.
  RigidBody* lifted = Body("lifted", {3, 0, 0}, 1.0f, 0.0f);
  lifted->AddExplosionForce(100.0f, {0, 0, 0}, 5.0f, 3.0f, ForceMode::VelocityChange);
  EXPECT_GT(lifted->velocity().y, 0.0f);
  EXPECT_NEAR(lifted->velocity().x, lifted->velocity().y, 1e-3f);
}

TEST_F(PhysicsTest, InactiveAndRemovedBodiesLeaveTheSimulation) {
  RigidBody* rb = Body("b", {0, 10, 0});
  Step(5);
  EXPECT_EQ(physics().simulatedBodyCount(), 1u);
  const glm::vec3 v = rb->velocity();

  rb->object()->SetActive(false);
  EXPECT_EQ(physics().simulatedBodyCount(), 0u);
  EXPECT_EQ(physics().simulatedColliderCount(), 0u);
  const glm::vec3 p = rb->position();
  Step(20);
  EXPECT_EQ(rb->position(), p);
  rb->object()->SetActive(true);
  EXPECT_EQ(rb->velocity(), v);  // resumes as it was
  Step();
  EXPECT_LT(rb->position().y, p.y);

  // Without its body the collider stays, now static.
  world().Destroy(rb);
  Step();
  eng::RaycastHit hit;
  ASSERT_TRUE(eng::Physics::Raycast({0, 20, 0}, {0, -1, 0}, 100.0f, hit));
  EXPECT_EQ(hit.rigidBody, nullptr);
  EXPECT_EQ(physics().simulatedBodyCount(), 0u);
  EXPECT_EQ(physics().simulatedColliderCount(), 1u);

  // A body whose only collider goes no longer rests on anything.
  Ground();
  RigidBody* ball = Body("ball", {5, 0.5f, 0});
  Step(60);
  EXPECT_NEAR(ball->position().y, 0.5f, 0.02f);
  world().Destroy(ball->GetComponent<SphereCollider>());
  Step(30);
  EXPECT_LT(ball->position().y, -1.0f);

  BuildScene([](eng::Scene&) {});
  EXPECT_EQ(physics().simulatedColliderCount(), 0u);
  EXPECT_FALSE(eng::Physics::Raycast({0, 20, 0}, {0, -1, 0}, 100.0f, hit));
}

TEST_F(PhysicsTest, BadValuesAreRefusedWithAClearError) {
  RigidBody* rb = Body("b", {0, 0, 0});
  rb->SetMass(0);
  EXPECT_EQ(rb->mass(), 1.0f);
  EXPECT_TRUE(log().Contains("RigidBody on b: mass must be above 0"));
  rb->object()->AddComponent<BoxCollider>()->SetSize({1, -1, 1});
  EXPECT_TRUE(log().Contains("BoxCollider on b: size must be above 0 on every axis"));

  Body("body", {0, 0, 0}, 1.0f, 0.0f)->object()->AddComponent<PlaneCollider>();
  Step();
  EXPECT_EQ(log().Count(eng::LogLevel::Error,
                        "PlaneCollider on body belongs to a rigid body; a plane can only be static"),
            1);
}

TEST_F(PhysicsTest, ABodyThatMayNotSleepStaysAwakeAtRestAndIgnoresSleep) {
  Ground();
  RigidBody* free = Body("free", {0, 0.5f, 0});
  RigidBody* awake = Body("awake", {3, 0.5f, 0});
  awake->SetCanSleep(false);
  Step(200);  // 4 s at rest: Bullet puts a body to sleep after 2 s
  EXPECT_TRUE(free->IsSleeping());
  EXPECT_FALSE(awake->IsSleeping());
  awake->Sleep();
  Step();
  EXPECT_FALSE(awake->IsSleeping());

  // Kept through a change of kind and in copies.
  awake->SetKinematic(true);
  Step();
  awake->SetKinematic(false);
  SceneObject* copy = eng::Instantiate(*awake->object());
  copy->SetPosition({6, 0.5f, 0});
  RigidBody* copied = copy->GetComponent<RigidBody>();
  EXPECT_FALSE(copied->canSleep());
  Step(200);
  EXPECT_FALSE(awake->IsSleeping());
  EXPECT_FALSE(copied->IsSleeping());

  // Allowed again, it falls asleep once it has rested long enough; forbidden, a sleeper wakes.
  awake->SetCanSleep(true);
  Step(50);
  EXPECT_FALSE(awake->IsSleeping());
  Step(150);
  EXPECT_TRUE(awake->IsSleeping());
  free->SetCanSleep(false);
  EXPECT_FALSE(free->IsSleeping());
  EXPECT_NEAR(free->position().y, 0.5f, 0.02f);
}

// Bodies on child objects are written back into their parent's frame; the parent's scale and
// rotation decide the local pose, and the world pose is the body's.
TEST_F(PhysicsTest, ABodyUnderAnotherObjectEndsWhereItsSimulationPutsIt) {
  struct Case {
    const char* what;
    glm::vec3 parentScale;
    bool parentIsBody;
    bool deeper;  // the parent is itself a child
  };
  const Case cases[] = {
      {"under a root", {1, 1, 1}, false, false},
      {"under a scaled root", {2, 2, 2}, false, false},
      {"under a stretched root", {1, 2, 1}, false, false},
      {"under a falling body", {1, 1, 1}, true, false},
      {"two levels down", {2, 2, 2}, false, true},
  };
  const glm::quat turned = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneObject* top = SceneObject::Create("top");
    top->SetPosition({1, 40, 2});
    SceneObject* parent = c.deeper ? SceneObject::Create("parent", top) : top;
    if (c.deeper) parent->SetLocalPosition({0, 1, 0});
    parent->SetLocalScale(c.parentScale);
    parent->SetRotation(turned);
    if (c.parentIsBody) parent->AddComponent<RigidBody>(3.0f);
    RigidBody* part = Body("part", {0, 0, 0}, 1.0f, 0.0f, parent);
    part->object()->SetPosition(parent->position() + glm::vec3(4, 0, 0));
    part->SetVelocity({1, 0, 0});
    const glm::vec3 start = part->position();
    const glm::vec3 parentStart = parent->position();
    constexpr int kSteps = 25;
    Step(kSteps);
    // Free fall with Bullet's integration: after n steps y falls by g·dt²·n(n+1)/2.
    const float dt = eng::World::kPhysicsStep;
    const float fall = 9.81f * dt * dt * kSteps * (kSteps + 1) / 2.0f;
    EXPECT_NEAR(glm::distance(part->position(), start + glm::vec3(kSteps * dt, -fall, 0)), 0.0f, 2e-3f);
    EXPECT_NEAR(std::fabs(glm::dot(part->rotation(), turned)), 1.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(parent->position(), parentStart - glm::vec3(0, c.parentIsBody ? fall : 0.0f, 0)), 0.0f,
                2e-3f);
    eng::Destroy(top);
    Step();
  }
}

// Writing an object's pose between steps moves its body, and a parent's write moves the bodies
// below it, while the bodies around keep what the simulation gave them.
TEST_F(PhysicsTest, PosesWrittenBetweenStepsMoveOnlyTheirBodies) {
  RigidBody* a = Body("a", {0, 50, 0}, 1.0f, 0.0f);
  RigidBody* carrier = Body("carrier", {10, 50, 0}, 1.0f, 0.0f);
  RigidBody* rider = Body("rider", {10, 52, 0}, 1.0f, 0.0f, carrier->object());
  Step(5);
  const float aY = a->position().y;
  carrier->object()->SetPosition({20, 60, 0});
  Step();
  EXPECT_NEAR(a->position().y, aY + a->velocity().y * 0.02f, 1e-4f);
  EXPECT_NEAR(carrier->position().x, 20.0f, 1e-4f);
  EXPECT_NEAR(carrier->position().y, 60.0f + carrier->velocity().y * 0.02f, 1e-3f);
  EXPECT_NEAR(rider->position().x, 20.0f, 1e-4f);
  EXPECT_NEAR(rider->position().y, 62.0f + rider->velocity().y * 0.02f, 1e-3f);
  // The rider alone, and twice between two steps: the last write counts.
  rider->object()->SetPosition({0, 0, 5});
  rider->object()->SetPosition({0, 70, 5});
  Step();
  EXPECT_NEAR(rider->position().z, 5.0f, 1e-4f);
  EXPECT_NEAR(rider->position().y, 70.0f + rider->velocity().y * 0.02f, 1e-3f);
  EXPECT_NEAR(carrier->position().x, 20.0f, 1e-4f);
}

// A pair that stays in contact is not reported again, while one that starts touching in the same
// step is, with its own contact points.
TEST_F(PhysicsTest, ANewContactBesideALastingOneIsReportedWithItsPoints) {
  Listener* groundHears = Ground()->AddComponent<Listener>();
  Body("resting", {0, 0.5f, 0});
  Step(30);
  ASSERT_EQ(groundHears->collisions.size(), 1u);
  RigidBody* box = Body("box", {5, 3, 0}, 1.0f, 0.0f);
  box->object()->AddComponent<BoxCollider>(glm::vec3(1, 1, 1));
  Listener* boxHears = box->object()->AddComponent<Listener>();
  Step(80);
  ASSERT_EQ(groundHears->collisions.size(), 2u);
  EXPECT_EQ(groundHears->collisions[1].other, "box");
  ASSERT_EQ(boxHears->collisions.size(), 1u);
  EXPECT_NEAR(boxHears->collisions[0].normal.y, 1.0f, 1e-3f);
  EXPECT_LT(boxHears->collisions[0].relativeVelocity.y, -5.0f);
}

// While everything sleeps the contact scan rests, but a pair that lost its contact meanwhile (its
// static side left or moved away) is reported again when it touches again.
TEST_F(PhysicsTest, AContactLostWhileEverythingSleepsIsReportedAgainWhenItComesBack) {
  enum class Change { Deactivate, MoveAway };
  for (const Change change : {Change::Deactivate, Change::MoveAway}) {
    SCOPED_TRACE(change == Change::Deactivate ? "deactivated" : "moved away");
    SceneObject* floor = StaticBox("floor", {0, -0.5f, 0}, {10, 1, 10});
    RigidBody* ball = Body("ball", {0, 1, 0});
    Listener* ballHears = ball->object()->AddComponent<Listener>();
    Step(200);
    ASSERT_TRUE(ball->IsSleeping());
    ASSERT_EQ(ballHears->collisions.size(), 1u);
    if (change == Change::Deactivate)
      floor->SetActive(false);
    else
      floor->SetPosition({50, -0.5f, 0});
    Step(5);
    EXPECT_TRUE(ball->IsSleeping());  // nothing woke it: it hangs where it slept
    if (change == Change::Deactivate)
      floor->SetActive(true);
    else
      floor->SetPosition({0, -0.5f, 0});
    Step(5);
    ball->WakeUp();
    Step(20);
    EXPECT_EQ(ballHears->collisions.size(), 2u);
    EXPECT_NEAR(ball->position().y, 0.5f, 0.02f);
    eng::Destroy(floor);
    eng::Destroy(ball->object());
    Step();
  }
}

// A step looks only at bodies that may be awake: one asleep for long must still answer every way of
// waking it, and one woken by a body falling on it must move and be heard.
TEST_F(PhysicsTest, ABodyAsleepForLongAnswersEveryWayOfWakingIt) {
  struct Case {
    const char* name;
    void (*wake)(RigidBody&);
  };
  const Case cases[] = {
      {"force", [](RigidBody& b) { b.AddForce({0, 600, 0}); }},
      {"impulse", [](RigidBody& b) { b.AddForce({0, 8, 0}, eng::ForceMode::Impulse); }},
      {"velocity", [](RigidBody& b) { b.SetVelocity({0, 6, 0}); }},
      {"torque", [](RigidBody& b) { b.AddTorque({0, 0, 50}); }},
      {"wake up and velocity", [](RigidBody& b) {
         b.WakeUp();
         b.SetAngularVelocity({0, 0, 5});
       }},
      {"pose", [](RigidBody& b) { b.object()->SetPosition(b.position() + glm::vec3(0, 2, 0)); }},
  };
  Ground();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RigidBody* box = Body("sleeper", {0, 0.5f, 0});
    Step(300);
    ASSERT_TRUE(box->IsSleeping());
    const glm::vec3 at = box->position();
    const glm::quat turned = box->rotation();
    c.wake(*box);
    Step(3);
    EXPECT_FALSE(box->IsSleeping());
    EXPECT_TRUE(box->position() != at || box->rotation() != turned);
    eng::Destroy(box->object());
    Step();
  }

  RigidBody* sleeper = Body("sleeper", {0, 0.5f, 0});
  Listener* sleeperHears = sleeper->object()->AddComponent<Listener>();
  Step(300);
  ASSERT_TRUE(sleeper->IsSleeping());
  ASSERT_EQ(sleeperHears->collisions.size(), 1u);  // the ground
  RigidBody* falling = Body("falling", {0.3f, 4, 0}, 5.0f);
  Step(120);
  ASSERT_EQ(sleeperHears->collisions.size(), 2u);
  EXPECT_EQ(sleeperHears->collisions[1].other, "falling");
  EXPECT_GT(glm::length(sleeper->position() - glm::vec3(0, 0.5f, 0)), 0.05f);  // knocked aside
  EXPECT_GT(falling->position().y, 0.4f);
}

// Triggers carried by a body keep following it as others come and go.
TEST_F(PhysicsTest, ABodysRemainingTriggerFollowsItAfterAnotherIsRemoved) {
  StaticBox("wall", {0, 10, 0}, {1, 4, 4});
  RigidBody* probe = Body("probe", {-8, 10, 0});
  probe->SetUseGravity(false);
  SceneObject* front = SceneObject::Create("front", probe->object());
  front->AddComponent<SphereCollider>(1.5f)->SetTrigger(true);
  SceneObject* back = SceneObject::Create("back", probe->object());
  back->SetLocalPosition({-3, 0, 0});
  auto* backTrigger = back->AddComponent<SphereCollider>(1.0f);
  backTrigger->SetTrigger(true);
  Listener* probeHears = probe->object()->AddComponent<Listener>();
  Step();
  eng::Destroy(backTrigger);
  probe->SetVelocity({2, 0, 0});
  Step(160);  // the front sensor reaches the wall (its face at x = -0.5), the probe itself does not
  EXPECT_EQ(probeHears->triggers, std::vector<std::string>{"wall"});
  eng::RaycastHit hit;
  ASSERT_TRUE(eng::Physics::Raycast(probe->position() + glm::vec3(0, 5, 0), {0, -1, 0}, 100.0f, hit,
                                    eng::QueryTriggers::Collide));
  EXPECT_EQ(hit.object, front);
}

// The same scene and inputs give the same motion, to the bit.
TEST(PhysicsDeterminism, TheSameSceneRunsTheSameWay) {
  auto run = [] {
    eng::World world;
    SceneObject* ground = SceneObject::Create("ground");
    ground->AddComponent<BoxCollider>(glm::vec3(100, 1, 100));
    ground->SetPosition({0, -0.5f, 0});
    SceneObject* box = SceneObject::Create("box");
    box->SetPosition({0, 3, 0});
    box->SetRotation(eng::EulerToQuat({20, 30, 40}));
    auto* rb = box->AddComponent<RigidBody>(5.0f);
    box->AddComponent<BoxCollider>(glm::vec3(1, 0.5f, 2));
    SceneObject* part = SceneObject::Create("part", box);
    part->SetLocalPosition({0, 0, 1.5f});
    part->AddComponent<RigidBody>(1.0f);
    part->AddComponent<SphereCollider>(0.4f);
    part->AddComponent<eng::FixedJoint>(rb);
    rb->AddForce({30, 0, 10}, ForceMode::Impulse);
    for (int i = 0; i < 150; ++i) world.Tick(1.0f / 60.0f);
    return std::pair(part->position(), part->rotation());
  };
  const auto first = run();
  const auto second = run();
  EXPECT_EQ(first.first, second.first);
  EXPECT_EQ(first.second, second.second);
}

}  // namespace
