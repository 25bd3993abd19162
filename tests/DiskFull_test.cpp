// End-to-end runs of the real ZEL program on a disk that fills up: each fails with the id of
// the step that could not write, and the next run on the freed disk converts correctly.
#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "HostilePackages.h"
#include "RunFolder.h"
#include "TmpfsMount.h"
#include "ZelRun.h"
#include "ZipListing.h"

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kKiB = 1u << 10;
constexpr uint64_t kMiB = 1u << 20;
// The incompressible file that fills the disk.
constexpr uint64_t kFiller = 4 * kMiB;
// The size of a case that leaves room for every write of a run but its last page: measured by
// a run on a roomy disk first.
constexpr uint64_t kMeasured = 0;
constexpr uint64_t kRoomy = 64 * kMiB;
constexpr uint64_t kPage = 4 * kKiB;

// What the compiler takes up in the work tree, where it is copied before it runs.
uint64_t CompilerSize() {
  std::error_code error;
  return fs::file_size(DistFolder() + "/themec.exe", error) +
         fs::file_size(DistFolder() + "/themec.lua", error);
}

enum class Disk { Temp, Output };

struct DiskFullCase {
  const char* label;
  Disk full;
  // The size of the small disk.
  std::function<uint64_t()> size;
  // The entry of incompressible bytes put into the example package.
  std::string entry;
  uint64_t bytes;
  int id;
  std::string key;
};

void PrintTo(const DiskFullCase& step, std::ostream* out) { *out << step.label; }

class DiskFullTest : public ::testing::TestWithParam<DiskFullCase> {
 protected:
  void SetUp() override {
    if (!fs::exists(DistFolder() + "/themec.exe"))
      GTEST_SKIP() << "the theme compiler is not in the runnable tree";
    const DiskFullCase& step = GetParam();
    std::string folder = step.full == Disk::Temp ? m_folder.Temp() : m_folder.OutputFolder();
    uint64_t size = step.size();
    m_disk =
        std::make_unique<CTmpfsMount>(folder, size == kMeasured ? CompilerSize() + kRoomy : size);
    if (!m_disk->Mounted())
      GTEST_SKIP() << "a tmpfs cannot be mounted here (" << m_disk->Refusal() << ")";
  }

  // Shrinks the disk to one page less than a conversion of the package writes on it.
  void LeaveRoomForAllButTheLastPage() {
    ChildEnd roomy = m_folder.Convert();
    ASSERT_EQ(roomy.result.out, SuccessLines()) << "the measuring run";
    struct statvfs disk {};
    ASSERT_EQ(::statvfs(m_folder.Temp().c_str(), &disk), 0);
    uint64_t used = (disk.f_blocks - disk.f_bfree) * disk.f_frsize;
    for (const auto& entry : fs::directory_iterator(m_folder.Temp())) fs::remove_all(entry.path());
    fs::remove(m_folder.Output());
    ASSERT_TRUE(m_disk->Resize(used - kPage));
  }

  CRunFolder m_folder;
  // Declared after the folder: it is unmounted before the folder is removed.
  std::unique_ptr<CTmpfsMount> m_disk;
};

std::map<std::string, ZipEntryFacts> ConvertedAlone(const std::string& package) {
  CRunFolder alone;
  fs::copy_file(package, alone.Package());
  ChildEnd end = alone.Convert({"-c"});
  EXPECT_EQ(end.result.out, SuccessLines()) << "the package converted alone";
  return ListZipEntries(alone.Output());
}

TEST_P(DiskFullTest, FailsWithTheIdOfTheStepThatCouldNotWriteAndConvertsOnceThereIsRoom) {
  const DiskFullCase& step = GetParam();
  std::vector<ZipFixtureEntry> entries = ExampleEntries("amber_dusk");
  SetEntry(entries, step.entry, Noise(step.bytes));
  ASSERT_TRUE(WritePackage(m_folder.Package(), entries));
  if (step.size() == kMeasured) {
    ASSERT_NO_FATAL_FAILURE(LeaveRoomForAllButTheLastPage());
  }

  ChildEnd full = m_folder.Convert();
  ExpectRunEnded(full, 1, FailureLines(step.id, step.key), std::string(step.label) + ", full");
  m_folder.ExpectNothingOutside(step.label);

  ASSERT_TRUE(m_disk->Resize(CompilerSize() + kRoomy));
  ChildEnd roomy = m_folder.Convert({"-c"});
  ExpectRunEnded(roomy, 0, SuccessLines(), std::string(step.label) + ", with room");
  std::map<std::string, ZipEntryFacts> got = ListZipEntries(m_folder.Output());
  EXPECT_FALSE(got.empty());
  for (const auto& [name, facts] : got) EXPECT_TRUE(facts.sound) << name;
  EXPECT_TRUE(got == ConvertedAlone(m_folder.Package()))
      << step.label << ": the package differs from the one the package gives alone";
}

// Each size leaves room for every write before the step and none for the step's own: the
// package, the compiler and the skin add up in the order the steps run. The staged copies and
// the final names of the resources are further names of the unpacked files and take no room.
const DiskFullCase kSteps[] = {
    {"unpacking", Disk::Temp, [] { return 2 * kMiB; }, "noise.bin", 3 * kMiB, 12,
     "ZEL_MSG_NDT_not_unziped"},
    {"compiling", Disk::Temp, [] { return CompilerSize() + kFiller * 3 / 2; },
     "idle_background.png", kFiller, 7, "ZEL_MSG_Res_compilation_problem_log"},
    // The last write on the disk is the theme's descriptor.
    {"writing_descriptors", Disk::Temp, [] { return kMeasured; }, "wallpaper.png", kFiller, 14,
     "ZEL_MSG_CDF_could_not_be_created"},
    {"zipping", Disk::Output, [] { return 1 * kMiB; }, "wallpaper.png", kFiller, 21,
     "ZEL_MSG_Zip_archive_closing_problem"},
};

INSTANTIATE_TEST_SUITE_P(DiskFullWhile, DiskFullTest, ::testing::ValuesIn(kSteps),
                         [](const ::testing::TestParamInfo<DiskFullCase>& info) {
                           return std::string(info.param.label);
                         });

}  // namespace
