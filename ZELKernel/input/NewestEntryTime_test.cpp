// Tests that the newest entry time of a package is the time unpacking gives its newest file.
#include "input/NewestEntryTime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/ExtractPaths.h"
#include "platform/FileSystem.h"
#include "testing/TempFolder.h"
#include "testing/ZipFixture.h"

namespace {

uint32_t Dos(int year, int month, int day, int hour, int minute, int second) {
  uint32_t date = static_cast<uint32_t>((year - 1980) << 9 | month << 5 | day);
  uint32_t time = static_cast<uint32_t>(hour << 11 | minute << 5 | second / 2);
  return date << 16 | time;
}

struct NewestCase {
  std::string label;
  std::vector<ZipFixtureEntry> entries;
  uint32_t newest;
};

TEST(NewestEntryTime, IsTheUnpackedTimeOfTheNewestEntryWhereverItLies) {
  const uint32_t older = Dos(2019, 4, 1, 8, 0, 0);
  const uint32_t newer = Dos(2023, 11, 30, 23, 59, 58);
  const std::vector<NewestCase> cases = {
      {"one entry", {{.name = "config.spc", .bytes = "x", .dosDateTime = newer}}, newer},
      {"newest first",
       {{.name = "a.png", .bytes = "a", .dosDateTime = newer},
        {.name = "b.png", .bytes = "b", .dosDateTime = older}},
       newer},
      {"newest last",
       {{.name = "a.png", .bytes = "a", .dosDateTime = older},
        {.name = "b.png", .bytes = "b", .dosDateTime = older},
        {.name = "c.png", .bytes = "c", .dosDateTime = newer}},
       newer},
      {"a folder entry counts",
       {{.name = "a.png", .bytes = "a", .dosDateTime = older},
        {.name = "skin/", .bytes = "", .folder = true, .dosDateTime = newer}},
       newer},
  };
  for (const auto& c : cases) {
    CTempFolder temp;
    ASSERT_TRUE(WriteZipFixture(temp / "in.zip", c.entries)) << c.label;
    std::optional<int64_t> newest = NewestEntryTime(temp / "in.zip");
    ASSERT_TRUE(newest) << c.label;
    EXPECT_EQ(newest, ExtractPaths::EntryFileTime(c.newest)) << c.label;
    // Written back as local time, the moment gives the entry's own fields.
    std::optional<FileSystem::LocalTime> local = FileSystem::ToLocalTime(*newest);
    ASSERT_TRUE(local) << c.label;
    EXPECT_EQ(
        Dos(local->year, local->month + 1, local->day, local->hour, local->minute, local->second),
        c.newest)
        << c.label;
  }
}

TEST(NewestEntryTime, NoneForWhatIsNoPackage) {
  CTempFolder temp;
  ASSERT_TRUE(WriteZipFixture(temp / "empty.zip", {}));
  std::string notZip = temp.WriteFile("not.zip", "not a zip archive");
  EXPECT_EQ(NewestEntryTime(temp / "empty.zip"), std::nullopt);
  EXPECT_EQ(NewestEntryTime(notZip), std::nullopt);
  EXPECT_EQ(NewestEntryTime(temp / "missing.zip"), std::nullopt);
}

}  // namespace
