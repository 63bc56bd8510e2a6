#pragma once
// The plane resting on the slingshot, waiting for a finger.
#include "game/gameplay/plane_state.hpp"

class AttachedState : public PlaneState {
 public:
  static constexpr const char* kStateName = "AttachedState";

  PlaneStateType StateType() const override { return PlaneStateType::Attached; }

  // The flight behaviour lives in the plane's states.
};
