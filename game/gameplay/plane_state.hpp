#pragma once
// Base of the plane's five flight states; each answers StateType with its constant.
#include "game/core/state.hpp"
#include "game/gameplay/plane_state_type.hpp"

class PlaneState : public State {
 public:
  static constexpr const char* kStateName = "PlaneState";

  virtual PlaneStateType StateType() const = 0;

  // The flight behaviour lives in the plane's states.
};
