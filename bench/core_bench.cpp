// Frame cost of the engine core: an empty scene and a scene with 1,000 behaviours, with the heap
// allocations per steady frame counted.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/core/core.hpp"

namespace {
std::atomic<long> allocations{0};
}

// Counting replacement of the global allocator; malloc and free pair up by construction.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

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
  const long before = allocations.load();
  long frames = 0;
  for (auto _ : state) {
    world.Tick(1.0f / 60.0f);
    ++frames;
  }
  state.counters["allocs_per_tick"] =
      benchmark::Counter(static_cast<double>(allocations.load() - before) / static_cast<double>(frames));
}

void BM_TickEmptyScene(benchmark::State& state) { RunTicks(state, 0); }
void BM_Tick1000Behaviours(benchmark::State& state) { RunTicks(state, 1000); }

}  // namespace

BENCHMARK(BM_TickEmptyScene);
BENCHMARK(BM_Tick1000Behaviours);
BENCHMARK_MAIN();
