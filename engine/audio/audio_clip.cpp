/*
 * Builds immutable clips, either from samples handed in or from samples computed here. The
 * synthesising functions check their arguments first, logging and returning null on a bad one,
 * then fill a buffer and pass it to FromSamples, which clamps the values and derives the length.
 * Tone and Sweep share one oscillator, Noise has its own generator, and Sequence joins the buffers
 * of finished clips. Silent does not go through FromSamples, so its clip has a length but no
 * samples.
 */
#include "engine/audio/audio_clip.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"

namespace eng {
namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr float kMaxSeconds = 600.0f;  // longer sounds belong in files, not in memory made by code
constexpr double kFadeSeconds = 0.005;

bool CheckLength(const std::string& name, float seconds) {
  if (std::isfinite(seconds) && seconds > 0.0f && seconds <= kMaxSeconds) return true;
  Log::Error("AudioClip " + name + ": length must be above 0 s and at most 600 s");
  return false;
}

bool CheckVolume(const std::string& name, float volume) {
  if (std::isfinite(volume)) return true;
  Log::Error("AudioClip " + name + ": volume is not a number");
  return false;
}

bool CheckFrequency(const std::string& name, float hz) {
  // The upper limit is half the sample rate, 22050 Hz, above which a sampled sine folds back to a
  // lower pitch.
  if (std::isfinite(hz) && hz > 0.0f && hz < AudioClip::kSampleRate / 2.0f) return true;
  Log::Error("AudioClip " + name + ": frequency must be above 0 Hz and below " +
             std::to_string(AudioClip::kSampleRate / 2) + " Hz");
  return false;
}

std::size_t SampleCount(float seconds) {
  // At least one sample, because FromSamples rejects an empty buffer: 0.00001 s times 44100 rounds
  // to 0 and becomes 1.
  return std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(seconds * AudioClip::kSampleRate)));
}

// Linear fade in and out over a few milliseconds so a tone does not start or end with a click.
float Edge(std::size_t i, std::size_t n) {
  // 220.5 samples at 44100 Hz, cut to half the clip when it is short so the two ramps meet in the
  // middle.
  const double fade = std::min(kFadeSeconds * AudioClip::kSampleRate, n / 2.0);
  if (fade < 1.0) return 1.0f;
  const double fromEnd = static_cast<double>(n - 1 - i);
  return static_cast<float>(std::min({1.0, static_cast<double>(i) / fade, fromEnd / fade}));
}

// Glides from fromHz to toHz over the clip; a tone is a glide to the same pitch.
std::vector<float> Glide(std::size_t n, float fromHz, float toHz, float volume) {
  std::vector<float> out(n);
  // The phase is summed sample by sample, so a changing pitch bends the wave without a jump.
  double phase = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double f = fromHz + (toHz - fromHz) * (static_cast<double>(i) / static_cast<double>(n));
    out[i] = static_cast<float>(std::sin(phase)) * volume * Edge(i, n);
    phase += kTwoPi * f / AudioClip::kSampleRate;
    // The frequency is below half the sample rate, so one step adds less than pi and a single
    // subtraction is enough.
    if (phase > kTwoPi) phase -= kTwoPi;
  }
  return out;
}

}  // namespace

AudioClipPtr AudioClip::Silent(std::string name, float seconds) {
  if (!CheckLength(name, seconds)) return nullptr;
  // The constructor is private, which std::make_shared cannot reach.
  auto clip = std::shared_ptr<AudioClip>(new AudioClip());
  clip->name_ = std::move(name);
  clip->length_ = seconds;
  return clip;
}

AudioClipPtr AudioClip::FromSamples(std::string name, std::vector<float> samples, int sampleRate) {
  if (samples.empty() || sampleRate <= 0) {
    Log::Error("AudioClip " + name + ": needs samples and a sample rate above 0");
    return nullptr;
  }
  // std::clamp would let NaN through unchanged, so non-finite samples are turned into silence
  // instead.
  for (float& s : samples) s = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
  auto clip = std::shared_ptr<AudioClip>(new AudioClip());
  clip->name_ = std::move(name);
  clip->sampleRate_ = sampleRate;
  clip->length_ = static_cast<float>(static_cast<double>(samples.size()) / sampleRate);
  clip->samples_ = std::move(samples);
  return clip;
}

AudioClipPtr AudioClip::Tone(std::string name, float seconds, float frequencyHz, float volume) {
  if (!CheckLength(name, seconds) || !CheckFrequency(name, frequencyHz) || !CheckVolume(name, volume)) return nullptr;
  return FromSamples(std::move(name), Glide(SampleCount(seconds), frequencyHz, frequencyHz, std::clamp(volume, 0.0f, 1.0f)));
}

AudioClipPtr AudioClip::Sweep(std::string name, float seconds, float fromHz, float toHz, float volume) {
  if (!CheckLength(name, seconds) || !CheckFrequency(name, fromHz) || !CheckFrequency(name, toHz) ||
      !CheckVolume(name, volume))
    return nullptr;
  return FromSamples(std::move(name), Glide(SampleCount(seconds), fromHz, toHz, std::clamp(volume, 0.0f, 1.0f)));
}

AudioClipPtr AudioClip::Noise(std::string name, float seconds, float volume, std::uint32_t seed) {
  if (!CheckLength(name, seconds) || !CheckVolume(name, volume)) return nullptr;
  volume = std::clamp(volume, 0.0f, 1.0f);
  const std::size_t n = SampleCount(seconds);
  std::vector<float> out(n);
  // A 32-bit xorshift: the same seed gives the same burst on every platform.
  std::uint32_t x = seed ? seed : 0x9E3779B9u;
  // Zero would stay zero through these shifts, hence the replacement for a zero seed above.
  for (std::size_t i = 0; i < n; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    const float white = static_cast<float>(x) / 4294967295.0f * 2.0f - 1.0f;
    const float left = 1.0f - static_cast<float>(i) / static_cast<float>(n);
    // The squared factor brings the burst down to a quarter halfway through; doubling the capped
    // edge shortens the fade-in to about 110 samples.
    out[i] = white * volume * left * left * std::min(1.0f, Edge(i, n) * 2.0f);
  }
  return FromSamples(std::move(name), std::move(out));
}

AudioClipPtr AudioClip::Sequence(std::string name, const std::vector<AudioClipPtr>& parts) {
  if (parts.empty()) {
    Log::Error("AudioClip " + name + ": a sequence needs parts");
    return nullptr;
  }
  std::vector<float> out;
  // A null first part gives rate 0 here and is then refused by the null test in the loop.
  const int rate = parts.front() ? parts.front()->sampleRate() : 0;
  for (const AudioClipPtr& p : parts) {
    if (!p || !p->hasSamples() || p->sampleRate() != rate) {
      Log::Error("AudioClip " + name + ": every part of a sequence needs samples at the same sample rate");
      return nullptr;
    }
    out.insert(out.end(), p->samples().begin(), p->samples().end());
  }
  return FromSamples(std::move(name), std::move(out), rate);
}

}  // namespace eng
