/*
 * Keeps a list of playing voices, each with its own read position in a clip, and sums them into
 * the device's buffer. Start and Update set a voice's clip, volume and position, Mix moves the
 * position on by a fixed step per output sample, and Stop removes the entry. All of them take the
 * same mutex, and Find is called only with it held, since its pointer goes stale once voices_
 * changes.
 */
#include "engine/desktop/audio_mixer.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

AudioMixer::AudioMixer(int outputRate) : rate_(outputRate > 0 ? outputRate : AudioClip::kSampleRate) {
  voices_.reserve(32);
}

AudioMixer::Playing* AudioMixer::Find(std::uint64_t id) {
  const auto it = std::find_if(voices_.begin(), voices_.end(), [id](const Playing& p) { return p.id == id; });
  return it != voices_.end() ? &*it : nullptr;
}

void AudioMixer::Place(Playing& p, const Voice& voice) const {
  const int clipRate = voice.clip->sampleRate();
  p.position = clipRate > 0 ? std::max(0.0, voice.time) * clipRate : 0.0;
  // The rate conversion: a 24000 Hz clip on a 48000 Hz device steps 0.5, so every clip sample
  // spans two output samples.
  p.step = clipRate > 0 ? static_cast<double>(clipRate) / rate_ : 1.0;
  p.done = false;
}

void AudioMixer::Start(const Voice& voice) {
  if (!voice.clip) return;
  std::lock_guard lock(mutex_);
  Playing* p = Find(voice.id);
  if (!p) {
    voices_.emplace_back();
    p = &voices_.back();
    p->id = voice.id;
  }
  p->clip = voice.clip;
  p->volume = std::clamp(voice.volume, 0.0f, 1.0f);
  p->loop = voice.loop;
  Place(*p, voice);
}

void AudioMixer::Update(const Voice& voice) {
  if (!voice.clip) return;
  std::lock_guard lock(mutex_);
  Playing* p = Find(voice.id);
  if (!p) return;
  p->volume = std::clamp(voice.volume, 0.0f, 1.0f);
  p->loop = voice.loop;
  if (p->clip != voice.clip) {
    p->clip = voice.clip;
    Place(*p, voice);
    return;
  }
  const int clipRate = p->clip->sampleRate();
  const double length = static_cast<double>(p->clip->samples().size());
  // A voice that has played out is not resynced; only Start or a change of clip makes it sound
  // again.
  if (clipRate <= 0 || length <= 0.0 || p->done) return;
  double drift = std::max(0.0, voice.time) * clipRate - p->position;
  // A looping voice that wrapped on one side but not yet on the other is not a seek.
  if (p->loop) {
    // Example with length 1000: the mixer is at 990 and the system has wrapped to 10, so drift is
    // -980, which folds to +20.
    drift = std::fmod(drift, length);
    if (drift > length * 0.5) drift -= length;
    if (drift < -length * 0.5) drift += length;
  }
  if (std::fabs(drift) > kResyncSeconds * clipRate) Place(*p, voice);
}

void AudioMixer::Stop(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  const auto it = std::find_if(voices_.begin(), voices_.end(), [id](const Playing& p) { return p.id == id; });
  if (it != voices_.end()) voices_.erase(it);
}

std::size_t AudioMixer::voiceCount() const {
  std::lock_guard lock(mutex_);
  return voices_.size();
}

void AudioMixer::Mix(float* out, std::size_t frames) {
  std::fill(out, out + frames, 0.0f);
  std::lock_guard lock(mutex_);
  for (Playing& p : voices_) {
    const std::vector<float>& s = p.clip->samples();
    const std::size_t n = s.size();
    if (n == 0 || p.done) continue;
    const double length = static_cast<double>(n);
    for (std::size_t i = 0; i < frames; ++i) {
      if (p.position >= length) {
        if (!p.loop) {
          p.done = true;
          break;
        }
        // fmod keeps the fraction past the end (100.5 in a clip of 100 becomes 0.5) and copes with
        // a step longer than the clip.
        p.position = std::fmod(p.position, length);
      }
      const auto k = static_cast<std::size_t>(p.position);
      const double frac = p.position - static_cast<double>(k);
      // The sample after the last is the first again for a loop, silence otherwise.
      const float next = k + 1 < n ? s[k + 1] : (p.loop ? s[0] : 0.0f);
      const float v = frac > 0.0 ? static_cast<float>(s[k] + (next - s[k]) * frac) : s[k];
      out[i] += v * p.volume;
      p.position += p.step;
    }
  }
  // Clamped only after the whole sum, so a loud voice can still be cancelled by a later one of
  // opposite sign.
  for (std::size_t i = 0; i < frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace eng
