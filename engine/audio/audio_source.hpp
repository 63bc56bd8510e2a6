#pragma once
// A sound source on a scene object: plays one clip, once or looping, at its object's position.
//
// Timing is game time: a source started at game time t plays while the game time is below
// t + clip length and then reports not playing (time back to 0), unless it loops. Positions advance
// at the start of each frame (the audio system's BeginFrame), never in the frame the source
// started, so a routine that waits the clip's length sees the source just finished.
//
// Only an active-and-enabled source plays: disabling it or deactivating its object stops it, and
// enabling it again does not resume (unless playOnEnable is set).
#include <cstdint>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/component.hpp"

namespace eng {

class AudioSystem;

namespace detail {
// The audio system a source is registered with; copies (instantiation) start unregistered.
struct AudioLink {
  AudioLink() = default;
  AudioLink(const AudioLink&) {}
  AudioLink& operator=(const AudioLink&) { return *this; }
  AudioSystem* system = nullptr;
};
}  // namespace detail

class AudioSource : public Behaviour {
 public:
  // Plays the clip from the start each time the source becomes active and enabled.
  bool playOnEnable = false;

  AudioSource() = default;
  explicit AudioSource(AudioClipPtr clip) : clip_(std::move(clip)) {}
  // A copy has the settings, not the playback: it starts stopped at time 0.
  AudioSource(const AudioSource& other);
  ~AudioSource() override;

  const AudioClipPtr& clip() const { return clip_; }
  // A different clip stops the source and rewinds it; the new clip sounds at the next Play.
  void SetClip(AudioClipPtr clip);

  // Plays the clip from the start, or from where SetTime put a stopped source; restarts a playing
  // source from 0. Logs a warning and does nothing without a clip or while the source is not
  // active and enabled.
  void Play();
  // Stops and rewinds. Nothing happens when not playing.
  void Stop();
  bool isPlaying() const { return playing_; }

  bool loop() const { return loop_; }
  // Takes effect at once: turning it off lets the current pass finish and then stop.
  void SetLoop(bool loop) { loop_ = loop; }
  float volume() const { return volume_; }
  // Clamped to 0..1.
  void SetVolume(float volume);
  // Playback position, seconds into the clip.
  double time() const { return time_; }
  // Clamped to 0..clip length; a playing source continues from there, a stopped one starts there.
  void SetTime(double seconds);

 protected:
  void Enabled() override;
  void Disabled() override;

 private:
  friend class AudioSystem;
  AudioClipPtr clip_;
  bool loop_ = false;
  float volume_ = 1.0f;
  bool playing_ = false;
  double time_ = 0.0;
  std::uint64_t startFrame_ = 0;  // the frame Play or SetTime ran in: no advance in that frame
  detail::AudioLink link_;
};

}  // namespace eng
