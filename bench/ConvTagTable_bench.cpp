// Benchmarks of the tag table: reading a tag file, the lookups by key, and the converter's two
// tag walks (images by resource, colours by tag) into the output theme's script.
#include <benchmark/benchmark.h>

#include <charconv>
#include <memory>

#include "BenchFixtures.h"
#include "input/InputTheme.h"
#include "resources/ConvTagTable.h"
#include "script/OutputTheme.h"
#include "theme/ThemeResource.h"

namespace {

// The converter's image walk: every tag of a resource's key is a field that shows its file.
void PlaceResourceTags(const CInputTheme& input, CConvTagTable& tags, COutputTheme& output) {
  for (int32_t i = 0; i < input.m_resourceCount; ++i) {
    const CThemeResource* resource = input.GetResource(i);
    std::string key = resource->GetKey();
    std::string fileName = resource->GetFileName();
    for (int32_t n = tags.CountTags(key); n > 0; --n) {
      std::string tag = tags.NextTag(key);
      output.DeclareScriptPath(tag);
      output.SetScriptValue(tag, fileName);
    }
  }
}

// The converter's colour walk: every tag under a number shows the colour of that number.
void PlaceColorTags(const CInputTheme& input, const CConvTagTable& tags, COutputTheme& output) {
  for (const auto& [key, tag] : tags.Entries()) {
    if (key.empty() || key[0] < '0' || key[0] > '9') continue;
    int32_t number = 0;
    std::from_chars(key.data(), key.data() + key.size(), number);
    output.DeclareScriptPath(tag);
    output.SetScriptValue(tag, input.ColorText(number));
  }
}

void SetLinearCounters(benchmark::State& state, int64_t items) {
  state.SetItemsProcessed(state.iterations() * items);
  state.SetComplexityN(items);
}

void BM_TagFileRead(benchmark::State& state) {
  const int tags = static_cast<int>(state.range(0));
  std::string text = BenchFixtures::TagFileText(tags / 2, tags / 2);
  for (auto _ : state) {
    CConvTagTable table;
    table.ReadText(text);
    benchmark::DoNotOptimize(table.Entries().size());
  }
  SetLinearCounters(state, tags);
}

// CountTags and NextTag for every tag, key after key, as the resource step and the image walk
// ask them.
void BM_TagLookups(benchmark::State& state) {
  const int tags = static_cast<int>(state.range(0));
  CConvTagTable table;
  table.ReadText(BenchFixtures::TagFileText(tags, 0));
  std::vector<std::string> keys;
  for (int i = 0; i < tags / 2; ++i) keys.push_back(BenchFixtures::ImageKey(i));
  for (auto _ : state) {
    size_t found = 0;
    for (const std::string& key : keys) {
      for (int32_t n = table.CountTags(key); n > 0; --n) found += table.NextTag(key).size();
    }
    benchmark::DoNotOptimize(found);
  }
  SetLinearCounters(state, tags);
}

void BM_ResourceTagWalk(benchmark::State& state) {
  const int tags = static_cast<int>(state.range(0));
  CTempFolder folder;
  CInputTheme input;
  BenchFixtures::ReadInputTheme(folder, tags / 2, 0, input);
  CConvTagTable table;
  table.ReadText(BenchFixtures::TagFileText(tags, 0));
  for (auto _ : state) {
    state.PauseTiming();
    auto output = std::make_unique<COutputTheme>();
    state.ResumeTiming();
    PlaceResourceTags(input, table, *output);
    state.PauseTiming();
    output.reset();
    state.ResumeTiming();
  }
  SetLinearCounters(state, tags);
}

void BM_ColorTagWalk(benchmark::State& state) {
  const int tags = static_cast<int>(state.range(0));
  CTempFolder folder;
  CInputTheme input;
  BenchFixtures::ReadInputTheme(folder, 0, tags, input);
  CConvTagTable table;
  table.ReadText(BenchFixtures::TagFileText(0, tags));
  for (auto _ : state) {
    state.PauseTiming();
    auto output = std::make_unique<COutputTheme>();
    state.ResumeTiming();
    PlaceColorTags(input, table, *output);
    state.PauseTiming();
    output.reset();
    state.ResumeTiming();
  }
  SetLinearCounters(state, tags);
}

// 5,000 tags, and a tenth of that to show how the cost grows.
BENCHMARK(BM_TagFileRead)->Arg(500)->Arg(5000)->Complexity(benchmark::oN);
BENCHMARK(BM_TagLookups)->Arg(500)->Arg(5000)->Complexity(benchmark::oN);
BENCHMARK(BM_ResourceTagWalk)->Arg(500)->Arg(5000)->Complexity(benchmark::oN);
BENCHMARK(BM_ColorTagWalk)->Arg(500)->Arg(5000)->Complexity(benchmark::oN);

}  // namespace
