// Benchmark: compiling a script of 10,000 fields that places 200 images of 50 KB, from the
// script text to the finished skin file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "SkinCompiler.h"
#include "SkinWriter.h"
#include "platform/FileSystem.h"

namespace {

namespace fs = std::filesystem;

// Times a whole build, compile plus write, over a generated theme folder. The fixture writes the
// images and the script once, outside the timed loop, and makes its folder the current one. Each
// iteration then starts with a new compiler and an empty skin and writes to the same output path.
constexpr int kImages = 200;
constexpr size_t kImageBytes = 50 * 1024;

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ImageBytes(std::mt19937& random) {
  std::string bytes(kImageBytes, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

// Tables of four fields each: an image, a nested colour, an absent colour and a colour.
std::string Script(int fields) {
  std::string script =
      "WidgetProps.major_version = 0x8001;\r\nWidgetProps.minor_version = 0x8002;\r\n"
      "WidgetProps.phone_model   = 0x8003;\r\n\r\nTheme.ThemeInfo = {\r\nProperties = {\r\n"
      "major_version = 1;\r\nminor_version  = 0;\r\nphone_model =   1;\r\n};\r\n};\r\n";
  // Four fields per table, so 10,000 fields make 2,500 tables. The table number is part of the
  // widget name, so no table replaces another, while the image number wraps at 200 and each image
  // is used 12 or 13 times.
  for (int table = 0; table * 4 < fields; ++table) {
    script += "Screen" + std::to_string(table % 50) + ".Widget" + std::to_string(table) +
              " = {\r\nimage = Image.from(\"./res/images/img" + std::to_string(table % kImages) +
              ".png\");\r\nClock = {\r\ncolor = Color.rgb(" + std::to_string(table % 256) +
              ",0,255);\r\n\r\n};\r\ntext = Color.none;\r\nback = Color.rgb(1,2,3);\r\n\r\n};\r\n";
  }
  return script;
}

class Fixture {
 public:
  explicit Fixture(int fields) {
    m_folder = fs::temp_directory_path() / ("themec-bench-" + std::to_string(fields));
    fs::remove_all(m_folder);
    fs::create_directories(m_folder / "res" / "images");
    // The fixed seed gives the same image bytes on every run, which keeps timings comparable.
    std::mt19937 random(7);
    for (int i = 0; i < kImages; ++i) {
      WriteBytes(m_folder / "res" / "images" / ("img" + std::to_string(i) + ".png"),
                 ImageBytes(random));
    }
    WriteBytes(m_folder / "theme.lua", Script(fields));
    // The script names its images as "./res/images/...", which resolves against the current
    // folder.
    FileSystem::SetCurrentFolder(m_folder.string());
  }
  ~Fixture() {
    // Step out first: some platforms refuse to delete a folder that is a process's current one.
    FileSystem::SetCurrentFolder(fs::temp_directory_path().string());
    fs::remove_all(m_folder);
  }
  std::string Path(const char* name) const { return (m_folder / name).string(); }

 private:
  fs::path m_folder;
};

void CompileSkin(benchmark::State& state) {
  Fixture fixture(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    CSkinCompiler compiler;
    CSkin skin;
    std::string error;
    if (!compiler.Compile(THEMEC_SOURCE_COMPANION, fixture.Path("theme.lua"), skin, error) ||
        !CSkinWriter().Write(skin, fixture.Path("bench-skin.bar"), error)) {
      // SkipWithError does not leave the loop by itself, hence the break.
      state.SkipWithError(error.c_str());
      break;
    }
  }
  // Counts fields, not compiles, so the reported rate is fields per second and the two sizes can
  // be compared directly.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(CompileSkin)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
