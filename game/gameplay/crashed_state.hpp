#pragma once
// The end of a flight: the plane has hit something. It stops, its rotation is freed so the wreck
// tumbles, and the crash sound plays.
#include "game/gameplay/plane_state.hpp"

class CrashedState : public PlaneState {
 public:
  static constexpr const char* kStateName = "CrashedState";

  PlaneStateType StateType() const override { return PlaneStateType::Crashed; }
  void OnEnter() override;
};
