// The play scene's flight: (a) one whole flight, from loading the scene to the result window, at
// 60 frames a second of game time, played by the scripted player; (c) the cost and the heap
// allocations of one frame of steady flight (flying state, engine pushing or coasting, joystick
// held), which should be zero.
#include <benchmark/benchmark.h>

#include "bench/alloc_counter.hpp"

#include <memory>

#include "engine/core/core.hpp"
#include "game/content/autoplay.hpp"
#include "game/content/content.hpp"
#include "game/core/audio_mgr.hpp"
#include "game/gameplay/plane.hpp"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A world with the game's content and the play scene loaded, and the scripted player in it.
struct Flight {
  Flight() {
    eng::Resources::Reset();
    AudioMgr::ResetPool();
    world = std::make_unique<eng::World>();
    RegisterGameContent(*world);
    world->LoadScene(2);
    pilot = std::make_unique<Autoplay>(*world, [](std::string_view) {});
  }
  ~Flight() {
    pilot.reset();
    world.reset();
  }
  void Frame() {
    world->Tick(kFrame);
    pilot->AfterFrame();
  }
  PlaneStateType state() const {
    const Plane* plane = Plane::Instance();
    return plane ? plane->CurrentStateType() : PlaneStateType::None;
  }

  std::unique_ptr<eng::World> world;
  std::unique_ptr<Autoplay> pilot;
};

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

}  // namespace

BENCHMARK(BM_WholeFlight)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SteadyFlightFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
