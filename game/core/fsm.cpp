#include "game/core/fsm.hpp"

#include "game/core/entity.hpp"

FSM::FSM() = default;

FSM::FSM(Entity* owner) : owner(owner) {}

FSM::~FSM() = default;

Entity* FSM::Owner() const { return static_cast<Entity*>(owner.get()); }

void FSM::SetOwner(Entity* entity) { owner = entity; }

void FSM::SetCurState(State* state) {
  if (_curState) _curState->OnExit();
  _curState = state;
  if (_curState) _curState->OnEnter();
}

void FSM::SwitchState(State* target) {
  curStateTimer = 0.0f;
  SetCurState(target);
}

void FSM::OnUpdate(float seconds) {
  curStateTimer += seconds;
  if (_curState) _curState->OnUpdate();
}

void FSM::LogNameClash(const char* name) {
  // Two state classes filed under one name: a class that did not declare its own kStateName.
  eng::Log::Error(std::string("状态名重复: ") + name);
}
