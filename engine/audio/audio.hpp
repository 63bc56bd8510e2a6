#pragma once
// Audio: clips (with a small synthesiser for sounds made in code), sources on scene objects, the
// output backend interface with its null backend, and the audio system that times the playback.
#include "engine/audio/audio_backend.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
