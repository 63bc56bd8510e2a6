#pragma once
// The first seconds after release: the slingshot throws the plane forward and the joystick turns it
// (rotation is frozen for the physics; only the game turns the plane). After 3 seconds the flying
// state takes over.
#include "game/gameplay/plane_state.hpp"

class LaunchedState : public PlaneState {
 public:
  static constexpr const char* kStateName = "LaunchedState";
  static constexpr float kFlyingAfterSeconds = 3.0f;

  // Degrees per second at full joystick deflection, per 10 kg of the plane's mass at creation.
  float responsiveness = 50.0f;
  // Degrees per second at full deflection: mass at creation / 10 × responsiveness.
  float responseModifier = 0.0f;

  PlaneStateType StateType() const override { return PlaneStateType::Launched; }
  void OnInit(FSM& fsm) override;
  // Publishes Launched, frees the body's position, adds the launch impulse
  // ((slingshot level + plane level) × 30 + 840 along world z, plus 50 along the plane's forward
  // axis), plays the launch sound and opens the joystick window.
  void OnEnter() override;
  void OnUpdate() override;
  void OnExit() override {}
};
