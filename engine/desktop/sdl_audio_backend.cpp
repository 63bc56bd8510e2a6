#include "engine/desktop/sdl_audio_backend.hpp"

#include <string>

#include <SDL.h>

#include "engine/core/log.hpp"
#include "engine/desktop/quiet_stderr.hpp"

namespace eng {


SdlAudioBackend::SdlAudioBackend() {
  std::string why;
  {
    QuietStderr quiet;
    why = Open();
  }
  if (!why.empty()) Log::Warning("desktop: sound is off (" + why + ")");
}

std::string SdlAudioBackend::Open() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return std::string("no audio: ") + SDL_GetError();
  subsystem_ = true;
  SDL_AudioSpec want{};
  want.freq = mixer_.outputRate();
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 1024;  // ~23 ms at 44.1 kHz: short enough for a tap's sound, long enough not to starve
  want.callback = &SdlAudioBackend::Fill;
  want.userdata = this;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts our mono float stream to whatever the device wants.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    const std::string why = std::string("no audio device: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
    return why;
  }
  SDL_PauseAudioDevice(device_, 0);
  return {};
}

SdlAudioBackend::~SdlAudioBackend() {
  // Closing waits for the callback to return, so the mixer outlives every Fill.
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  if (subsystem_ && SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

void SdlAudioBackend::Fill(void* self, std::uint8_t* stream, int bytes) {
  auto* backend = static_cast<SdlAudioBackend*>(self);
  const auto frames = static_cast<std::size_t>(bytes > 0 ? bytes : 0) / sizeof(float);
  // SDL hands a buffer aligned for the format it was opened with (32-bit float).
  backend->mixer_.Mix(reinterpret_cast<float*>(stream), frames);
}

void SdlAudioBackend::Start(const Voice& voice) {
  if (device_ != 0) mixer_.Start(voice);
}

void SdlAudioBackend::Update(const Voice& voice) {
  if (device_ != 0) mixer_.Update(voice);
}

void SdlAudioBackend::Stop(std::uint64_t id) {
  if (device_ != 0) mixer_.Stop(id);
}

}  // namespace eng
