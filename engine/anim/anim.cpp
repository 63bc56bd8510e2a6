/*
 * Plays timed states on scene objects, moving their properties along keyed tracks. A switch made
 * through Enter only records the new state; the next pass of Advance has Announce tell the
 * behaviours and look up the track targets, then adds the time and writes the sampled values.
 * Callbacks may switch states or replace the asset while this runs, so Advance and Announce
 * compare serial_ and asset_ with copies taken beforehand. State indices mean something only for
 * the asset in asset_, which is why Bind resets them together with the per-state lists.
 */
#include "engine/anim/anim.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/world.hpp"
#include "engine/ui/rect.hpp"

namespace eng {
namespace {
// State times are sums of float deltas; a duration counts as reached within this much.
constexpr float kTimeSlack = 1e-5f;
// State switches allowed in one advance; more means zero-duration states chained in a circle.
constexpr int kMaxSwitchesPerAdvance = 256;
}  // namespace

// ---- asset ---------------------------------------------------------------------------------

glm::vec3 AnimTrack::Sample(float t) const {
  if (keys.empty()) return glm::vec3(0.0f);
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  for (std::size_t i = 1; i < keys.size(); ++i) {
    // The first key not before t ends the segment. With keys 1 at 0 s and 3 at 0.5 s, t = 0.125
    // gives 1 + 2 * 0.25 = 1.5. Two inner keys at the same time make a jump: the first holds at
    // that very moment, the second just after it.
    if (t > keys[i].time) continue;
    const AnimKey& a = keys[i - 1];
    const AnimKey& b = keys[i];
    const float span = b.time - a.time;
    return span > 0.0f ? a.value + (b.value - a.value) * ((t - a.time) / span) : b.value;
  }
  return keys.back().value;
}

AnimState& AnimState::AddTrack(AnimProperty property, std::vector<AnimKey> keyList, std::string targetPath) {
  tracks.push_back(AnimTrack{property, std::move(targetPath), std::move(keyList)});
  return *this;
}

AnimState& AnimMachineAsset::AddState(std::string stateName, float duration, std::string nextState) {
  AnimState& s = states.emplace_back();
  s.name = std::move(stateName);
  s.duration = duration;
  s.next = std::move(nextState);
  return s;
}

// The first match wins when names repeat; Validate relies on this to find duplicates.
int AnimMachineAsset::IndexOf(std::string_view stateName) const {
  for (std::size_t i = 0; i < states.size(); ++i)
    if (states[i].name == stateName) return static_cast<int>(i);
  return -1;
}

const AnimState* AnimMachineAsset::Find(std::string_view stateName) const {
  const int i = IndexOf(stateName);
  return i < 0 ? nullptr : &states[static_cast<std::size_t>(i)];
}

std::vector<std::string> AnimMachineAsset::Validate() const {
  std::vector<std::string> problems;
  if (!defaultState.empty() && IndexOf(defaultState) < 0)
    problems.push_back("default state " + defaultState + " does not exist");
  for (std::size_t i = 0; i < states.size(); ++i) {
    const AnimState& s = states[i];
    if (s.name.empty()) problems.push_back("state " + std::to_string(i) + " has no name");
    // With the same name at 0 and 2, the search for state 2 returns 0, so the later copy is the
    // one reported.
    if (IndexOf(s.name) != static_cast<int>(i)) problems.push_back("state " + s.name + " is defined twice");
    if (!s.next.empty() && IndexOf(s.next) < 0)
      problems.push_back("state " + s.name + " goes on to " + s.next + ", which does not exist");
    // Written as a negated comparison so that NaN is reported too.
    if (!(s.duration >= 0.0f)) problems.push_back("state " + s.name + " has a negative duration");
    for (const AnimTrack& t : s.tracks)
      if (!std::is_sorted(t.keys.begin(), t.keys.end(),
                          [](const AnimKey& a, const AnimKey& b) { return a.time < b.time; }))
        problems.push_back("state " + s.name + " has a track whose keys are not in time order");
    // Zero-duration states that lead back to themselves would switch forever within one frame.
    std::size_t steps = 0;
    // Follows the next names from state i while durations are zero. A walk longer than the number
    // of states must have visited one twice: for A to B to A, the third step exceeds 2. An unknown
    // next gives -1 and ends the walk.
    for (int j = static_cast<int>(i); j >= 0 && states[static_cast<std::size_t>(j)].duration <= 0.0f &&
                                      !states[static_cast<std::size_t>(j)].next.empty();
         j = IndexOf(states[static_cast<std::size_t>(j)].next)) {
      if (++steps > states.size()) {
        problems.push_back("state " + s.name + " is in a circle of states without duration");
        break;
      }
    }
  }
  return problems;
}

// ---- machine -------------------------------------------------------------------------------

AnimMachine::AnimMachine(std::shared_ptr<const AnimMachineAsset> asset) { SetAsset(std::move(asset)); }

// The asset was checked when the original got it.
AnimMachine::AnimMachine(const AnimMachine& other) : Behaviour(other) { Bind(other.asset_); }

std::string AnimMachine::Where() const {
  return (object() ? object()->name() : std::string("(no object)")) +
         (asset_ && !asset_->name.empty() ? " (" + asset_->name + ")" : std::string());
}

// Bind runs first because it clears uncheckedAsset_, which may be raised below. A machine that is
// not live yet gets its default state from Enabled instead.
void AnimMachine::SetAsset(std::shared_ptr<const AnimMachineAsset> asset) {
  Bind(std::move(asset));
  if (!asset_) return;
  // A machine made before it is attached is checked when it is created, so the log can name it.
  if (object()) Check();
  else uncheckedAsset_ = true;
  if (isActiveAndEnabled()) {
    const int d = asset_->IndexOf(asset_->defaultState);
    if (d >= 0) Enter(d);
  }
}

void AnimMachine::Check() {
  uncheckedAsset_ = false;
  for (const std::string& p : asset_->Validate()) Log::Error("animation machine on " + Where() + ": " + p);
}

void AnimMachine::Created() {
  if (asset_ && uncheckedAsset_) Check();
}

// Drops the behaviour instances without telling them StateExited. serial_ keeps its value: set
// back, it could match a copy held by an Advance still running.
void AnimMachine::Bind(std::shared_ptr<const AnimMachineAsset> asset) {
  asset_ = std::move(asset);
  instances_.clear();
  instancesBuilt_.clear();
  targetsReported_.clear();
  loopReported_ = false;
  targets_.clear();
  current_ = announced_ = -1;
  pendingEntry_ = playedWhileDisabled_ = uncheckedAsset_ = false;
  time_ = 0.0f;
  if (!asset_) return;
  instances_.resize(asset_->states.size());
  instancesBuilt_.assign(asset_->states.size(), false);
  targetsReported_.assign(asset_->states.size(), false);
}

// The reference points into the asset, so it is good only while that asset is alive.
const std::string& AnimMachine::currentStateName() const {
  static const std::string none;
  return current_ >= 0 ? asset_->states[static_cast<std::size_t>(current_)].name : none;
}

float AnimMachine::normalizedTime() const {
  if (current_ < 0) return 0.0f;
  const float d = asset_->states[static_cast<std::size_t>(current_)].duration;
  return d > 0.0f ? std::clamp(time_ / d, 0.0f, 1.0f) : 1.0f;
}

bool AnimMachine::Play(std::string_view stateName) {
  if (!asset_) {
    Log::Error("animation machine on " + Where() + " has no asset; cannot play " + std::string(stateName));
    return false;
  }
  const int i = asset_->IndexOf(stateName);
  if (i < 0) {
    Log::Error("animation state " + std::string(stateName) + " not found on " + Where());
    return false;
  }
  // Playing the current state again restarts it, and its behaviours are told both exit and entry
  // at the next advance.
  Enter(i);
  if (!isActiveAndEnabled()) playedWhileDisabled_ = true;
  return true;
}

// announced_ stays as it was, so the exit goes to the state that was really entered: with A
// announced, playing B and then C before an advance exits A and enters C.
void AnimMachine::Enter(int index) {
  current_ = index;
  time_ = 0.0f;
  pendingEntry_ = true;
  ++serial_;
}

std::vector<std::unique_ptr<AnimStateBehaviour>>& AnimMachine::InstancesOf(int index) {
  const auto i = static_cast<std::size_t>(index);
  // Instances are made on first use and kept across entries, so their fields survive. The flag is
  // needed because an empty list may also mean a state without behaviours.
  if (!instancesBuilt_[i]) {
    instancesBuilt_[i] = true;
    for (const auto& make : asset_->states[i].behaviours)
      if (make)
        if (auto b = make()) instances_[i].push_back(std::move(b));
  }
  return instances_[i];
}

void AnimMachine::Announce() {
  // The asset is held for the whole call: a callback may replace it.
  const std::shared_ptr<const AnimMachineAsset> keep = asset_;
  const std::uint64_t serial = serial_;
  if (announced_ >= 0) {
    const int old = announced_;
    // Cleared before the callbacks so that the early return below cannot lead to a second exit for
    // the same state.
    announced_ = -1;
    for (auto& b : InstancesOf(old)) b->StateExited(*this);
    if (serial != serial_ || asset_ != keep) return;
  }
  announced_ = current_;
  // Targets are looked up before StateEntered, so an object created by that callback is not found
  // for this entry.
  ResolveTargets();
  for (auto& b : InstancesOf(current_)) b->StateEntered(*this);
}

void AnimMachine::ResolveTargets() {
  targets_.clear();
  if (current_ < 0 || !object()) return;
  // Broken targets are reported once per state, not at every entry.
  const bool report = !targetsReported_[static_cast<std::size_t>(current_)];
  targetsReported_[static_cast<std::size_t>(current_)] = true;
  for (const AnimTrack& t : asset_->states[static_cast<std::size_t>(current_)].tracks) {
    SceneObject* target = t.path.empty() ? object() : object()->Find(t.path);
    const char* problem = nullptr;
    if (!target)
      problem = "not found";
    else if (t.property == AnimProperty::Opacity && !target->GetComponent<CanvasGroup>())
      problem = "has no canvas group";
    else if (t.property == AnimProperty::AnchoredPosition && !target->GetComponent<UiRect>())
      problem = "has no UI rectangle";
    if (problem) {
      if (report)
        Log::Error("animation track target " + (t.path.empty() ? std::string("(self)") : t.path) + " " + problem +
                   " under " + Where());
      // A null entry is still stored, which keeps targets_ in step with the state's tracks by
      // index.
      target = nullptr;
    }
    targets_.emplace_back(target);
  }
}

void AnimMachine::ApplyTracks() {
  if (current_ < 0) return;
  const auto& tracks = asset_->states[static_cast<std::size_t>(current_)].tracks;
  for (std::size_t i = 0; i < tracks.size() && i < targets_.size(); ++i) {
    SceneObject* o = targets_[i].get();
    // Sampling a track without keys would give zero and, for example, shrink the object to
    // nothing.
    if (!o || tracks[i].keys.empty()) continue;
    const glm::vec3 v = tracks[i].Sample(time_);
    switch (tracks[i].property) {
      case AnimProperty::Scale: o->SetLocalScale(v); break;
      case AnimProperty::LocalPosition: o->SetLocalPosition(v); break;
      case AnimProperty::Opacity:
        if (auto* g = o->GetComponent<CanvasGroup>()) g->alpha = v.x;
        break;
      case AnimProperty::AnchoredPosition:
        if (auto* r = o->GetComponent<UiRect>()) r->anchoredPosition = glm::vec2(v);
        break;
    }
  }
}

void AnimMachine::Enabled() {
  // The flag counts for one enabling only; the next one enters the default state again.
  if (playedWhileDisabled_) {
    playedWhileDisabled_ = false;
    return;
  }
  if (!asset_) return;
  const int d = asset_->IndexOf(asset_->defaultState);
  if (d >= 0) Enter(d);
}

void AnimMachine::Frame() { Advance(World::Current().deltaTime()); }

void AnimMachine::Advance(float dt) {
  if (!asset_ || current_ < 0) return;
  const std::shared_ptr<const AnimMachineAsset> keep = asset_;
  float remaining = dt;
  for (int n = 0; n < kMaxSwitchesPerAdvance; ++n) {
    if (pendingEntry_) {
      // Lowered before Announce, since a callback that plays a state raises it again.
      pendingEntry_ = false;
      const std::uint64_t serial = serial_;
      Announce();
      if (!isActiveAndEnabled() || asset_ != keep || current_ < 0) return;
      // The delta has not been used yet, so the newly played state receives all of it.
      if (serial != serial_) continue;  // a callback played another state
    }
    const AnimState& s = asset_->states[static_cast<std::size_t>(current_)];
    time_ += remaining;
    remaining = 0.0f;
    const int next = s.next.empty() ? -1 : asset_->IndexOf(s.next);
    // The slack keeps a sum of deltas that lands just short of the duration from switching a frame
    // late. At 0.49 s of 0.5 s, a delta of 0.03 leaves 0.02 for the next state; within the slack
    // the leftover is clipped to 0.
    if (next >= 0 && time_ + kTimeSlack >= s.duration) {
      remaining = std::max(0.0f, time_ - s.duration);
      time_ = s.duration;
      ApplyTracks();
      Enter(next);
      continue;
    }
    // fmod also handles a delta longer than several rounds: 2.5 s in a 1 s loop becomes 0.5 s.
    if (s.loop && s.duration > 0.0f && time_ >= s.duration) time_ = std::fmod(time_, s.duration);
    ApplyTracks();
    return;
  }
  // Callbacks that keep playing states reach this limit too. The error is logged once per bound
  // asset.
  if (!loopReported_)
    Log::Error("animation machine on " + Where() + " switched states " + std::to_string(kMaxSwitchesPerAdvance) +
               " times in one frame; stopped in " + currentStateName());
  loopReported_ = true;
}

}  // namespace eng
