// Benchmarks of the theme script: building it from dotted paths, and writing "theme.lua".
#include <benchmark/benchmark.h>

#include <memory>

#include "BenchFixtures.h"
#include "platform/HostPath.h"
#include "script/ThemeScript.h"

namespace {

// Half image fields, half colour fields, spread over 50 screens.
void Fill(CThemeScript& script, int fields) {
  for (int i = 0; i < fields; ++i) {
    std::string path = i % 2 == 0 ? BenchFixtures::ImageTag(i) : BenchFixtures::ColorTag(i);
    script.DeclarePath(path);
    script.SetValue(path, i % 2 == 0 ? "image" + std::to_string(i) + ".png" : "12,34,56");
  }
}

void SetLinearCounters(benchmark::State& state, int64_t items) {
  state.SetItemsProcessed(state.iterations() * items);
  state.SetComplexityN(items);
}

void BM_ScriptBuild(benchmark::State& state) {
  const int fields = static_cast<int>(state.range(0));
  for (auto _ : state) {
    auto script = std::make_unique<CThemeScript>();
    Fill(*script, fields);
    state.PauseTiming();
    script.reset();
    state.ResumeTiming();
  }
  SetLinearCounters(state, fields);
}

void BM_ScriptWrite(benchmark::State& state) {
  const int fields = static_cast<int>(state.range(0));
  CTempFolder folder;
  std::string path = HostPath::Join(folder.Path(), "theme.lua");
  CThemeScript script;
  Fill(script, fields);
  for (auto _ : state) {
    if (!script.WriteFile(path)) state.SkipWithError("theme.lua cannot be written");
  }
  SetLinearCounters(state, fields);
}

// 10,000 fields, and a tenth of that to show how the cost grows.
BENCHMARK(BM_ScriptBuild)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN);
BENCHMARK(BM_ScriptWrite)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN);

}  // namespace
