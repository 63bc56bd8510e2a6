#pragma once
// The end of a flight: the plane has hit something.
#include "game/gameplay/plane_state.hpp"

class CrashedState : public PlaneState {
 public:
  static constexpr const char* kStateName = "CrashedState";

  PlaneStateType StateType() const override { return PlaneStateType::Crashed; }

  // The flight behaviour lives in the plane's states.
};
