#pragma once
// Animation machines: assets of named states with durations, chained transitions, property tracks
// and small state behaviours, played by an AnimMachine component.
//
// An AnimMachineAsset is a plain record built in code and shared, read-only once shared, by every
// machine that plays it (std::shared_ptr<const AnimMachineAsset>). State behaviours are listed in
// the asset as types; each machine makes its own instances, so they may keep per-machine fields.
//
// Timing (the window code relies on it):
//   - Play(name) switches at once: currentStateName() is the new state and its time is 0. The
//     state's behaviours are told (StateEntered) at the machine's next advance, before its time
//     moves; a state replaced by another Play before that advance is never told anything.
//   - The machine advances once a frame, in its Frame hook, while its object is active and it is
//     enabled; a disabled machine keeps its state and time. An advance first tells a pending
//     entry, then adds the frame's delta to the state's time (so a state's time includes the delta
//     of the frame in which it was told), then applies the state's tracks at that time.
//   - When the time reaches the duration and the state names a next state, the machine moves on in
//     the same advance: the old state's tracks are applied at their end, its behaviours get
//     StateExited, the next state's behaviours get StateEntered at once, and the left-over time
//     carries into it. Zero-duration states thus chain through within one advance.
//   - A state without a next state stays (with `loop` its time wraps around the duration).
//   - Enabling the machine (its first activation included) enters the asset's default state, unless
//     a state was played while it was disabled: that state is kept.
//   - Behaviours may Play, disable the machine or deactivate its object from their callbacks; all
//     behaviours of the entered state are told, then the advance stops if the machine is no longer
//     active and enabled, or goes on with the newly played state.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/core/scene_object.hpp"

namespace eng {

class AnimMachine;

// What a track drives on its target object.
enum class AnimProperty {
  Scale,             // the object's local scale (x, y, z)
  Opacity,           // alpha of the object's CanvasGroup (value.x)
  LocalPosition,     // the object's local position (x, y, z)
  AnchoredPosition,  // anchoredPosition of the object's UiRect (x, y)
};

struct AnimKey {
  float time = 0.0f;  // seconds from the start of the state
  glm::vec3 value{0.0f};
  AnimKey(float t, float v) : time(t), value(v, v, v) {}
  AnimKey(float t, glm::vec2 v) : time(t), value(v, 0.0f) {}
  AnimKey(float t, glm::vec3 v) : time(t), value(v) {}
};

struct AnimTrack {
  AnimProperty property = AnimProperty::Scale;
  // The target: "" for the machine's own object, else a path of child names ("Panel/Title").
  std::string path;
  std::vector<AnimKey> keys;  // ascending time; linear between keys, held before the first and after the last
  glm::vec3 Sample(float time) const;
};

// Told when its state is entered and left. Instances belong to one machine.
class AnimStateBehaviour {
 public:
  virtual ~AnimStateBehaviour() = default;
  virtual void StateEntered(AnimMachine& machine) { (void)machine; }
  virtual void StateExited(AnimMachine& machine) { (void)machine; }
};

struct AnimState {
  using BehaviourFactory = std::function<std::unique_ptr<AnimStateBehaviour>()>;

  std::string name;
  float duration = 0.0f;  // seconds
  std::string next;       // entered when the duration is over; empty: stay
  bool loop = false;      // without a next state: the time wraps around the duration
  std::vector<AnimTrack> tracks;
  std::vector<BehaviourFactory> behaviours;

  AnimState& AddTrack(AnimProperty property, std::vector<AnimKey> keys, std::string path = "");
  // Each machine playing the asset makes its own T from a copy of `args`.
  template <class T, class... A>
  AnimState& AddBehaviour(A... args) {
    static_assert(std::is_base_of_v<AnimStateBehaviour, T>);
    behaviours.push_back([=]() -> std::unique_ptr<AnimStateBehaviour> { return std::make_unique<T>(args...); });
    return *this;
  }
};

struct AnimMachineAsset {
  std::string name;          // for log lines
  std::string defaultState;  // entered when a machine is enabled; empty: none
  std::deque<AnimState> states;  // references stay valid while states are added

  AnimState& AddState(std::string stateName, float duration, std::string next = "");
  int IndexOf(std::string_view stateName) const;  // -1 when absent
  const AnimState* Find(std::string_view stateName) const;
  // Problems that would make machines misbehave: duplicate or empty names, unknown next or default
  // states, negative durations, keys out of order. Empty when the asset is sound.
  std::vector<std::string> Validate() const;
};

class AnimMachine final : public Behaviour {
 public:
  AnimMachine() = default;
  explicit AnimMachine(std::shared_ptr<const AnimMachineAsset> asset);
  // A copy plays the same asset and starts afresh (no state, own behaviour instances).
  AnimMachine(const AnimMachine& other);

  // Problems of the asset are logged as errors here. A live machine enters the default state.
  void SetAsset(std::shared_ptr<const AnimMachineAsset> asset);
  const std::shared_ptr<const AnimMachineAsset>& asset() const { return asset_; }

  // False (and an error in the log, nothing changed) for an unknown state or a machine without asset.
  bool Play(std::string_view stateName);
  // "" before any state.
  const std::string& currentStateName() const;
  bool IsInState(std::string_view stateName) const { return currentStateName() == stateName; }
  // Seconds in the current state, and that over its duration clipped to 0..1 (1 for zero duration).
  float stateTime() const { return time_; }
  float normalizedTime() const;

  // This machine's instance of a behaviour of type T on the named state, or null.
  template <class T>
  T* FindStateBehaviour(std::string_view stateName) {
    const int i = asset_ ? asset_->IndexOf(stateName) : -1;
    if (i < 0) return nullptr;
    for (auto& b : InstancesOf(i))
      if (auto* t = dynamic_cast<T*>(b.get())) return t;
    return nullptr;
  }

 protected:
  void Created() override;
  void Enabled() override;
  void Frame() override;

 private:
  void Bind(std::shared_ptr<const AnimMachineAsset> asset);
  void Check();
  void Advance(float dt);
  void Enter(int index);
  void Announce();
  void ResolveTargets();
  void ApplyTracks();
  std::vector<std::unique_ptr<AnimStateBehaviour>>& InstancesOf(int index);
  std::string Where() const;

  std::shared_ptr<const AnimMachineAsset> asset_;
  std::vector<std::vector<std::unique_ptr<AnimStateBehaviour>>> instances_;  // per state
  std::vector<bool> instancesBuilt_;
  std::vector<bool> targetsReported_;  // per state
  bool loopReported_ = false;
  int current_ = -1;
  int announced_ = -1;  // the state last told StateEntered and not yet StateExited
  bool pendingEntry_ = false;
  bool playedWhileDisabled_ = false;
  bool uncheckedAsset_ = false;
  std::uint64_t serial_ = 0;  // grows with every state switch
  float time_ = 0.0f;
  std::vector<Ref<SceneObject>> targets_;  // per track of the current state
};

}  // namespace eng
