#pragma once
// Components hang on scene objects; behaviours are components with per-frame hooks.
//
// Hook order over a behaviour's life: Created (once, when its object is first active in the
// hierarchy), Enabled (each time it becomes active and enabled), FirstFrame (once, before its first
// per-frame hook), PhysicsStep / Frame / LateFrame every fixed step or frame while enabled,
// Disabled (each time it stops being active and enabled), Destroyed (once, at the end of the frame
// in which it was destroyed; only if Created ran).
#include <array>
#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.hpp"

namespace eng {

class SceneObject;
class World;
class Behaviour;
struct Collision;
class Collider;

class Component : public Object {
 public:
  Component() = default;
  Component(const Component& other);  // a copy belongs to no object until it is attached
  Component& operator=(const Component&) = delete;
  ~Component() override;

  SceneObject* object() const { return object_; }
  const std::string& name() const;
  bool created() const { return created_; }
  bool destroyPending() const { return destroyPending_; }

  template <class T>
  T* GetComponent() const;

  // Send-message-by-name delivers here; return true when the method was handled.
  virtual bool OnMessage(std::string_view method, std::string_view text) {
    (void)method;
    (void)text;
    return false;
  }

 protected:
  virtual void Created() {}
  virtual void Enabled() {}
  virtual void Disabled() {}
  virtual void Destroyed() {}
  // Whether this component takes part in enable/disable beyond its object's activity.
  virtual bool selfEnabled() const { return true; }

 private:
  friend class SceneObject;
  friend class World;
  friend class Behaviour;
  using CloneFn = std::unique_ptr<Component> (*)(const Component&);

  SceneObject* object_ = nullptr;
  CloneFn clone_ = nullptr;
  bool created_ = false;
  bool live_ = false;  // Enabled ran and Disabled has not run since
  bool destroyPending_ = false;
};

class RoutineState;
class Routine;

// Weak handle to a running routine; tests empty once it finished or was stopped.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::shared_ptr<Life> life) : life_(std::move(life)) {}
  bool IsRunning() const;
  RoutineState* state() const;
  explicit operator bool() const { return IsRunning(); }

 private:
  std::shared_ptr<Life> life_;
};

class Behaviour : public Component {
 public:
  Behaviour() = default;
  Behaviour(const Behaviour& other);
  ~Behaviour() override;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Active in the hierarchy and enabled: its per-frame hooks run.
  bool isActiveAndEnabled() const { return live_; }

  // The base hooks do nothing. The world calls PhysicsStep, Frame and LateFrame only on behaviours
  // whose class overrides them (known when the behaviour is added with AddComponent; a behaviour
  // made any other way is called for all three).
  virtual void FirstFrame() {}
  virtual void PhysicsStep() {}
  virtual void Frame() {}
  virtual void LateFrame() {}
  virtual void CollisionStarted(const Collision& collision) { (void)collision; }
  virtual void TriggerEntered(Collider& other) { (void)other; }

  // Routines run until their first wait at once, then resume at the routine point of later frames.
  // They stop when this behaviour's object is deactivated or destroyed, or when stopped here.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(const RoutineHandle& handle);
  void StopAllRoutines();

  // Delayed calls by name: not stopped by deactivation, cancelled by name or by destruction.
  void Invoke(std::string name, float delaySeconds, std::function<void()> fn);
  void InvokeRepeating(std::string name, float delaySeconds, float intervalSeconds, std::function<void()> fn);
  void CancelInvoke(std::string_view name);
  void CancelInvoke();
  bool IsInvoking(std::string_view name) const;

 private:
  friend class World;
  friend class SceneObject;

  // The repeated hooks, each with its own list in the world.
  enum Hook : std::uint8_t { kPhysicsStepHook, kFrameHook, kLateFrameHook, kHookCount };
  static constexpr std::uint8_t kAllHooks = (1u << kHookCount) - 1;
  // The hooks class T overrides. One that cannot be told (not accessible from here, overloaded)
  // counts as overridden.
  template <class T>
  static constexpr std::uint8_t HooksOf() {
    constexpr bool physicsStep = !requires { requires std::same_as<decltype(&T::PhysicsStep), void (Behaviour::*)()>; };
    constexpr bool frame = !requires { requires std::same_as<decltype(&T::Frame), void (Behaviour::*)()>; };
    constexpr bool lateFrame = !requires { requires std::same_as<decltype(&T::LateFrame), void (Behaviour::*)()>; };
    return static_cast<std::uint8_t>((physicsStep ? 1u << kPhysicsStepHook : 0u) | (frame ? 1u << kFrameHook : 0u) |
                                     (lateFrame ? 1u << kLateFrameHook : 0u));
  }

  bool selfEnabled() const override { return enabled_; }
  bool enabled_ = true;
  bool started_ = false;
  std::uint8_t hooks_ = kAllHooks;
  std::size_t liveIndex_ = static_cast<std::size_t>(-1);
  std::array<std::size_t, kHookCount> hookIndex_{};  // in the world's list of each hook it has
};

}  // namespace eng
