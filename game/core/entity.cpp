/*
 * Gives each entity its own state machine, filled by OnInit on creation and ticked by Frame, which
 * also frees a machine replaced during its tick.
 */
#include "game/core/entity.hpp"

#include "engine/core/world.hpp"
#include "game/gameplay/draging_state.hpp"
#include "game/gameplay/flying_state.hpp"
#include "game/gameplay/launched_state.hpp"

Entity::Entity() = default;

Entity::Entity(const Entity& other) : eng::Behaviour(other) {}

Entity::~Entity() = default;

FSM& Entity::curFSM() {
  if (!fsm) fsm = std::make_unique<FSM>(this);
  return *fsm;
}

void Entity::SetCurFSM(std::unique_ptr<FSM> machine) {
  // On a second replacement in one tick, fsm no longer equals ticking_, so the running machine
  // stays in retired_.
  if (fsm && fsm.get() == ticking_) retired_ = std::move(fsm);
  fsm = std::move(machine);
}

void Entity::OnInit() {
  SetCurFSM(std::make_unique<FSM>(this));
  curFSM().AddState<DragingState>();
  curFSM().AddState<LaunchedState>();
  curFSM().AddState<FlyingState>();
}

void Entity::Created() { OnInit(); }

void Entity::Frame() {
  ticking_ = &curFSM();
  ticking_->OnUpdate(eng::DeltaTime());
  ticking_ = nullptr;
  retired_.reset();
}
