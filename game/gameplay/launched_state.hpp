#pragma once
// The first seconds after release: the slingshot throws the plane forward.
#include "game/gameplay/plane_state.hpp"

class LaunchedState : public PlaneState {
 public:
  static constexpr const char* kStateName = "LaunchedState";

  PlaneStateType StateType() const override { return PlaneStateType::Launched; }

  // The flight behaviour lives in the plane's states.
};
