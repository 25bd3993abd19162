// Tests of the image path rules: text checks and what is on disk.
#include "ImagePathRules.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "ImagePathRules_test.h"
#include "platform/ScopedCurrentFolder.h"
#include "testing/TempFolder.h"

namespace {

using ::testing::HasSubstr;
namespace fs = std::filesystem;

// Tests the rules in two stages, as a caller applies them: Problem judges the text alone and needs
// no files, while FileProblem looks at real files below the current folder. Both are driven by
// tables in which an empty problem means the path is allowed.
TEST(ImagePathRules, TextRules) {
  struct Case {
    std::string path;
    std::string problem;  // empty: allowed
  };
  // The explicit length of 15 keeps the bytes after the zero: 9 before it, the zero, then 5. That
  // path also has a ".." part, but the zero byte is reported first.
  const std::vector<Case> cases = {
      {"./res/images/idle.png", ""},
      {"res/images/idle.png", ""},
      {"res\\images\\idle.png", ""},
      {"./res/images/with space.png", ""},
      {"./res/images/..hidden.png", ""},
      {"", "empty"},
      {"/etc/passwd", "relative"},
      {"\\etc\\passwd", "relative"},
      {"C:\\x.png", "relative"},
      {"C:x.png", "relative"},
      {"..", "\"..\""},
      {"../x.png", "\"..\""},
      {"./res/../x.png", "\"..\""},
      {"res\\..\\x.png", "\"..\""},
      {"res/images/..", "\"..\""},
      {std::string("res/a.png\0/../x", 15), "zero byte"},
  };
  for (const auto& c : cases) {
    std::string problem = ImagePathRules::Problem(c.path);
    if (c.problem.empty()) {
      EXPECT_EQ(problem, "") << "path \"" << c.path << "\"";
    } else {
      EXPECT_THAT(problem, HasSubstr(c.problem)) << "path \"" << c.path << "\"";
    }
  }
}

TEST(ImagePathRules, EitherSeparatorOpensTheSameFile) {
  EXPECT_EQ(ImagePathRules::OpenPath("res\\images\\a.png"), "res/images/a.png");
  EXPECT_EQ(ImagePathRules::OpenPath("./res/images/a.png"), "./res/images/a.png");
}

TEST(ImagePathRules, FileRules) {
  CTempFolder folder;
  // FileProblem gets relative paths, so the test folder must be the current one.
  CScopedCurrentFolder here(folder.Path());
  folder.WriteFile("res/images/a.png", "a");
  fs::create_directory(folder / "res/images/folder.png");
  ExpectFileProblems({
      {"./res/images/a.png", ""},
      {"res\\images\\a.png", ""},
      {"./res/images/gone.png", "does not exist"},
      {"./res/images/folder.png", "not a regular file"},
  });
}

}  // namespace
