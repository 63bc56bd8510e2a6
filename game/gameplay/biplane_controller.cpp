/*
 * Samples the keyboard every frame into fields, and the physics step turns the latest values into
 * torques and forces.
 */
#include "game/gameplay/biplane_controller.hpp"

#include <algorithm>

#include "engine/input/input.hpp"

void BiplaneController::Created() { rb = GetComponent<eng::RigidBody>(); }

// A mass of 20 with the default responsiveness of 10 gives 20 / 10 × 10 = 20.
float BiplaneController::responseModifier() const { return rb ? rb->mass() / 10.0f * responsiveness : 0.0f; }

void BiplaneController::Frame() {
  eng::Input& in = eng::Input::Get();
  roll = in.GetAxis("Horizontal");
  pitch = in.GetAxis("Vertical");
  yaw = in.GetAxis("Yaw");
  // Space wins when both keys are held.
  if (in.GetKey(eng::Key::Space))
    throttle += throttleIncrement;
  else if (in.GetKey(eng::Key::LeftControl))
    throttle -= throttleIncrement;
  throttle = std::clamp(throttle, 0.0f, 100.0f);
}

void BiplaneController::PhysicsStep() {
  if (!rb) return;
  const eng::SceneObject& self = *object();
  const float m = responseModifier();
  rb->AddTorque(self.up() * yaw * m);
  rb->AddTorque(self.right() * pitch * m);
  rb->AddTorque(-(self.forward() * roll * m));
  rb->AddForce(self.forward() * Thrust * throttle);
  // Lift follows the body's speed in whatever direction it moves, not only forwards.
  rb->AddForce(self.up() * glm::length(rb->velocity()) * lift);
}
