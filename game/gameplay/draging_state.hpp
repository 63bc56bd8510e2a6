#pragma once
// The plane pulled back by the finger inside its clamp box.
#include "game/gameplay/plane_state.hpp"

class DragingState : public PlaneState {
 public:
  static constexpr const char* kStateName = "DragingState";

  PlaneStateType StateType() const override { return PlaneStateType::Dragging; }

  // The flight behaviour lives in the plane's states.
};
