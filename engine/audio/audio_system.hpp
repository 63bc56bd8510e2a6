#pragma once
// The audio system: advances every playing source by the frame's delta at the start of the frame
// (BeginFrame), ends the ones whose clip played out, and hands the voices to the backend.
//
// Sources register themselves while active and enabled. The system is made on first use
// (World::GetSystem<AudioSystem>()) with a NullAudioBackend; the desktop runner installs its SDL
// backend with SetBackend.
#include <memory>
#include <vector>

#include "engine/audio/audio_backend.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/world.hpp"

namespace eng {

class AudioSystem final : public System {
 public:
  explicit AudioSystem(World& world);
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  AudioBackend& backend() { return *backend_; }
  // Takes the backend (null: a NullAudioBackend); voices playing now are started on the new one.
  AudioBackend* SetBackend(std::unique_ptr<AudioBackend> backend);

  // Active-and-enabled sources, in the order they were enabled.
  const std::vector<AudioSource*>& sources() const { return sources_; }
  std::size_t playingCount() const;

  void BeginFrame(World& world) override;

 private:
  friend class AudioSource;
  void Add(AudioSource* source);
  void Remove(AudioSource* source);
  Voice VoiceOf(const AudioSource& source) const;
  // Stops a playing source and tells the backend.
  void End(AudioSource& source);

  World& world_;
  std::unique_ptr<AudioBackend> backend_;
  std::vector<AudioSource*> sources_;
};

}  // namespace eng
