// The play scene's flight: (a) one whole flight, from loading the scene to the result window, at
// 60 frames a second of game time, played by the scripted player; (b) a restart: the play scene
// loaded again over itself and its first frame, with its heap allocations; (c) the cost and the heap
// allocations of one frame of steady flight (flying state, engine pushing or coasting, joystick
// held), which should be zero; (d) the same from launch, as the game runs: the start pages, the
// menu (whose ad manager lives on and keeps its banner and native loops going) and several flights,
// with the heap allocations of the steady flight frames, the frames where the ad loops fire among
// them counted apart.
#include <benchmark/benchmark.h>

#include "bench/alloc_counter.hpp"
#include "bench/play_flight.hpp"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>

#include "engine/core/core.hpp"
#include "engine/settings/settings.hpp"
#include "game/ads/ad_asset_types.hpp"
#include "game/autoplay/autoplay.hpp"
#include "game/autoplay/autoplay_consent.hpp"
#include "game/autoplay/autoplay_cycles.hpp"
#include "game/content/content.hpp"
#include "game/content/cycle_content.hpp"
#include "game/core/audio_mgr.hpp"
#include "game/core/scene_names.hpp"
#include "game/core/settings_keys.hpp"
#include "game/gameplay/finish_pos.hpp"
#include "game/gameplay/plane.hpp"

