// The window's cost: a fixed flight of the play scene (loaded, played by the scripted player from
// the slingshot to the crash, 60 frames a second of game time) drawn into a 540 x 960 window by
// the OpenGL renderer under a private virtual X server (Xvfb) with Mesa's software rasteriser.
// Reports per drawn frame: wall milliseconds, CPU milliseconds of this process (the rasteriser's
// threads included; the X server's copy to its frame buffer is not), the share of one core that
// makes at 60 frames a second, the draw calls, culled renderers and triangles of the 3D pass, and
// the heap allocations of the frames in steady flight. The frames in steady flight (the plane flying
// before and after the frame) are also timed apart: the drag on the hill and the result screen
// cost differently. The CPU time is also split by thread:
// Mesa's rasteriser threads ("llvmpipe-N": pixels) and the others (the game, vertex work, setup).
// The worst frame's wall milliseconds are reported, and after the flight the play scene is loaded
// again (the result window's restart) and its first frames drawn: `restart_worst_frame_ms`.
//
// Once with the scene at the window's resolution and once at half of it (renderScale 0.5).
//
// LP_NUM_THREADS (Mesa's rasteriser threads) is what the game's window chooses (1) unless set.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/alloc_counter.hpp"
#include "engine/core/core.hpp"
#include "engine/desktop/desktop.hpp"
#include "engine/testing/virtual_display.hpp"
#include "game/autoplay/autoplay.hpp"
#include "game/content/content.hpp"
#include "game/core/audio_mgr.hpp"
#include "game/core/scene_names.hpp"
#include "game/gameplay/plane.hpp"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double WallSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// CPU seconds so far of this process's threads: the rasteriser's ("llvmpipe-N") and all others.
struct ThreadSeconds {
  double rasteriser = 0.0, other = 0.0;
};
ThreadSeconds ThreadCpu() {
  ThreadSeconds t;
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
    std::ifstream comm(task.path() / "comm"), sched(task.path() / "schedstat");
    std::string name;
    double ns = 0.0;
    if (!std::getline(comm, name) || !(sched >> ns)) continue;  // a thread that ended meanwhile
    (name.rfind("llvmpipe", 0) == 0 ? t.rasteriser : t.other) += ns * 1e-9;
  }
  return t;
}

