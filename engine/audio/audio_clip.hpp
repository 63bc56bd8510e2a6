#pragma once
// Sound clips: a name, a length and, optionally, mono PCM samples.
//
// Clips are immutable and shared (AudioClipPtr) by every source that plays them. The synthesiser
// helpers make short sounds in code so content needs no sound files; they are deterministic (the
// noise has its own seeded generator). Bad arguments are logged as errors and give nullptr, which
// sources and callers treat as "no clip".
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class AudioClip;
using AudioClipPtr = std::shared_ptr<const AudioClip>;

class AudioClip {
 public:
  static constexpr int kSampleRate = 44100;  // samples per second of the synthesised clips

  // A clip of a length without samples: plays silently, with the timing of a real clip.
  static AudioClipPtr Silent(std::string name, float seconds);
  // Mono samples in -1..1 (values outside are clamped) at `sampleRate` samples per second.
  static AudioClipPtr FromSamples(std::string name, std::vector<float> samples, int sampleRate = kSampleRate);
  // A sine tone; `volume` is the peak amplitude, 0..1. Starts and ends with a 5 ms fade against clicks.
  static AudioClipPtr Tone(std::string name, float seconds, float frequencyHz, float volume = 0.5f);
  // A sine whose pitch glides linearly from `fromHz` to `toHz` (a launch whoosh, a rising chime).
  static AudioClipPtr Sweep(std::string name, float seconds, float fromHz, float toHz, float volume = 0.5f);
  // A burst of white noise that fades to silence over its length (a crash).
  static AudioClipPtr Noise(std::string name, float seconds, float volume = 0.5f, std::uint32_t seed = 1);
  // The parts one after another at the first part's sample rate (all must share it; silent parts
  // are not allowed). Its length is the sum of theirs.
  static AudioClipPtr Sequence(std::string name, const std::vector<AudioClipPtr>& parts);

  const std::string& name() const { return name_; }
  // Seconds.
  float length() const { return length_; }
  bool hasSamples() const { return !samples_.empty(); }
  // 0 for a silent clip.
  int sampleRate() const { return sampleRate_; }
  const std::vector<float>& samples() const { return samples_; }

 private:
  AudioClip() = default;
  std::string name_;
  float length_ = 0.0f;
  int sampleRate_ = 0;
  std::vector<float> samples_;
};

}  // namespace eng