namespace {

using bench_flight::Flight;
using bench_flight::kFrame;


void BM_WholeFlight(benchmark::State& state) {
  eng::Log::SetStderrEnabled(false);
  long frames = 0;
  long flights = 0;
  for (auto _ : state) {
    Flight flight;
    while (!flight.pilot->finished()) {
      flight.Frame();
      ++frames;
    }
    if (!flight.pilot->succeeded()) state.SkipWithError(flight.pilot->failure().c_str());
    benchmark::DoNotOptimize(flight.pilot->distance());
    ++flights;
  }
  state.counters["frames_per_flight"] = benchmark::Counter(static_cast<double>(frames) / static_cast<double>(flights));
  state.counters["game_seconds_per_flight"] =
      benchmark::Counter(static_cast<double>(frames) * kFrame / static_cast<double>(flights));
  state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

// One restart: the play scene loaded over the one running (as the result window's restart does)
// and the first frame of the new one, where its objects' first-frame hooks run.
void BM_PlaySceneRestart(benchmark::State& state) {
  eng::Log::SetStderrEnabled(false);
  Flight flight;
  for (int i = 0; i < 10; ++i) flight.Frame();
  long allocs = 0, restarts = 0;
  for (auto _ : state) {
    const long before = bench::HeapAllocations();
    flight.world->LoadScene(flight.world->BuildIndexOf(scene_names::kPlay));
    flight.world->Tick(kFrame);
    allocs += bench::HeapAllocations() - before;
    ++restarts;
  }
  state.counters["allocs_per_restart"] =
      benchmark::Counter(restarts ? static_cast<double>(allocs) / static_cast<double>(restarts) : 0.0);
}

void BM_SteadyFlightFrame(benchmark::State& state) {
  eng::Log::SetStderrEnabled(false);
  std::unique_ptr<Flight> flight;
  long measured = 0;
  long allocated = 0;
  // Starts a new flight and plays it to steady flight: flying for a moment, windows settled.
  auto toSteadyFlight = [&flight] {
    flight.reset();
    flight = std::make_unique<Flight>();
    while (flight->state() != PlaneStateType::Flying && !flight->pilot->finished()) flight->Frame();
    for (int i = 0; i < 20; ++i) flight->Frame();
  };
  toSteadyFlight();
  for (auto _ : state) {
    if (flight->state() != PlaneStateType::Flying) {
      state.PauseTiming();
      toSteadyFlight();
      state.ResumeTiming();
    }
    const long before = bench::HeapAllocations();
    flight->world->Tick(kFrame);
    const long during = bench::HeapAllocations() - before;
    // The frame of the crash (sound, window, log) is not steady flight.
    if (flight->state() == PlaneStateType::Flying) {
      allocated += during;
      ++measured;
    }
    state.PauseTiming();
    flight->pilot->AfterFrame();
    state.ResumeTiming();
  }
  state.counters["allocs_per_frame"] =
      benchmark::Counter(measured ? static_cast<double>(allocated) / static_cast<double>(measured) : 0.0);
  state.counters["frames_measured"] = benchmark::Counter(static_cast<double>(measured));
  flight.reset();
}

// Counts the log lines of the ad loops without keeping them (keeping them would allocate).
class AdLoopLines final : public eng::LogSink {
 public:
  std::atomic<long> lines{0};
  void Write(eng::LogLevel, std::string_view text) override {
    // The native loop's line; the banner loop writes none while the trace is off, see below.
    if (text.rfind("ORV_AD_Frame ", 0) == 0) ++lines;
  }
};

// From launch without a host (the game as a development build), the settings store in a fresh
// temporary folder, played by the scripted player: consent, the menu's start button, then flights.
// Steady flight frames: the plane flying before and after the frame, except the frame in which it
// passes the finish line (its prompt and native advert, once a flight, like the crash's frame). The
// ad loops' frames among them:
// a native request writes its log line; a banner request ends the routine that waited for it (so
// any routine ending in flight counts as one).
void BM_SteadyFramesFromLaunch(benchmark::State& state) {
  eng::Log::SetStderrEnabled(false);
  auto* sink = static_cast<AdLoopLines*>(eng::Log::AddSink(std::make_unique<AdLoopLines>()));
  char folder[] = "/tmp/glider-bench-XXXXXX";
  if (!mkdtemp(folder)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  ORV::UseSettingKeys();
  eng::Resources::Reset();
  eng::Resources::SetAssetFolder(eng::Resources::FindDefaultAssetFolder());
  ORV::ADFrame::RegisterAdAssetTypes();
  AudioMgr::ResetPool();
  long steady = 0, steadyAllocs = 0, adFrames = 0, adAllocs = 0, flights = 0;
  for (auto _ : state) {
    eng::SettingsStore store;
    store.Open((std::filesystem::path(folder) / "settings.db").string());
    eng::SettingsStore::SetCurrent(&store);
    {
      eng::World world;
      world.SetScreenSize(1080, 1920);
      RegisterGameContent(world);
      world.LoadScene(world.BuildIndexOf(scene_names::kStart));
      ConsentPilot consent(world, [](std::string_view) {});
      std::unique_ptr<AutoplayCycles> cycles;
      const auto finished = [](const eng::World& w) {
        const eng::SceneObject* line = w.FindByName(cycle_content::kFinishLineName);
        const FinishPos* finish = line ? line->GetComponent<FinishPos>() : nullptr;
        return finish && finish->reached();
      };
      const auto flying = [] {
        return Plane::Instance() && Plane::Instance()->CurrentStateType() == PlaneStateType::Flying;
      };
      for (long frame = 0; frame < 200000; ++frame) {
        const bool wasFlying = flying();
        const bool wasFinished = finished(world);
        const long lines = sink->lines.load();
        const std::size_t routines = world.routineCount();
        const long before = bench::HeapAllocations();
        world.Tick(kFrame);
        const long used = bench::HeapAllocations() - before;
        if (wasFlying && flying() && wasFinished == finished(world)) {
          ++steady;
          steadyAllocs += used;
          if (sink->lines.load() != lines || world.routineCount() < routines) {
            ++adFrames;
            adAllocs += used;
          }
        }
        if (!cycles) {
          if (consent.AfterFrame()) {
            if (!consent.succeeded()) break;
            cycles = std::make_unique<AutoplayCycles>(world, static_cast<int>(state.range(0)), [](std::string_view) {});
          }
        } else if (cycles->AfterFrame()) {
          if (!cycles->succeeded()) state.SkipWithError(cycles->failure().c_str());
          flights += static_cast<long>(cycles->flights().size());
          break;
        }
      }
    }
    eng::SettingsStore::SetCurrent(nullptr);
  }
  eng::Log::RemoveSink(sink);
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  const auto per = [](long a, long n) { return n ? static_cast<double>(a) / static_cast<double>(n) : 0.0; };
  state.counters["allocs_per_steady_frame"] = benchmark::Counter(per(steadyAllocs, steady));
  state.counters["steady_frames"] = benchmark::Counter(static_cast<double>(steady));
  state.counters["ad_loop_frames"] = benchmark::Counter(static_cast<double>(adFrames));
  state.counters["allocs_in_ad_loop_frames"] = benchmark::Counter(static_cast<double>(adAllocs));
  state.counters["flights"] = benchmark::Counter(static_cast<double>(flights));
}

}  // namespace

BENCHMARK(BM_WholeFlight)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlaySceneRestart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SteadyFlightFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SteadyFramesFromLaunch)->Arg(30)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
