#pragma once
// The sound output behind the audio system, and the null backend for headless runs and tests.
//
// The audio system owns the timing: a voice's position advances by the frame deltas of game time,
// and the system stops a voice when its clip has played out. The backend only makes it heard: it is
// told when a voice starts (from a position, also to restart or seek a playing voice), every frame
// while it plays (position, volume, loop flag, world position), and when it stops. All calls come
// from the main thread; a backend that mixes on its own thread copies what it needs.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/audio/audio_clip.hpp"

namespace eng {

struct Voice {
  std::uint64_t id = 0;  // the source's Object::id(), stable while the source lives
  AudioClipPtr clip;     // never null; its samples are what to play (a silent clip has none)
  double time = 0.0;     // playback position, seconds into the clip
  bool loop = false;
  float volume = 1.0f;           // 0..1
  glm::vec3 position{0.0f};      // the source's world position
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // Start playing voice.clip from voice.time; for a voice already playing, restart it there.
  virtual void Start(const Voice& voice) = 0;
  // Once a frame for every playing voice, after the system advanced it.
  virtual void Update(const Voice& voice) = 0;
  // The voice ended, was stopped, or its source went away. Unknown ids are ignored.
  virtual void Stop(std::uint64_t id) = 0;
};

// Plays nothing; keeps the voices it was told about and a journal of starts and stops.
class NullAudioBackend final : public AudioBackend {
 public:
  enum class EventKind { Start, Stop };
  struct Event {
    EventKind kind;
    std::uint64_t id;
    std::string clip;  // the clip's name
    double time;       // the voice's position at the event
    bool operator==(const Event&) const = default;
  };

  void Start(const Voice& voice) override;
  void Update(const Voice& voice) override;
  void Stop(std::uint64_t id) override;

  // The voice as last told, or nullptr when it is not playing.
  const Voice* Find(std::uint64_t id) const;
  std::size_t playingCount() const { return voices_.size(); }
  const std::vector<Event>& events() const { return events_; }
  void ClearEvents() { events_.clear(); }

 private:
  std::vector<Voice> voices_;
  std::vector<Event> events_;
};

}  // namespace eng
