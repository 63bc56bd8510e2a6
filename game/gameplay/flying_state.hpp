#pragma once
// Powered flight steered by the joystick. Each frame the plane turns by the joystick and gets a
// world-space force forward × s × (pitch + 1) × 0.5 + up × s × lift, where the engine's push
// s = max(velocity − 50 × flyTime, 0) falls by 50 per second of flight, and lift and pitch depend
// on the plane level (bands: below 6, 6 to 10, above 10).
#include <glm/glm.hpp>

#include "game/gameplay/plane_state.hpp"

class FlyingState : public PlaneState {
 public:
  static constexpr const char* kStateName = "FlyingState";
  static constexpr float kPushDecayPerSecond = 50.0f;

  // Seconds of flight so far.
  float flyTime = 0.0f;
  // The engine's push at the start of the flight: (level + 5) × 100 / 5 with the level the plane
  // had when the state was made (its initial level 1, since the states are made before the stored
  // level is read), so 120.
  float velocity = 100.0f;
  // Degrees per second at full joystick deflection, per 10 kg of the plane's mass at creation.
  float responsiveness = 10.0f;
  float responseModifier = 0.0f;

  PlaneStateType StateType() const override { return PlaneStateType::Flying; }
  void OnInit(FSM& fsm) override;
  // Publishes Flying, opens the joystick window and sets the flight mass max(100 − level, 1).
  void OnEnter() override;
  void OnUpdate() override;
  // Closes the joystick window.
  void OnExit() override;

  // The flight model's terms for a joystick axis at a plane level (m = responseModifier).
  struct Terms {
    float lift = 0.0f;
    float pitch = 0.0f;
  };
  static Terms LiftAndPitch(int planeLevel, glm::vec2 axis, float m);
  // The engine's push after `flyTime` seconds from `velocity`.
  static float Push(float velocity, float flyTime);
  // The mass the plane flies with at a level, kg.
  static float FlightMass(int planeLevel);
};
