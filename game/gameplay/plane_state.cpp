/*
 * Links a state to the plane that owns its machine and publishes its type on entry.
 */
#include "game/gameplay/plane_state.hpp"

#include "game/core/fsm.hpp"
#include "game/gameplay/plane.hpp"

void PlaneState::OnInit(FSM& fsm) {
  State::OnInit(fsm);
  plane = dynamic_cast<Plane*>(fsm.Owner());
}

void PlaneState::OnEnter() {
  if (plane) plane->SetCurrentStateType(StateType());
}
