/*
 * Steers a body in two steps: Frame turns the input into a model tilt and a heading, and
 * PhysicsStep drives the body along that heading. The two share isHandCtr, which picks both the
 * steering source and the target speed.
 */
#include "game/gameplay/player_control.hpp"

#include "engine/input/input.hpp"
#include "game/gameplay/controller_math.hpp"

void PlayerControl::Created() {
  model = object();
  rb = GetComponent<eng::RigidBody>();
}

void PlayerControl::Frame() {
  eng::Input& in = eng::Input::Get();
  eng::World& world = eng::World::Current();
  const float dt = world.deltaTime();
  if (in.GetKeyDown(eng::Key::Tab)) {
    isHandCtr = !isHandCtr;
    // Clears the inputs of both modes, so neither starts from a stale value; xRotation is kept and
    // eases on from the current pitch.
    xPosPercent = yPosPercent = getAxisAD = getAxisWS = 0.0f;
  }
  eng::SceneObject& self = *object();
  if (!isHandCtr) {
    const float h = in.GetAxis("Horizontal");
    const float v = in.GetAxis("Vertical");
    getAxisAD = ClampedLerp(getAxisAD, h, dt * smoothing);
    getAxisWS = ClampedLerp(getAxisWS, v, dt * smoothing);
    if (model) {
      const glm::vec3 e = model->localEulerAngles();
      model->SetLocalEulerAngles(glm::vec3(-getAxisWS * static_cast<float>(maxVAngle), e.y,
                                           -getAxisAD * static_cast<float>(maxHAngle)));
    }
    // A full axis of 1 aims at 30 degrees of pitch. The sign is turned around only when the
    // rotation is applied.
    xRotation = ClampedLerp(xRotation, v * 30.0f, dt * static_cast<float>(rSpeed));
    self.SetRotation(eng::EulerToQuat(glm::vec3(-xRotation, self.localEulerAngles().y + h, 0.0f)));
  } else {
    const glm::vec2 mouse = in.mousePosition();
    // A width or height of zero is replaced by 1 to keep the divisions below defined.
    const float w = static_cast<float>(world.screenWidth() > 0 ? world.screenWidth() : 1);
    const float hgt = static_cast<float>(world.screenHeight() > 0 ? world.screenHeight() : 1);
    xPosPercent = (mouse.x / w - 0.5f) * 2.0f;
    // The neutral height is 30% of the screen: y = 0 gives -0.3 and the full height gives 0.7, so
    // the pitch goal below runs from -18 to 42 degrees.
    yPosPercent = mouse.y / hgt - 0.3f;
    if (model) {
      const glm::vec3 e = model->localEulerAngles();
      model->SetLocalEulerAngles(glm::vec3(-yPosPercent * static_cast<float>(maxVAngle), e.y,
                                           -xPosPercent * static_cast<float>(maxHAngle)));
    }
    xRotation = ClampedLerp(xRotation, yPosPercent * 60.0f, dt * static_cast<float>(rSpeed));
    self.SetRotation(eng::EulerToQuat(glm::vec3(-xRotation, self.localEulerAngles().y + xPosPercent, 0.0f)));
  }
}

void PlayerControl::PhysicsStep() {
  const float dt = eng::World::Current().fixedDeltaTime();
  const float goal = isHandCtr ? (eng::Input::Get().GetKey(eng::Key::X) ? 15.0f : 0.0f) : 10.0f;
  // With a physics step of 0.02 s the blend factor is 0.04, so the speed eases towards its goal.
  moveSpeed = ClampedLerp(moveSpeed, goal, dt * 2.0f);
  if (rb) rb->SetVelocity(object()->forward() * moveSpeed);
}
