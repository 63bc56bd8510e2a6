// What recording costs: one frame of steady flight on the play scene without a recorder (arg 0)
// and with one writing to a file (arg 1), the scripted player steering between frames as a
// player would. Counted apart: the frames in which the recorder wrote nothing (quiet frames), whose
// heap allocations should be zero, their time (quiet_frame_us), and the bytes written per frame.
#include <benchmark/benchmark.h>

#include "bench/alloc_counter.hpp"
#include "bench/play_flight.hpp"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/core/core.hpp"
#include "engine/replay/replay.hpp"
#include "engine/settings/settings.hpp"
#include "game/autoplay/autoplay.hpp"
#include "game/content/content.hpp"
#include "game/core/audio_mgr.hpp"
#include "game/gameplay/plane.hpp"

namespace {

using bench_flight::Flight;
using bench_flight::kFrame;


// Each iteration times one frame: the world's tick, the pilot's step and, with argument 1, the
// recorder's step. Everything that brings a flight up to speed happens in toSteadyFlight, outside
// the timed part.
void BM_FlightFrameRecorded(benchmark::State& state) {
  eng::Log::SetStderrEnabled(false);
  const bool recording = state.range(0) != 0;
  // The process id keeps two runs at the same time from writing to one file.
  const std::string path = "/tmp/glider-replay-bench-" + std::to_string(::getpid()) + ".replay";
  std::unique_ptr<Flight> flight;
  std::unique_ptr<eng::Recorder> recorder;
  long quiet = 0, quietAllocs = 0, frames = 0;
  double quietMicros = 0;
  // The order matters: the recorder finishes while its world still exists, and the old flight is
  // gone before the new one is built, because Flight's constructor resets the shared resources and
  // the audio pool.
  auto toSteadyFlight = [&] {
    if (recorder) recorder->Finish(*flight->world);
    recorder.reset();
    flight.reset();
    flight = std::make_unique<Flight>();
    if (recording) {
      recorder = std::make_unique<eng::Recorder>();
      std::string error;
      if (!recorder->Open(path, eng::SettingsStore::Current(), eng::JsonValue::Object(), &error))
        state.SkipWithError(error.c_str());
      recorder->Install();
    }
    // The pilot's finished() also ends the wait, so a flight that never reaches Flying cannot hang
    // here.
    while (flight->state() != PlaneStateType::Flying && !flight->pilot->finished()) {
      flight->world->Tick(kFrame);
      flight->pilot->AfterFrame();
      if (recorder) recorder->AfterFrame(*flight->world);
    }
  };
  toSteadyFlight();
  // Bytes written on the way to steady flight stay out of bytes_per_frame.
  const std::uint64_t bytesAtStart = recorder ? recorder->bytes() : 0;
  std::uint64_t bytesBefore = bytesAtStart;
  std::uint64_t written = 0;
  for (auto _ : state) {
    if (flight->state() != PlaneStateType::Flying) {
      state.PauseTiming();
      toSteadyFlight();
      // bytes() now comes from another recorder. Against the old baseline the unsigned difference
      // would mix two counts and could wrap around.
      bytesBefore = recorder ? recorder->bytes() : 0;
      state.ResumeTiming();
    }
    const long before = bench::HeapAllocations();
    const auto t0 = std::chrono::steady_clock::now();
    flight->world->Tick(kFrame);
    flight->pilot->AfterFrame();
    if (recorder) recorder->AfterFrame(*flight->world);
    const double spent = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    const long during = bench::HeapAllocations() - before;
    const std::uint64_t bytesNow = recorder ? recorder->bytes() : 0;
    // The second test leaves out the frame in which the plane stops flying. Without a recorder
    // both byte figures are 0, so each frame that ends in flight is quiet and argument 0 gives the
    // baseline.
    if (bytesNow == bytesBefore && flight->state() == PlaneStateType::Flying) {
      ++quiet;
      quietAllocs += during;
      quietMicros += spent;
    }
    written += bytesNow - bytesBefore;
    bytesBefore = bytesNow;
    ++frames;
  }
  state.counters["quiet_frames"] = benchmark::Counter(static_cast<double>(quiet));
  state.counters["allocs_per_quiet_frame"] =
      benchmark::Counter(quiet ? static_cast<double>(quietAllocs) / static_cast<double>(quiet) : 0.0);
  state.counters["quiet_frame_us"] = benchmark::Counter(quiet ? quietMicros / static_cast<double>(quiet) : 0.0);
  state.counters["bytes_per_frame"] =
      benchmark::Counter(frames ? static_cast<double>(written) / static_cast<double>(frames) : 0.0);
  // Finish takes the world, so it runs before the flight goes.
  if (recorder) recorder->Finish(*flight->world);
  recorder.reset();
  flight.reset();
  std::remove(path.c_str());
}

}  // namespace

BENCHMARK(BM_FlightFrameRecorded)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
