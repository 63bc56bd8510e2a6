#include "engine/desktop/desktop_runner.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include <SDL.h>

#include "engine/audio/audio_system.hpp"
#include "engine/core/log.hpp"
#include "engine/render/render_system.hpp"

namespace eng {

DesktopRunner::DesktopRunner(Private, World& world, const DesktopOptions& options) : world_(world), options_(options) {}

std::unique_ptr<DesktopRunner> DesktopRunner::Create(World& world, const DesktopOptions& options) {
  auto r = std::make_unique<DesktopRunner>(Private{}, world, options);
  r->window_ = DesktopWindow::Open(world, options);
  if (!r->window_) return nullptr;
  std::unique_ptr<GlRenderer> gl = GlRenderer::Create(*r->window_, options.fontPath);
  if (!gl) return nullptr;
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
    if (auto* rs = world_.FindSystem<RenderSystem>(); rs && &rs->renderer() == renderer_) rs->SetRenderer(nullptr);
  }
  if (audio_) {
    if (auto* as = world_.FindSystem<AudioSystem>(); as && &as->backend() == audio_) as->SetBackend(nullptr);
  }
}

std::uint64_t DesktopRunner::Run(const std::function<void()>& afterFrame) {
  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  const double target = options_.maxFps > 0 ? 1.0 / options_.maxFps : 0.0;
  const float maxDelta = options_.maxDelta > 0.0f ? options_.maxDelta : 0.1f;
  std::uint64_t frames = 0;
  Uint64 last = SDL_GetPerformanceCounter();
  // The first frame has no previous one to measure from.
  double delta = target > 0.0 ? target : 1.0 / 60.0;
  while (!world_.quitRequested() && (options_.maxFrames == 0 || frames < options_.maxFrames)) {
    window_->PumpEvents();
    if (world_.quitRequested()) break;
    const std::string shot = ScreenshotName(frames + 1);
    const bool shoot = !shot.empty();
    if (shoot) renderer_->CaptureNextFrame();
    world_.Tick(options_.fixedDelta > 0.0f ? options_.fixedDelta : std::clamp(static_cast<float>(delta), 1e-4f, maxDelta));
    ++frames;
    if (shoot) SaveScreenshot(frames, shot);
    if (afterFrame) afterFrame();
    if (target > 0.0) {
      const double spent = static_cast<double>(SDL_GetPerformanceCounter() - last) / frequency;
      if (spent < target) SDL_Delay(static_cast<Uint32>((target - spent) * 1000.0));
    }
    const Uint64 now = SDL_GetPerformanceCounter();
    delta = static_cast<double>(now - last) / frequency;
    last = now;
  }
  return frames;
}

std::string DesktopRunner::ScreenshotName(std::uint64_t frame) const {
  if (options_.screenshotDir.empty()) return {};
  if (options_.nextScreenshot) {
    std::string name = options_.nextScreenshot();
    if (!name.empty()) return name;
  }
  const auto& list = options_.screenshotFrames;
  if (std::find(list.begin(), list.end(), frame) == list.end()) return {};
  char name[32];
  std::snprintf(name, sizeof name, "frame-%06llu", static_cast<unsigned long long>(frame));
  return name;
}

void DesktopRunner::SaveScreenshot(std::uint64_t frame, const std::string& name) {
  const Screenshot& shot = renderer_->lastCapture();
  if (shot.empty()) {
    Log::Warning("desktop: frame " + std::to_string(frame) + " was not drawn; no screenshot");
    return;
  }
  std::error_code ec;
  std::filesystem::create_directories(options_.screenshotDir, ec);
  const std::string path = (std::filesystem::path(options_.screenshotDir) / (name + ".png")).string();
  if (shot.SavePng(path)) Log::Info("desktop: screenshot " + path);
}

int RunDesktop(World& world, const DesktopOptions& options, const std::function<void()>& afterFrame) {
  std::unique_ptr<DesktopRunner> runner = DesktopRunner::Create(world, options);
  if (!runner) return 1;
  const std::uint64_t frames = runner->Run(afterFrame);
  Log::Info("desktop: window closed after " + std::to_string(frames) + " frames");
  return 0;
}

}  // namespace eng
