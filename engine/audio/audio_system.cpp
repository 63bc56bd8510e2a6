/*
 * Keeps the list of enabled sources and moves their playback forward in BeginFrame. A playing
 * source gains the frame's delta, is ended or wrapped at its clip's end, and if still playing is
 * sent to the backend as a fresh Voice. The playback state lives in the sources themselves. Source
 * and system point at each other, so Add and Remove keep the list and the link in step.
 */
#include "engine/audio/audio_system.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.hpp"

namespace eng {
namespace {
// Game time is a sum of float deltas; a clip's end allows for its rounding (as routines do).
constexpr double kTimeSlack = 1e-6;
}  // namespace

AudioSystem::AudioSystem(World& world) : world_(world), backend_(std::make_unique<NullAudioBackend>()) {
  sources_.reserve(32);
}

AudioSystem::~AudioSystem() {
  // A source may outlive the system; clearing its link keeps its destructor from calling Remove on
  // a dead one.
  for (AudioSource* s : sources_) {
    s->link_.system = nullptr;
    s->playing_ = false;
  }
}

AudioBackend* AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
  backend_ = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
  for (const AudioSource* s : sources_)
    if (s->playing_) backend_->Start(VoiceOf(*s));
  return backend_.get();
}

std::size_t AudioSystem::playingCount() const {
  return static_cast<std::size_t>(
      std::count_if(sources_.begin(), sources_.end(), [](const AudioSource* s) { return s->playing_; }));
}

void AudioSystem::Add(AudioSource* source) {
  if (source->link_.system == this) return;
  source->link_.system = this;
  sources_.push_back(source);
}

void AudioSystem::Remove(AudioSource* source) {
  if (source->playing_) End(*source);
  const auto it = std::find(sources_.begin(), sources_.end(), source);
  if (it != sources_.end()) sources_.erase(it);
  source->link_.system = nullptr;
}

Voice AudioSystem::VoiceOf(const AudioSource& source) const {
  Voice v;
  v.id = source.id();
  v.clip = source.clip_;
  v.time = source.time_;
  v.loop = source.loop_;
  v.volume = source.volume_;
  if (source.object()) v.position = source.object()->position();
  return v;
}

void AudioSystem::End(AudioSource& source) {
  source.playing_ = false;
  source.time_ = 0.0;
  backend_->Stop(source.id());
}

void AudioSystem::BeginFrame(World& world) {
  const std::uint64_t frame = world.frameCount();
  const double dt = world.deltaTime();
  // Ending a source does not change the list; index loop all the same, backends call no hooks.
  for (std::size_t i = 0; i < sources_.size(); ++i) {
    AudioSource& s = *sources_[i];
    if (!s.playing_) continue;
    if (s.startFrame_ < frame) {
      const double length = s.clip_ ? s.clip_->length() : 0.0;
      s.time_ += dt;
      if (s.time_ + kTimeSlack >= length) {
        // A zero length ends even a looping source, which also keeps the division below from
        // dividing by zero.
        if (!s.loop_ || length <= 0.0) {
          End(s);
          continue;
        }
        // Removes whole passes: 1.2 s into a 0.5 s clip becomes 0.2. The slack can count a pass
        // just before it is complete, leaving a tiny negative time that is then set to 0.
        s.time_ -= length * std::floor((s.time_ + kTimeSlack) / length);
        if (s.time_ < 0.0) s.time_ = 0.0;
      }
    }
    backend_->Update(VoiceOf(s));
  }
}

}  // namespace eng
