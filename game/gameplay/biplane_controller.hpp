#pragma once
// A self-contained keyboard controller for a rigid body with throttle and lift (not used by the
// plane's states): "Horizontal" rolls, "Vertical" pitches, "Yaw" yaws; Space raises and Left Control
// lowers the throttle (0..100). Torques and forces are continuous, added every physics step.
#include "engine/core/core.hpp"
#include "engine/physics/physics.hpp"

class BiplaneController : public eng::Behaviour {
 public:
  float responsiveness = 10.0f;
  float roll = 0.0f;
  float pitch = 0.0f;
  float yaw = 0.0f;
  eng::Ref<eng::RigidBody> rb;
  float throttle = 0.0f;  // 0..100
  float throttleIncrement = 0.1f;
  float Thrust = 1.0f;
  float lift = 135.0f;

  // Rigid-body mass / 10 × responsiveness (0 without a body).
  float responseModifier() const;

  void Frame() override;
  void PhysicsStep() override;

 protected:
  void Created() override;
};
