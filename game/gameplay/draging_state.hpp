#pragma once
// The plane pulled back by the finger inside its clamp box: x in -10..10, z in 0..11, 0.05 units per
// screen pixel of the first touch's movement (dragging towards the bottom of the screen pulls the
// plane back towards z = 0).
#include "game/gameplay/plane_state.hpp"

class DragingState : public PlaneState {
 public:
  static constexpr const char* kStateName = "DragingState";
  static constexpr float kUnitsPerPixel = 0.05f;

  PlaneStateType StateType() const override { return PlaneStateType::Dragging; }
  void OnUpdate() override;
};
