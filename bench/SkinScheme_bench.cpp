// Benchmarks of the skin scheme: reading a ".col" file into the input theme, and looking
// colours up by number.
#include <benchmark/benchmark.h>

#include "BenchFixtures.h"
#include "input/InputTheme.h"
#include "input/SkinScheme.h"

namespace {

void SetLinearCounters(benchmark::State& state, int64_t items) {
  state.SetItemsProcessed(state.iterations() * items);
  state.SetComplexityN(items);
}

// The whole input theme is read: a small "config.spc", then the scheme.
void BM_SkinSchemeRead(benchmark::State& state) {
  const int colours = static_cast<int>(state.range(0));
  CTempFolder folder;
  CInputTheme theme;
  BenchFixtures::ReadInputTheme(folder, 0, colours, theme);
  for (auto _ : state) {
    theme.Clear();
    theme.SetFolder(folder.Path());
    if (!theme.Read()) state.SkipWithError("the input theme cannot be read");
  }
  if (static_cast<int>(theme.GetSkinScheme().Count()) != colours) {
    state.SkipWithError("the scheme lost colours");
  }
  SetLinearCounters(state, colours);
}

// Every colour of the scheme is looked up once, as the colour walk does.
void BM_FindColor(benchmark::State& state) {
  const int colours = static_cast<int>(state.range(0));
  SkinScheme scheme;
  for (int i = 0; i < colours; ++i) scheme.AddColor(i % 256, 0, 255, 1);
  for (auto _ : state) {
    int64_t sum = 0;
    for (int32_t n = SkinScheme::kFirstColorNumber; n < SkinScheme::kFirstColorNumber + colours;
         ++n) {
      sum += scheme.FindColor(n)->red;
    }
    benchmark::DoNotOptimize(sum);
  }
  SetLinearCounters(state, colours);
}

// 10,000 colour lines, and a tenth of that to show how the cost grows.
BENCHMARK(BM_SkinSchemeRead)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN);
BENCHMARK(BM_FindColor)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN);

}  // namespace
