#pragma once
// A behaviour that owns one state machine and ticks it once per rendered frame.
//
//   class Plane : public Entity { ... };   // states switch with curFSM().SwitchState<T>()
//
// The creation hook runs OnInit(), whose base makes a new machine owned by this entity with the
// plane's dragging, launched and flying states (their OnInit runs then). A derived class that
// overrides Created() replaces that and calls OnInit() itself when it wants it.
#include <memory>

#include "engine/core/component.hpp"
#include "game/core/fsm.hpp"

class Entity : public eng::Behaviour {
 public:
  Entity();
  // A copy (made by instantiating a template) starts without a machine: its own creation makes one.
  Entity(const Entity& other);
  ~Entity() override;

  // The machine, made (owned by this entity) on first read when there is none.
  FSM& curFSM();
  // Replaces the machine. Safe from inside the machine's own tick: the old one lives to its end.
  void SetCurFSM(std::unique_ptr<FSM> machine);

  // Set-up, called from the creation hook.
  virtual void OnInit();

 protected:
  void Created() override;
  void Frame() override;

  std::unique_ptr<FSM> fsm;

 private:
  FSM* ticking_ = nullptr;        // the machine inside its tick right now
  std::unique_ptr<FSM> retired_;  // that machine, once replaced during its tick
};
