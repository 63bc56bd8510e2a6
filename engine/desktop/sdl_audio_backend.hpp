#pragma once
// The desktop's sound output: the default SDL audio device, fed mono float samples by an
// AudioMixer on SDL's audio thread.
//
// Without a usable device (no sound server, a CI machine) it logs one warning and plays nothing;
// the audio system keeps every source's timing either way.
#include <cstdint>
#include <string>

#include "engine/audio/audio_backend.hpp"
#include "engine/desktop/audio_mixer.hpp"

namespace eng {

class SdlAudioBackend final : public AudioBackend {
 public:
  // Opens the default output device (SDL_AUDIODRIVER chooses the driver, "dummy" in tests).
  SdlAudioBackend();
  ~SdlAudioBackend() override;
  SdlAudioBackend(const SdlAudioBackend&) = delete;
  SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

  // Whether a device was opened: false means the backend is silent.
  bool hasDevice() const { return device_ != 0; }
  const AudioMixer& mixer() const { return mixer_; }

  void Start(const Voice& voice) override;
  void Update(const Voice& voice) override;
  void Stop(std::uint64_t id) override;

 private:
  // Starts SDL's audio and opens the default device; the reason when there is none.
  std::string Open();
  // SDL's audio thread.
  static void Fill(void* self, std::uint8_t* stream, int bytes);

  AudioMixer mixer_;
  std::uint32_t device_ = 0;  // SDL_AudioDeviceID
  bool subsystem_ = false;    // we hold a reference on SDL's audio subsystem
};

}  // namespace eng