void BM_WindowedFlight(benchmark::State& state) {
  eng::Log::SetStderrEnabled(false);
  const std::string xvfb = desktoptest::FindXvfb();
  if (xvfb.empty()) {
    state.SkipWithError("Xvfb is not installed");
    return;
  }
  desktoptest::VirtualDisplay display;
  std::string error;
  if (!display.Start(xvfb, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  desktoptest::ScopedEnv displayEnv("DISPLAY", display.name().c_str());
  desktoptest::ScopedEnv video("SDL_VIDEODRIVER", "x11");
  desktoptest::ScopedEnv audio("SDL_AUDIODRIVER", "dummy");

  double wall = 0.0, cpu = 0.0, rasteriserCpu = 0.0, otherCpu = 0.0;
  long frames = 0, steadyFrames = 0, steadyAllocs = 0;
  double steadyCpu = 0.0, steadyWall = 0.0, worstWall = 0.0, restartWorstWall = 0.0;
  const auto flying = [] { return Plane::Instance() && Plane::Instance()->CurrentStateType() == PlaneStateType::Flying; };
  double draws = 0.0, uiDraws = 0.0, culled = 0.0, triangles = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    eng::Resources::Reset();
    AudioMgr::ResetPool();
    auto world = std::make_unique<eng::World>();
    world->SetScreenSize(1080, 1920);
    RegisterGameContent(*world);
    eng::DesktopOptions options;
    options.windowWidth = 540;
    options.windowHeight = 960;
    options.vsync = false;
    options.audio = false;
    options.renderScale = static_cast<float>(state.range(0)) / 100.0f;
    auto runner = eng::DesktopRunner::Create(*world, options);
    if (!runner) {
      state.SkipWithError("no window");
      return;
    }
    world->LoadScene(world->BuildIndexOf(scene_names::kPlay));
    Autoplay pilot(*world, [](std::string_view) {});
    state.ResumeTiming();
    const ThreadSeconds threads0 = ThreadCpu();
    while (!pilot.finished()) {
      const bool wasFlying = flying();
      const long allocsBefore = bench::HeapAllocations();
      const double w0 = WallSeconds(), c0 = CpuSeconds();
      world->Tick(kFrame);  // runs the game and draws the frame into the window
      const double frameWall = WallSeconds() - w0, frameCpu = CpuSeconds() - c0;
      worstWall = std::max(worstWall, frameWall);
      wall += frameWall;
      cpu += frameCpu;
      // Steady flight: flying before and after the frame (the crash frame is an event of its own).
      if (wasFlying && flying()) {
        steadyAllocs += bench::HeapAllocations() - allocsBefore;
        steadyCpu += frameCpu;
        steadyWall += frameWall;
        ++steadyFrames;
      }
      const auto& stats = runner->renderer().lastStats();
      draws += static_cast<double>(stats.drawCalls);
      uiDraws += static_cast<double>(stats.uiDrawCalls);
      culled += static_cast<double>(stats.culled);
      triangles += static_cast<double>(stats.triangles);
      ++frames;
      pilot.AfterFrame();
    }
    const ThreadSeconds threads1 = ThreadCpu();
    rasteriserCpu += threads1.rasteriser - threads0.rasteriser;
    otherCpu += threads1.other - threads0.other;
    // A restart: the same scene again, its meshes already in the window; the load counts to the
    // first frame's time, as the loader replaces the scene at a frame's start.
    for (int i = 0; i < 30; ++i) {
      const double w0 = WallSeconds();
      if (i == 0) world->LoadScene(world->BuildIndexOf(scene_names::kPlay));
      world->Tick(kFrame);
      restartWorstWall = std::max(restartWorstWall, WallSeconds() - w0);
    }
    state.PauseTiming();
    if (!pilot.succeeded()) state.SkipWithError(pilot.failure().c_str());
    runner.reset();
    world.reset();
    state.ResumeTiming();
  }
  const double n = frames > 0 ? static_cast<double>(frames) : 1.0;
  state.counters["render_scale"] = static_cast<double>(state.range(0)) / 100.0;
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["wall_ms_per_frame"] = 1000.0 * wall / n;
  state.counters["cpu_ms_per_frame"] = 1000.0 * cpu / n;
  state.counters["rasteriser_ms_per_frame"] = 1000.0 * rasteriserCpu / n;
  state.counters["other_threads_ms_per_frame"] = 1000.0 * otherCpu / n;
  state.counters["core_share_at_60fps"] = cpu / n * 60.0;
  state.counters["draw_calls"] = draws / n;
  state.counters["ui_draw_calls"] = uiDraws / n;
  state.counters["culled"] = culled / n;
  state.counters["triangles"] = triangles / n;
  const double steady = steadyFrames > 0 ? static_cast<double>(steadyFrames) : 1.0;
  state.counters["flight_frames"] = static_cast<double>(steadyFrames);
  state.counters["flight_wall_ms_per_frame"] = 1000.0 * steadyWall / steady;
  state.counters["flight_cpu_ms_per_frame"] = 1000.0 * steadyCpu / steady;
  state.counters["flight_core_share_at_60fps"] = steadyCpu / steady * 60.0;
  state.counters["allocs_per_steady_frame"] = static_cast<double>(steadyAllocs) / steady;
  state.counters["worst_frame_ms"] = 1000.0 * worstWall;
  state.counters["restart_worst_frame_ms"] = 1000.0 * restartWorstWall;
}

}  // namespace

// The argument: the setting renderScale in hundredths (the 3D scene's share of the window's resolution).
BENCHMARK(BM_WindowedFlight)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
