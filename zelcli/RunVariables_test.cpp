// Tests of the variables zel gives ZEL: its temporary folder and the time of the input.
#include "RunVariables.h"

#include <gtest/gtest.h>

#include "input/NewestEntryTime.h"
#include "package/SourceDateEpoch.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempFolder.h"
#include "testing/ZipFixture.h"

namespace {

// Checks which variables a run gets, using small zip files with known entry times and a controlled
// environment. Whole maps are compared, so an unexpected extra variable fails a test as surely as
// a missing one.
const std::string kVariable(SourceDateEpoch::kVariable);

// 2022-08-09 10:11:12 and 2020-01-02 03:04:06 as MS-DOS date-times.
constexpr uint32_t kNewer = ((42u << 9 | 8u << 5 | 9u) << 16) | (10u << 11 | 11u << 5 | 6u);
// The year field counts from 1980 and the seconds field in steps of two, so 40 means 2020 and 3
// means 6 seconds.
constexpr uint32_t kOlder = ((40u << 9 | 1u << 5 | 2u) << 16) | (3u << 11 | 4u << 5 | 3u);

// The newer entry comes second, so code that took the first entry's time would fail.
std::string Package(const CTempFolder& temp) {
  std::string path = temp / "in.zip";
  EXPECT_TRUE(WriteZipFixture(path, {{.name = "config.spc", .bytes = "a", .dosDateTime = kOlder},
                                     {.name = "w.jpg", .bytes = "b", .dosDateTime = kNewer}}));
  return path;
}

TEST(RunVariables, WithoutTheUsersTimeZelGivesTheNewestTimeOfTheInput) {
  CTempFolder temp;
  CScopedEnvironment environment;
  environment.Unset(kVariable);
  std::string input = Package(temp);
  std::optional<int64_t> newest = NewestEntryTime(input);
  // Stops the test here, since the next statement dereferences the value.
  ASSERT_TRUE(newest);
  std::map<std::string, std::string> expected = {{"TEMP", temp / "t"},
                                                 {kVariable, std::to_string(*newest)}};
  EXPECT_EQ(RunVariables(temp / "t", input), expected);
}

TEST(RunVariables, TheUsersTimeIsLeftForZelToInherit) {
  CTempFolder temp;
  CScopedEnvironment environment;
  std::string input = Package(temp);
  // The second value shows that the user's text is not checked here: even an unusable one
  // suppresses the input's time.
  for (const char* value : {"1600000000", "not a time"}) {
    environment.Set(kVariable, value);
    std::map<std::string, std::string> expected = {{"TEMP", temp / "t"}};
    EXPECT_EQ(RunVariables(temp / "t", input), expected) << value;
  }
}

TEST(RunVariables, AnInputWithoutTimesGetsNone) {
  CTempFolder temp;
  CScopedEnvironment environment;
  // A value inherited from the caller's environment would end RunVariables early, and the test
  // would pass without touching the input.
  environment.Unset(kVariable);
  std::string notZip = temp.WriteFile("not.zip", "not a zip archive");
  std::map<std::string, std::string> expected = {{"TEMP", temp / "t"}};
  EXPECT_EQ(RunVariables(temp / "t", notZip), expected);
  EXPECT_EQ(RunVariables(temp / "t", temp / "missing.zip"), expected);
}

}  // namespace
