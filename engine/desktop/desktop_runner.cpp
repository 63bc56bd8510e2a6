/*
 * Sets up a window with its renderer and sound, then drives the world's ticks from one of three
 * loops. Run picks the loop: RunCapturing if a screenshot folder is set, else RunPaced if a pacing
 * object is given, else the real-time loop on the fixed clock. Each loop pumps window events
 * before it ticks, so input reaches the frame about to run, and sleeps off what is left of its
 * time slice. The world owns the renderer and audio backend; the runner keeps plain pointers to
 * them, which the destructor uses to take them out again.
 */
#include "engine/desktop/desktop_runner.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include <SDL.h>

#include "engine/audio/audio_system.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runner.hpp"
#include "engine/render/render_system.hpp"

namespace eng {
namespace {
// Passes of the paced loop (1/60 s each) between two drawings of a frame that stands still.
constexpr int kRedrawIdlePasses = 30;
}  // namespace

DesktopRunner::DesktopRunner(Private, World& world, const DesktopOptions& options) : world_(world), options_(options) {}

std::unique_ptr<DesktopRunner> DesktopRunner::Create(World& world, const DesktopOptions& options) {
  auto r = std::make_unique<DesktopRunner>(Private{}, world, options);
  r->window_ = DesktopWindow::Open(world, options);
  // On an early return the half-built runner is destroyed with renderer_ and audio_ still null, so
  // the world's backends are left untouched.
  if (!r->window_) return nullptr;
  std::unique_ptr<GlRenderer> gl = GlRenderer::Create(*r->window_, options.fontPath);
  if (!gl) return nullptr;
  gl->SetRenderScale(options.renderScale);
  // The plain pointer is taken before the move below empties gl.
  r->renderer_ = gl.get();
  world.GetSystem<RenderSystem>().SetRenderer(std::move(gl));
  if (options.audio) {
    auto audio = std::make_unique<SdlAudioBackend>();
    r->audio_ = audio.get();
    world.GetSystem<AudioSystem>().SetBackend(std::move(audio));
  }
  return r;
}

DesktopRunner::~DesktopRunner() {
  // Only take back what is still ours: the game may have installed other backends since.
  if (renderer_) {
    // Runs while window_ is still alive, since members are destroyed after this body; the renderer
    // needs the window's GL context until it is gone.
    if (auto* rs = world_.FindSystem<RenderSystem>(); rs && &rs->renderer() == renderer_) rs->SetRenderer(nullptr);
  }
  if (audio_) {
    if (auto* as = world_.FindSystem<AudioSystem>(); as && &as->backend() == audio_) as->SetBackend(nullptr);
  }
}

std::uint64_t DesktopRunner::Run(const std::function<void()>& afterFrame) {
  if (!options_.screenshotDir.empty()) return RunCapturing(afterFrame);
  if (options_.pacing) return RunPaced(afterFrame);
  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  const double minDraw = options_.maxFps > 0 ? 1.0 / options_.maxFps : 0.0;
  const Uint64 origin = SDL_GetPerformanceCounter();
  auto seconds = [origin, frequency] { return static_cast<double>(SDL_GetPerformanceCounter() - origin) / frequency; };
  // Game frames advance on the fixed 1/60 s clock whatever the display does; each pass draws once.
  PacedRunner runner(world_, 0.0);
  // One interval in the past, so the draw cap does not hold back the first frame.
  double lastDraw = -minDraw;
  while (!runner.finished(options_.maxFrames)) {
    window_->PumpEvents();
    if (world_.quitRequested()) break;
    const double now = seconds();
    if (runner.RunDue(now, afterFrame, options_.maxFrames) > 0) lastDraw = now;
    // Checked again so that the last frame is not followed by a pointless sleep.
    if (runner.finished(options_.maxFrames)) break;
    // Sleep until the next game frame is due (and the draw cap allows it); nothing new to draw before.
    const double wake = std::max(runner.clock().nextDue(), lastDraw + minDraw);
    const double wait = wake - seconds();
    // Rounded up to whole milliseconds: a wait of 4.2 ms sleeps 5. Rounding down would wake the
    // loop before the frame is due and spin through passes with nothing to run.
    if (wait > 0.0) SDL_Delay(static_cast<Uint32>(std::ceil(wait * 1000.0)));
  }
  return runner.frames();
}

std::uint64_t DesktopRunner::RunCapturing(const std::function<void()>& afterFrame) {
  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  const double target = options_.maxFps > 0 ? 1.0 / options_.maxFps : 0.0;
  std::uint64_t frames = 0;
  while (!world_.quitRequested() && (options_.maxFrames == 0 || frames < options_.maxFrames)) {
    const Uint64 start = SDL_GetPerformanceCounter();
    window_->PumpEvents();
    if (world_.quitRequested()) break;
    // Asked before the tick, because the capture has to be requested before the frame is drawn;
    // frames is still the count of finished ones, hence the + 1.
    const std::string shot = ScreenshotName(frames + 1);
    if (!shot.empty()) renderer_->CaptureNextFrame();
    // Only BeforeFrame is used here. FramesNow is not asked, as this loop runs exactly one game
    // frame a pass.
    if (options_.pacing) options_.pacing->BeforeFrame();
    world_.Tick(kFrameSeconds);
    ++frames;
    if (!shot.empty()) SaveScreenshot(frames, shot);
    if (afterFrame) afterFrame();
    if (target > 0.0) {
      const double spent = static_cast<double>(SDL_GetPerformanceCounter() - start) / frequency;
      // Rounded down, unlike the other loops: at 60 fps a frame that took 10 ms leaves 6.67 ms and
      // sleeps 6. With maxFps 0 there is no pause at all.
      if (spent < target) SDL_Delay(static_cast<Uint32>((target - spent) * 1000.0));
    }
  }
  return frames;
}

std::uint64_t DesktopRunner::RunPaced(const std::function<void()>& afterFrame) {
  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  const Uint64 origin = SDL_GetPerformanceCounter();
  auto seconds = [origin, frequency] { return static_cast<double>(SDL_GetPerformanceCounter() - origin) / frequency; };
  FramePacing& pacing = *options_.pacing;
  std::uint64_t frames = 0;
  std::string title;
  // Counts passes in a row that ran no frame. At 30 passes of 1/60 s the still picture is redrawn
  // about twice a second, or at once when the overlay text differs from the one last drawn.
  int idlePasses = 0;
  renderer_->SetOverlaySource([&pacing] { return pacing.Overlay(); });
  auto done = [&] { return world_.quitRequested() || (options_.maxFrames != 0 && frames >= options_.maxFrames); };
  // Done and held: the window stays, with its last frame, until the player closes it.
  auto held = [&] { return done() && !window_->closeRequested() && pacing.HoldWhenDone(); };
  while (!done() || held()) {
    const double passStart = seconds();
    window_->PumpEvents();
    // Tested again after the events, which may have closed the window or ended the hold since the
    // loop condition was evaluated.
    if (window_->closeRequested() || (done() && !held())) break;
    // A held window runs no more game frames, so FramesNow is not even asked.
    const int due = done() ? 0 : pacing.FramesNow(passStart);
    int ran = 0;
    for (int i = 0; i < due && !done(); ++i) {
      pacing.BeforeFrame();
      // The second argument is true only for the last frame of the batch: with 3 due, frames 1 and
      // 2 tick without drawing and the third is drawn.
      world_.Tick(kFrameSeconds, i + 1 == due);
      ++frames;
      ++ran;
      if (afterFrame) afterFrame();
    }
    if (std::string now = pacing.Title(); now != title) {
      title = std::move(now);
      SDL_SetWindowTitle(window_->sdlWindow(), title.c_str());
    }
    // Paused, stepped to the end or held there: the last frame is drawn again when what the overlay
    // says changed, and now and then (a window uncovered keeps its picture).
    if (ran > 0) {
      idlePasses = 0;
    } else if (pacing.Overlay() != renderer_->overlayText() || ++idlePasses >= kRedrawIdlePasses) {
      idlePasses = 0;
      world_.GetSystem<RenderSystem>().Render(world_);
    }
    // One pass per 1/60 s: a paused replay keeps answering its keys.
    const double wait = passStart + 1.0 / 60.0 - seconds();
    if (wait > 0.0) SDL_Delay(static_cast<Uint32>(std::ceil(wait * 1000.0)));
  }
  // The overlay source refers to the caller's pacing object, while the renderer can outlive this
  // call, so the link is cut before returning.
  renderer_->SetOverlaySource(nullptr);
  return frames;
}

std::string DesktopRunner::ScreenshotName(std::uint64_t frame) const {
  if (options_.screenshotDir.empty()) return {};
  if (options_.nextScreenshot) {
    // The callback is consulted on each call, so call this once per frame. Its name wins over the
    // numbered list, which is the fallback when it returns an empty one.
    std::string name = options_.nextScreenshot();
    if (!name.empty()) return name;
  }
  const auto& list = options_.screenshotFrames;
  if (std::find(list.begin(), list.end(), frame) == list.end()) return {};
  // Large enough for any frame number: 6 characters of prefix, at most 20 digits and the
  // terminator make 27. The six-digit padding keeps files in frame order when sorted by name.
  char name[32];
  std::snprintf(name, sizeof name, "frame-%06llu", static_cast<unsigned long long>(frame));
  return name;
}

void DesktopRunner::SaveScreenshot(std::uint64_t frame, const std::string& name) {
  const Screenshot& shot = renderer_->lastCapture();
  // An empty capture means the tick drew nothing, so there is no picture to write; the run goes
  // on.
  if (shot.empty()) {
    Log::Warning("desktop: frame " + std::to_string(frame) + " was not drawn; no screenshot");
    return;
  }
  // With an error_code, a failure to make the folder does not throw out of the frame loop. The
  // path is logged only once SavePng reports success.
  std::error_code ec;
  std::filesystem::create_directories(options_.screenshotDir, ec);
  const std::string path = (std::filesystem::path(options_.screenshotDir) / (name + ".png")).string();
  if (shot.SavePng(path)) Log::Info("desktop: screenshot " + path);
}

int RunDesktop(World& world, const DesktopOptions& options, const std::function<void()>& afterFrame) {
  std::unique_ptr<DesktopRunner> runner = DesktopRunner::Create(world, options);
  // Create has already logged the reason, so only the exit code is left to give.
  if (!runner) return 1;
  const std::uint64_t frames = runner->Run(afterFrame);
  Log::Info("desktop: window closed after " + std::to_string(frames) + " frames");
  return 0;
}

}  // namespace eng
