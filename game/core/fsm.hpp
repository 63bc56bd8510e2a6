#pragma once
// A finite state machine: one object per state class, made on demand and never removed, the
// current state and the time spent in it.
//
//   fsm.SwitchState<FlyingState>();      // made (and its OnInit run) on first use
//   fsm.OnUpdate(dt);                    // timer += dt, then CurState()->OnUpdate()
//
// Switching runs the old state's OnExit, then the new state's OnEnter, both with CurStateTimer 0.
// Switching to the current state runs both again. Main thread only.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "game/core/state.hpp"

class Entity;

class FSM {
 public:
  FSM();
  explicit FSM(Entity* owner);
  FSM(const FSM&) = delete;
  FSM& operator=(const FSM&) = delete;
  virtual ~FSM();

  State* CurState() const { return _curState; }
  // Exit/enter sequence: the current state's OnExit (if any), store `state`, its OnEnter (if any).
  void SetCurState(State* state);
  // Seconds since the last switch.
  float CurStateTimer() const { return curStateTimer; }
  void SetCurStateTimer(float seconds) { curStateTimer = seconds; }
  // The entity that owns the machine; null for a machine made without one or once it is destroyed.
  Entity* Owner() const;
  void SetOwner(Entity* owner);
  // Every state made so far, by simple class name.
  const std::map<std::string, std::unique_ptr<State>, std::less<>>& States() const { return states_; }
  // Their names in the order they were made (States() is sorted by name).
  const std::vector<std::string>& CreationOrder() const { return creationOrder_; }

  // Does nothing; nothing calls it. Machines derived from FSM may use it for their own set-up.
  virtual void OnInit() {}
  // Resets the timer to 0, then makes `target` current (null leaves the machine without a state).
  virtual void SwitchState(State* target);
  // SwitchState(GetState<T>()). Not virtual (a member template cannot be); it goes through the
  // virtual SwitchState(State*), so overriding that one changes both.
  template <class T>
  void SwitchState() {
    SwitchState(GetState<T>());
  }

  // Per-frame tick: advances the timer, then runs the current state's OnUpdate.
  void OnUpdate(float seconds);

  // The state of class T, made by AddState<T>() when there is none yet.
  template <class T>
  T* GetState() {
    CheckStateClass<T>();
    auto it = states_.find(std::string_view(T::kStateName));
    if (it == states_.end()) return AddState<T>();
    T* state = dynamic_cast<T*>(it->second.get());
    if (!state) LogNameClash(T::kStateName);
    return state;
  }

  // Makes a T, runs its OnInit(*this) and files it under T's name. A class already filed is
  // refused: the error is logged and the existing state returned, untouched.
  template <class T>
  T* AddState() {
    CheckStateClass<T>();
    if (auto it = states_.find(std::string_view(T::kStateName)); it != states_.end()) {
      eng::Log::Error(std::string("状态已存在: ") + T::kStateName);
      T* existing = dynamic_cast<T*>(it->second.get());
      if (!existing) LogNameClash(T::kStateName);
      return existing;
    }
    auto owned = std::make_unique<T>();
    T* state = owned.get();
    state->OnInit(*this);
    states_.emplace(T::kStateName, std::move(owned));
    creationOrder_.emplace_back(T::kStateName);
    return state;
  }

 protected:
  State* _curState = nullptr;
  float curStateTimer = 0.0f;
  eng::Ref<eng::Object> owner;

 private:
  template <class T>
  static constexpr void CheckStateClass() {
    static_assert(std::is_base_of_v<State, T>, "states derive from State");
    static_assert(std::is_default_constructible_v<T>, "states have a parameterless constructor");
  }
  static void LogNameClash(const char* name);

  std::map<std::string, std::unique_ptr<State>, std::less<>> states_;
  std::vector<std::string> creationOrder_;
};
