#pragma once
// Base of the plane's five flight states; each answers StateType with its constant. Entering any
// state publishes that constant as the plane's current state.
#include "game/core/state.hpp"
#include "game/gameplay/plane_state_type.hpp"

class Plane;

class PlaneState : public State {
 public:
  static constexpr const char* kStateName = "PlaneState";

  // Stores the machine; `plane` is its owner.
  void OnInit(FSM& fsm) override;
  // Publishes StateType() on the plane.
  void OnEnter() override;

  virtual PlaneStateType StateType() const = 0;

  // The machine's owner; null when the machine belongs to no plane.
  Plane* plane = nullptr;
};
