#pragma once
// A self-contained keyboard and mouse controller for a rigid body (not used by the plane's states).
// Keyboard mode steers with the "Horizontal" and "Vertical" axes and cruises at 10 m/s; mouse mode
// (toggled with Tab) steers towards the mouse position and flies at 15 m/s while X is held. The
// model's tilt is smoothed; the body's velocity is set along its own forward axis every physics step.
#include "engine/core/core.hpp"
#include "engine/physics/physics.hpp"

class PlayerControl : public eng::Behaviour {
 public:
  // The tilted model; its own object by default (set at creation).
  eng::Ref<eng::SceneObject> model;
  eng::Ref<eng::RigidBody> rb;
  float moveSpeed = 0.0f;  // m/s
  float getAxisAD = 0.0f;
  float getAxisWS = 0.0f;
  float xRotation = 0.0f;  // degrees
  int rSpeed = 3;
  int maxHAngle = 70;  // degrees
  int maxVAngle = 30;  // degrees
  float smoothing = 2.0f;
  bool isHandCtr = false;  // mouse mode
  float xPosPercent = 0.0f;
  float yPosPercent = 0.0f;

  void Frame() override;
  void PhysicsStep() override;

 protected:
  void Created() override;
};
