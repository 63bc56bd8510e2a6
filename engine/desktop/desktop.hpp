#pragma once
// The desktop platform: a window with OpenGL drawing, mouse/touch/keyboard input and SDL sound.
// Linked by the game's executable only; the game's code never sees it.
//
//   eng::RunDesktop(world, options)  opens the window, runs the frame loop, returns an exit code.
#include "engine/desktop/audio_mixer.hpp"
#include "engine/desktop/desktop_options.hpp"
#include "engine/desktop/desktop_runner.hpp"
#include "engine/desktop/desktop_window.hpp"
#include "engine/desktop/gl_renderer.hpp"
#include "engine/desktop/screen_fit.hpp"
#include "engine/desktop/sdl_audio_backend.hpp"
#include "engine/desktop/glyph_atlas.hpp"
