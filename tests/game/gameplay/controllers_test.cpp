// The two standalone keyboard controllers for a rigid body.
#include <cmath>

#include "engine/input/input.hpp"
#include "engine/physics/physics.hpp"
#include "engine/testing/fixture.hpp"
#include "game/gameplay/biplane_controller.hpp"
#include "game/gameplay/player_control.hpp"

namespace {

constexpr float kStep = eng::World::kPhysicsStep;

class ControllersTest : public eng::testing::WorldTest {
 protected:
  // Builds a one-object scene around the controller type C and returns the component. The pointer
  // is filled in by the scene lambda, so BuildScene has to run it before Build returns.
  template <class C>
  C* Build(float mass) {
    C* made = nullptr;
    BuildScene([&](eng::Scene&) {
      // Without gravity, a change in velocity comes from the controller under test and not from
      // falling.
      eng::Physics::SetGravity(glm::vec3(0.0f));
      eng::SceneObject* o = eng::SceneObject::Create("Craft");
      o->AddComponent<eng::RigidBody>(mass);
      o->AddComponent<eng::BoxCollider>();
      made = o->AddComponent<C>();
    });
    return made;
  }
  eng::Input& input() { return eng::Input::Of(world()); }
};

TEST_F(ControllersTest, BiplaneThrottleIsClampedAndPushesForward) {
  auto* plane = Build<BiplaneController>(10.0f);
  EXPECT_FLOAT_EQ(plane->responseModifier(), 10.0f);
  input().PressKey(eng::Key::LeftControl);
  Tick(3, kStep);
  EXPECT_FLOAT_EQ(plane->throttle, 0.0f);  // never below 0
  input().ReleaseKey(eng::Key::LeftControl);
  input().PressKey(eng::Key::Space);
  Tick(5, kStep);
  // Five frames with Space held give 0.5, that is 0.1 a frame, counted from the 0 checked above.
  EXPECT_NEAR(plane->throttle, 0.5f, 1e-5f);
  input().ReleaseKey(eng::Key::Space);
  plane->throttle = 50.0f;
  // The throttle frames above may already have moved the body, so the gain is measured from here:
  // 2 × 50 / 10 × 0.02 = 0.2.
  const glm::vec3 v0 = plane->rb->velocity();
  Tick(2, kStep);  // 50 N forward on 10 kg in each step
  const glm::vec3 v = plane->rb->velocity();
  EXPECT_NEAR(v.z - v0.z, 2 * 50.0f / 10.0f * kStep, 1e-4f);
  EXPECT_GT(v.y, 0.0f);  // the second step's lift from the speed gained
}

TEST_F(ControllersTest, BiplaneRollsAgainstItsForwardAxis) {
  auto* plane = Build<BiplaneController>(10.0f);
  input().SetAxis("Horizontal", 1.0f);
  Tick(2, kStep);
  EXPECT_FLOAT_EQ(plane->roll, 1.0f);
  // Only the sign is checked: positive input must turn the body negatively about z.
  EXPECT_LT(plane->rb->angularVelocity().z, 0.0f);
}

TEST_F(ControllersTest, PlayerControlCruisesInKeyboardModeAndWaitsForXInMouseMode) {
  auto* player = Build<PlayerControl>(5.0f);
  EXPECT_EQ(player->model.get(), player->object());
  Tick(1, kStep);
  // One step: moveSpeed = Lerp(0, 10, 0.02 × 2).
  EXPECT_NEAR(player->moveSpeed, 0.4f, 1e-5f);
  EXPECT_NEAR(glm::length(player->rb->velocity()), 0.4f, 1e-3f);

  input().PressKey(eng::Key::Tab);
  Tick(1, kStep);
  input().ReleaseKey(eng::Key::Tab);
  EXPECT_TRUE(player->isHandCtr);
  // Read after the Tab frame, which may itself change the speed.
  float before = player->moveSpeed;
  Tick(1, kStep);
  // Lerp(before, 0, 0.02 × 2) leaves 96 % of the speed.
  EXPECT_NEAR(player->moveSpeed, before * 0.96f, 1e-5f);  // easing towards 0 without X
  input().PressKey(eng::Key::X);
  before = player->moveSpeed;
  Tick(1, kStep);
  // With X held the target is 15, not the cruising 10, and each step closes 4 % of the gap: 0.5
  // would become 0.5 + 14.5 × 0.04 = 1.08.
  EXPECT_NEAR(player->moveSpeed, before + (15.0f - before) * 0.04f, 1e-5f);
}

TEST_F(ControllersTest, PlayerControlTiltsTheModelWithTheKeys) {
  auto* player = Build<PlayerControl>(5.0f);
  input().SetAxis("Horizontal", 1.0f);
  Tick(1, kStep);
  // getAxisAD = Lerp(0, 1, 0.02 × 2) = 0.04: roll −0.04 × 70 = −2.8 degrees.
  EXPECT_NEAR(player->getAxisAD, 0.04f, 1e-6f);
  // The final rotation is rebuilt from (−xRotation, y + Horizontal, 0): it yaws by 1 degree a frame.
  const glm::vec3 f = player->object()->forward();
  // The angle is 0 when facing +z and grows towards +x. A roll about the forward axis would not
  // show in it.
  EXPECT_NEAR(std::atan2(f.x, f.z) * 180.0f / 3.14159265f, 1.0f, 1e-3f);
}

}  // namespace
