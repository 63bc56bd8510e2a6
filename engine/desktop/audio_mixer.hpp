#pragma once
// The voices being heard, mixed to mono float samples for an output device.
//
// Threads: the main thread hands voices over (Start, Update, Stop); the device's own thread calls
// Mix. Every method locks, and Mix allocates nothing. Clips are shared, immutable, so a voice keeps
// its clip alive while the mixer plays it even if the source has let go.
//
// The audio system owns the timing. The mixer plays each voice on from where it was started, at
// the output rate, and follows the system's position only when the two drift apart by more than
// kResyncSeconds (a seek), so ordinary frame jitter never makes a click.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/audio/audio_backend.hpp"

namespace eng {

class AudioMixer {
 public:
  static constexpr double kResyncSeconds = 0.25;

  // `outputRate`: samples per second of the device.
  explicit AudioMixer(int outputRate = AudioClip::kSampleRate);

  void Start(const Voice& voice);
  void Update(const Voice& voice);
  void Stop(std::uint64_t id);

  // Writes `frames` mono samples: the sum of the voices times their volumes, clamped to -1..1, and
  // advances them. A voice that reaches its clip's end without looping falls silent there (the
  // system stops it at its own time).
  void Mix(float* out, std::size_t frames);

  // Voices started and not stopped (those played out included).
  std::size_t voiceCount() const;
  int outputRate() const { return rate_; }

 private:
  struct Playing {
    std::uint64_t id = 0;
    AudioClipPtr clip;
    double position = 0.0;  // in the clip's samples
    double step = 1.0;      // clip samples per output sample
    float volume = 1.0f;
    bool loop = false;
    bool done = false;  // played out, waiting for Stop
  };
  Playing* Find(std::uint64_t id);
  void Place(Playing& p, const Voice& voice) const;

  mutable std::mutex mutex_;
  std::vector<Playing> voices_;
  int rate_;
};

}  // namespace eng
