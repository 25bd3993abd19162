// Benchmarks of the descriptor writer: one ".cdf" per content file, and the theme's descriptor
// whose related-URI list grows with the number of content files.
#include <benchmark/benchmark.h>

#include "package/ContentDescriptor.h"
#include "testing/TempFolder.h"

namespace {

void AddResourceElements(CContentDescriptor& descriptor, const std::string& uri) {
  CDescriptorElement* top = descriptor.AddChild("content-descriptor", "");
  CDescriptorElement* data = top->AddChild("content-data", "");
  data->AddChild("content-uri", uri);
  data->AddChild("content-name", "Bench Theme Wallpaper");
  data->AddChild("content-mime-type", "image/jpeg");
  data->AddChild("content-storage-mime-type", "image/jpeg");
  CDescriptorElement* attributes = top->AddChild("content-attributes", "");
  attributes->AddChild("content-categories", "pictures,user");
  attributes->AddChild("content-preferred-url", uri + ".jpg");
  attributes->AddChild("content-network-url", "http://themes.example.com/bench");
  attributes->AddChild("content-related-uris", "benchtheme-theme");
  attributes->AddChild("content-usage", "wallpaper");
  attributes->AddChild("content-browsable", "false");
}

void SetLinearCounters(benchmark::State& state, int64_t items) {
  state.SetItemsProcessed(state.iterations() * items);
  state.SetComplexityN(items);
}

// Each resource descriptor is built and written to its own file.
void BM_ResourceDescriptors(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  CTempFolder folder;
  for (auto _ : state) {
    for (int i = 0; i < count; ++i) {
      std::string uri = "benchtheme-wallpaper" + std::to_string(i);
      CContentDescriptor descriptor(uri, "");
      AddResourceElements(descriptor, uri);
      if (!descriptor.WriteFile(folder.Path())) state.SkipWithError("a descriptor failed");
    }
  }
  SetLinearCounters(state, count);
}

// The theme descriptor's size grows only through its related URIs.
void BM_ThemeDescriptor(benchmark::State& state) {
  const int uris = static_cast<int>(state.range(0));
  std::string related = "benchtheme-skin-bar";
  for (int i = 0; i < uris; ++i) related += ",benchtheme-content" + std::to_string(i);
  CTempFolder folder;
  for (auto _ : state) {
    CContentDescriptor descriptor("benchtheme", "");
    CDescriptorElement* top = descriptor.AddChild("content-descriptor", "");
    CDescriptorElement* data = top->AddChild("content-data", "");
    data->AddChild("content-uri", "benchtheme-theme");
    data->AddChild("content-mime-type", "binary/x-qcom-theme");
    CDescriptorElement* attributes = top->AddChild("content-attributes", "");
    attributes->AddChild("content-related-uris", related);
    if (!descriptor.WriteFile(folder.Path())) state.SkipWithError("the descriptor failed");
  }
  SetLinearCounters(state, uris);
}

// 2,000 content files, and a tenth of that to show how the cost grows.
BENCHMARK(BM_ResourceDescriptors)->Arg(200)->Arg(2000)->Complexity(benchmark::oN);
BENCHMARK(BM_ThemeDescriptor)->Arg(200)->Arg(2000)->Complexity(benchmark::oN);

}  // namespace
