/*
 * Keeps one record per playing voice, found by id, plus a journal of starts and stops; Update
 * refreshes a known voice without journalling it.
 */
#include "engine/audio/audio_backend.hpp"

#include <algorithm>

namespace eng {

void NullAudioBackend::Start(const Voice& voice) {
  events_.push_back({EventKind::Start, voice.id, voice.clip ? voice.clip->name() : std::string(), voice.time});
  const auto it = std::find_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == voice.id; });
  // A restart replaces the record in place, so an id is never listed twice.
  if (it != voices_.end())
    *it = voice;
  else
    voices_.push_back(voice);
}

void NullAudioBackend::Update(const Voice& voice) {
  const auto it = std::find_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == voice.id; });
  if (it != voices_.end()) *it = voice;
}

void NullAudioBackend::Stop(std::uint64_t id) {
  const auto it = std::find_if(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; });
  if (it == voices_.end()) return;
  // Journalled before the erase, since the name and time are read from the stored voice.
  events_.push_back({EventKind::Stop, id, it->clip ? it->clip->name() : std::string(), it->time});
  voices_.erase(it);
}

const Voice* NullAudioBackend::Find(std::uint64_t id) const {
  const auto it = std::find_if(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; });
  return it != voices_.end() ? &*it : nullptr;
}

}  // namespace eng
