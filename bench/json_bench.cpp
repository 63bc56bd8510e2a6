// Parsing outside JSON: time per member must stay flat as objects grow (a linear parse), and deep
// text is refused at the nesting limit without walking the rest.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/json/json.hpp"

namespace {

std::string ObjectWithKeys(int keys) {
  std::string text = "{";
  for (int i = 0; i < keys; ++i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  return text + "\"hw\":true}";
}

void BM_ParseObjectWithManyKeys(benchmark::State& state) {
  const std::string text = ObjectWithKeys(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    eng::JsonParse parsed = eng::JsonValue::Parse(text);
    benchmark::DoNotOptimize(parsed.ok());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ParseObjectWithManyKeys)->RangeMultiplier(10)->Range(100, 100000)->Unit(benchmark::kMillisecond);

void BM_RefuseDeepNesting(benchmark::State& state) {
  const auto depth = static_cast<std::size_t>(state.range(0));
  const std::string text = "{\"hw\":" + std::string(depth, '[') + std::string(depth, ']') + ",\"oppo\":true}";
  for (auto _ : state) {
    eng::JsonParse parsed = eng::JsonValue::Parse(text);
    benchmark::DoNotOptimize(parsed.ok());
  }
}
BENCHMARK(BM_RefuseDeepNesting)->Arg(50000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
