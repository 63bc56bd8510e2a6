#pragma once
// The plane resting on the slingshot, waiting for a finger. Only the base behaviour: entering
// publishes Attached.
#include "game/gameplay/plane_state.hpp"

class AttachedState : public PlaneState {
 public:
  static constexpr const char* kStateName = "AttachedState";

  PlaneStateType StateType() const override { return PlaneStateType::Attached; }
};
