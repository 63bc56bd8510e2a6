/*
 * Turns calls on a source into playback state and forwards the audible changes to the audio
 * system's backend. Enabling registers the source with the system, which sets the link Play needs;
 * disabling or destroying it removes it again. While linked, a playing source is ended through the
 * system's End, which resets the state and stops the voice.
 */
#include "engine/audio/audio_source.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.hpp"
#include "engine/core/log.hpp"
#include "engine/core/world.hpp"

namespace eng {

AudioSource::AudioSource(const AudioSource& other)
    : Behaviour(other), playOnEnable(other.playOnEnable), clip_(other.clip_), loop_(other.loop_),
      volume_(other.volume_) {}

AudioSource::~AudioSource() {
  if (link_.system) link_.system->Remove(this);
}

void AudioSource::SetClip(AudioClipPtr clip) {
  // Setting the same clip again does not interrupt a playing source.
  if (clip == clip_) return;
  if (playing_ && link_.system) link_.system->End(*this);
  playing_ = false;
  time_ = 0.0;
  clip_ = std::move(clip);
}

void AudioSource::Play() {
  if (!clip_) {
    Log::Warning("AudioSource on " + name() + ": no clip to play");
    return;
  }
  if (!link_.system || !isActiveAndEnabled()) {
    Log::Warning("AudioSource on " + name() + ": cannot play while inactive or disabled");
    return;
  }
  if (playing_) time_ = 0.0;  // a stopped source starts where SetTime put it (0 unless moved)
  playing_ = true;
  startFrame_ = link_.system->world_.frameCount();
  link_.system->backend().Start(link_.system->VoiceOf(*this));
}

void AudioSource::Stop() {
  if (!playing_) return;
  if (link_.system) {
    link_.system->End(*this);
  } else {
    playing_ = false;
    time_ = 0.0;
  }
}

void AudioSource::SetVolume(float volume) {
  if (std::isfinite(volume)) volume_ = std::clamp(volume, 0.0f, 1.0f);
}

void AudioSource::SetTime(double seconds) {
  const double length = clip_ ? clip_->length() : 0.0;
  // NaN or infinity rewinds to 0, whereas SetVolume keeps the old value for such input.
  time_ = std::isfinite(seconds) ? std::clamp(seconds, 0.0, length) : 0.0;
  if (playing_ && link_.system) {
    startFrame_ = link_.system->world_.frameCount();
    link_.system->backend().Start(link_.system->VoiceOf(*this));
  }
}

void AudioSource::Enabled() {
  // Registration must come first: Play refuses a source without a system link.
  World::Current().GetSystem<AudioSystem>().Add(this);
  if (playOnEnable) Play();
}

void AudioSource::Disabled() {
  if (link_.system) link_.system->Remove(this);
}

}  // namespace eng
