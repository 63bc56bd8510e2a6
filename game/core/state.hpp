#pragma once
// One state of a finite state machine. A state object is made once per machine, on first use, and
// kept for the machine's life, so its fields keep their values between visits.
//
//   class FlyingState : public PlaneState {
//    public:
//     static constexpr const char* kStateName = "FlyingState";   // the simple class name
//     void OnEnter() override;
//     void OnUpdate() override;
//   };
//
// Every state class declares kStateName, the key the machine files it under.
class FSM;

class State {
 public:
  static constexpr const char* kStateName = "State";

  State() = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  virtual ~State() = default;

  // Runs once, when the machine makes the state; the base stores the machine.
  virtual void OnInit(FSM& fsm) { curFSM = &fsm; }
  virtual void OnEnter() {}
  // Every frame while current; the machine's CurStateTimer already includes this frame.
  virtual void OnUpdate() {}
  virtual void OnExit() {}
  // Never called by the machine.
  virtual void OnDestroy() {}

  // The machine that owns this state; null until OnInit.
  FSM* curFSM = nullptr;
};
