// Parsing outside JSON: time per member must stay flat as objects grow (a linear parse), and deep
// text is refused at the nesting limit without walking the rest. Comparing objects stays linear
// too, whether their members come in the same order or not.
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

// Two equal objects of `range(0)` keys; with range(1) the second lists its members backwards, so
// no member is in the place it has in the first.
void BM_CompareObjectsWithManyKeys(benchmark::State& state) {
  const int keys = static_cast<int>(state.range(0));
  const eng::JsonValue a = eng::JsonValue::Parse(ObjectWithKeys(keys)).value();
  std::string backwards = "{\"hw\":true";
  for (int i = keys - 1; i >= 0; --i) backwards += ",\"k" + std::to_string(i) + "\":" + std::to_string(i);
  const eng::JsonValue b = state.range(1) != 0 ? eng::JsonValue::Parse(backwards + "}").value() : a;
  for (auto _ : state) benchmark::DoNotOptimize(a == b);
  state.SetItemsProcessed(state.iterations() * keys);
}
BENCHMARK(BM_CompareObjectsWithManyKeys)
    ->ArgsProduct({{1000, 40000}, {0, 1}})
    ->ArgNames({"keys", "reordered"})
    ->Unit(benchmark::kMillisecond);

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
