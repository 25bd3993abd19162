// End-to-end runs of the real ZEL program killed part way, during the unpacking, the compiler
// run and the zipping: the next run on the same temporary folder still converts correctly.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "HostilePackages.h"
#include "RunFolder.h"
#include "ZelRun.h"
#include "ZipListing.h"

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kMiB = 1u << 20;
constexpr auto kRunGuard = std::chrono::seconds(300);

uint64_t SizeOf(const std::string& path) {
  std::error_code error;
  uintmax_t size = fs::file_size(path, error);
  return error ? 0 : size;
}

struct InterruptCase {
  const char* label;
  // The big entry that makes the step take long enough to be caught.
  ZerosEntry big;
  // True once the step is under way in the run.
  std::function<bool(const CRunFolder& folder, const CChildProcess& run)> underWay;
  // Checks, after the kill, that the run died inside the step.
  std::function<void(const CRunFolder& folder)> diedInside;
};

void PrintTo(const InterruptCase& step, std::ostream* out) { *out << step.label; }

class InterruptedTest : public ::testing::TestWithParam<InterruptCase> {
 protected:
  void SetUp() override {
    if (!fs::exists(DistFolder() + "/themec.exe"))
      GTEST_SKIP() << "the theme compiler is not in the runnable tree";
    std::error_code error;
    fs::space_info space = fs::space(m_folder.Temp(), error);
    if (error || space.available < 4096 * kMiB)
      GTEST_SKIP() << "less than 4 GiB free under " << m_folder.Temp();
  }

  // Starts a run, kills its whole process group (ZEL and the compiler it may have started)
  // once the step is under way, and reports whether it was caught there.
  bool KillDuringStep(const InterruptCase& step) {
    CChildProcess run(m_folder.Request({m_folder.Package(), m_folder.Output()}),
                      m_folder.CaptureFolder());
    auto deadline = std::chrono::steady_clock::now() + kRunGuard;
    while (!run.HasEnded() && std::chrono::steady_clock::now() < deadline) {
      if (step.underWay(m_folder, run)) {
        run.SignalGroup(SIGKILL);
        ChildEnd end = run.Wait(std::chrono::seconds(30));
        return !end.result.exited && end.result.signal == SIGKILL;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  CRunFolder m_folder;
};

// The package each run of these tests should give: the same package converted on its own.
std::map<std::string, ZipEntryFacts> ConvertedAlone(const std::string& package) {
  CRunFolder alone;
  fs::copy_file(package, alone.Package());
  ChildEnd end = alone.Convert({"-c"}, kRunGuard);
  EXPECT_EQ(end.result.out, SuccessLines()) << "the package converted alone";
  return ListZipEntries(alone.Output());
}

TEST_P(InterruptedTest, TheNextRunOnTheSameWorkTreeConverts) {
  const InterruptCase& step = GetParam();
  ASSERT_TRUE(WritePackage(m_folder.Package(), ExampleEntries("amber_dusk"), {step.big}));
  ASSERT_TRUE(KillDuringStep(step)) << step.label << ": the run was not caught in the step";
  step.diedInside(m_folder);

  ChildEnd next = m_folder.Convert({"-c"}, kRunGuard);
  ExpectRunEnded(next, 0, SuccessLines(), std::string(step.label) + ", the next run");
  m_folder.ExpectNothingOutside(step.label);
  EXPECT_FALSE(fs::exists(m_folder.WorkTree())) << "the next run left its work tree";
  std::map<std::string, ZipEntryFacts> got = ListZipEntries(m_folder.Output());
  EXPECT_FALSE(got.empty());
  for (const auto& [name, facts] : got) EXPECT_TRUE(facts.sound) << name;
  EXPECT_TRUE(got == ConvertedAlone(m_folder.Package()))
      << step.label << ": the package differs from the one the package gives alone";
}

TEST(InterruptedCompile, TheCompilerEndsWithAKilledRun) {
  if (!fs::exists(DistFolder() + "/themec.exe")) GTEST_SKIP() << "no theme compiler";
  CRunFolder folder;
  ASSERT_TRUE(WritePackage(folder.Package(), ExampleEntries("amber_dusk"),
                           {{"idle_background.png", 256 * kMiB}}));
  CChildProcess run(folder.Request({folder.Package(), folder.Output()}), folder.CaptureFolder());
  std::vector<pid_t> compilers;
  auto deadline = std::chrono::steady_clock::now() + kRunGuard;
  while (compilers.empty() && !run.HasEnded() && std::chrono::steady_clock::now() < deadline) {
    compilers = run.ProcessesNamed("themec.exe");
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_FALSE(compilers.empty()) << "the run was not caught while compiling";
  // Only the converter is killed, the way a crash would end it; its compiler must not live on
  // and write into the work tree of the next run. Under wine the converter is not the process
  // started here but one its Windows parent started.
  std::vector<pid_t> converters = run.ProcessesNamed(fs::path(ZelProgram()).filename().string());
  ASSERT_EQ(converters.size(), 1u);
  ASSERT_EQ(::kill(converters.front(), SIGKILL), 0);
  run.Wait(std::chrono::seconds(30));
  auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (ProcessIsRunning(compilers.front()) && std::chrono::steady_clock::now() < guard) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_FALSE(ProcessIsRunning(compilers.front())) << "the compiler outlived the killed run";
  EXPECT_FALSE(fs::exists(folder.WorkTree() + "/QTheme/amberdusk-skin.bar"))
      << "the compiler finished its skin after the run was killed";
}

const InterruptCase kSteps[] = {
    {"unpacking",
     {"zeros.bin", 512 * kMiB},
     [](const CRunFolder& folder, const CChildProcess&) {
       return SizeOf(folder.WorkTree() + "/NTheme/zeros.bin") > 0;
     },
     [](const CRunFolder& folder) {
       EXPECT_LT(SizeOf(folder.WorkTree() + "/NTheme/zeros.bin"), 512 * kMiB)
           << "the unpacking had ended";
     }},
    {"compiling",
     {"idle_background.png", 256 * kMiB},
     [](const CRunFolder&, const CChildProcess& run) {
       return !run.ProcessesNamed("themec.exe").empty();
     },
     [](const CRunFolder& folder) {
       EXPECT_FALSE(fs::exists(folder.Output())) << "the zipping had begun";
     }},
    {"zipping",
     {"wallpaper.png", 256 * kMiB},
     [](const CRunFolder& folder, const CChildProcess&) { return SizeOf(folder.Output()) > 0; },
     [](const CRunFolder& folder) {
       EXPECT_TRUE(ListZipEntries(folder.Output()).empty()) << "the package had been finished";
     }},
};

INSTANTIATE_TEST_SUITE_P(KilledWhile, InterruptedTest, ::testing::ValuesIn(kSteps),
                         [](const ::testing::TestParamInfo<InterruptCase>& info) {
                           return std::string(info.param.label);
                         });

}  // namespace
