#pragma once
// Powered flight steered by the joystick.
#include "game/gameplay/plane_state.hpp"

class FlyingState : public PlaneState {
 public:
  static constexpr const char* kStateName = "FlyingState";

  PlaneStateType StateType() const override { return PlaneStateType::Flying; }

  // The flight behaviour lives in the plane's states.
};
