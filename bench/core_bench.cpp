// Frame cost of the engine core: an empty scene and a scene with 1,000 behaviours, with the heap
// allocations per steady frame counted.
#include <benchmark/benchmark.h>

#include "bench/alloc_counter.hpp"


#include "engine/core/core.hpp"

namespace {

class Spinner : public eng::Behaviour {
 public:
  float angle = 0.0f;
  void Frame() override { angle += eng::DeltaTime(); }
};

void RunTicks(benchmark::State& state, int behaviours) {
  eng::Log::SetStderrEnabled(false);
  eng::World world;
  for (int i = 0; i < behaviours; ++i) eng::SceneObject::Create("spinner")->AddComponent<Spinner>();
  for (int i = 0; i < 10; ++i) world.Tick(1.0f / 60.0f);  // first frames, physics accumulator settled
  const long before = bench::HeapAllocations();
  long frames = 0;
  for (auto _ : state) {
    world.Tick(1.0f / 60.0f);
    ++frames;
  }
  state.counters["allocs_per_tick"] =
      benchmark::Counter(static_cast<double>(bench::HeapAllocations() - before) / static_cast<double>(frames));
}

void BM_TickEmptyScene(benchmark::State& state) { RunTicks(state, 0); }
void BM_Tick1000Behaviours(benchmark::State& state) { RunTicks(state, 1000); }

}  // namespace

BENCHMARK(BM_TickEmptyScene);
BENCHMARK(BM_Tick1000Behaviours);
BENCHMARK_MAIN();
