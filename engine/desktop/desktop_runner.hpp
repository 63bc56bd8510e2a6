#pragma once
// Runs the world in a desktop window in real time: each pass pumps the window's events into
// Input, runs the game frames due on the fixed 1/60 s clock (eng::PacedRunner: several when drawing
// is slower, with a bound) and draws the last through the GL renderer (which presents), paced by
// vsync and maxFps, until the window closes, the game asks to quit, or maxFrames frames ran. The frames listed in
// DesktopOptions::screenshotFrames are also written as PNG files.
//
// While it exists the runner's GL renderer and SDL audio backend are installed in the world;
// destroying it puts the null backends back before the window closes.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/world.hpp"
#include "engine/desktop/desktop_options.hpp"
#include "engine/desktop/desktop_window.hpp"
#include "engine/desktop/gl_renderer.hpp"
#include "engine/desktop/sdl_audio_backend.hpp"

namespace eng {

class DesktopRunner {
  struct Private {};

 public:
  // Opens the window and installs the backends. Null, with an error logged, when there is no
  // display or no usable OpenGL.
  static std::unique_ptr<DesktopRunner> Create(World& world, const DesktopOptions& options);
  DesktopRunner(Private, World& world, const DesktopOptions& options);
  ~DesktopRunner();
  DesktopRunner(const DesktopRunner&) = delete;
  DesktopRunner& operator=(const DesktopRunner&) = delete;

  // The frame loop; `afterFrame` (optional) runs after every frame, before the pause that paces
  // the loop. Returns the number of frames run.
  std::uint64_t Run(const std::function<void()>& afterFrame = {});

  DesktopWindow& window() { return *window_; }
  GlRenderer& renderer() { return *renderer_; }
  // Null with options.audio false.
  SdlAudioBackend* audio() { return audio_; }

 private:
  // With screenshots asked for: every game frame drawn, so the frames named are the frames written.
  std::uint64_t RunCapturing(const std::function<void()>& afterFrame);
  // With options.pacing: as many frames a pass as it says, drawing the last.
  std::uint64_t RunPaced(const std::function<void()>& afterFrame);
  // The file name (without ".png") frame `frame` is written to, or empty.
  std::string ScreenshotName(std::uint64_t frame) const;
  void SaveScreenshot(std::uint64_t frame, const std::string& name);

  World& world_;
  DesktopOptions options_;
  std::unique_ptr<DesktopWindow> window_;
  GlRenderer* renderer_ = nullptr;   // owned by the world's render system
  SdlAudioBackend* audio_ = nullptr;  // owned by the world's audio system
};

// Runs `world` in a window until it closes, the game quits or options.maxFrames frames ran,
// calling `afterFrame` (optional) after each frame. Returns the process exit code: 0, or 1 when
// no window could be opened (the reason is logged as an error).
int RunDesktop(World& world, const DesktopOptions& options = {}, const std::function<void()>& afterFrame = {});

}  // namespace eng
