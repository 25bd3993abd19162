// Tests of the file-system calls on Windows: drive letters and "\" paths, names the narrow calls
// lose (outside ASCII, past 260 characters, ending in "."), read-only files, private folders and
// the times of the local zone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/FileSystemChecks_test.h"
#include "platform/HostPath.h"
#include "testing/TempFolder.h"

namespace {

// Gives back the path once the write and the close have both succeeded, and an empty string
// otherwise, so a test can create a file and check it in one expression.
std::string Written(const std::string& path, const std::string& bytes) {
  CFile file = CFile::CreateForWrite(path);
  if (!file.Write(bytes) || !file.Close()) return {};
  return path;
}

// Gathers the file in pieces of up to 4096 bytes, appended by count so that zero bytes survive. A
// count of zero or less ends the loop, so a failed read shows only as missing bytes in the
// caller's comparison.
std::string Read(const std::string& path) {
  CFile file = CFile::OpenForRead(path);
  std::string bytes;
  char buffer[4096];
  long got;
  while ((got = file.Read(buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<size_t>(got));
  return bytes;
}

TEST(FileSystem, FullPathTakesDriveLettersAndEitherSeparator) {
  CCurrentFolderGuard guard;
  CTempFolder temp;
  ASSERT_TRUE(FileSystem::SetCurrentFolder(temp.Path()));
  // Relative paths are expected below the folder as CurrentFolder reports it, since temp.Path()
  // might spell the same folder differently.
  std::string here = *FileSystem::CurrentFolder();
  // The root stops every "..": "C:\..\.." stays "C:\", and for a network path the root is
  // "\\server\share", so "x\..\y" below it becomes "y". The case of the drive letter is kept, and
  // so is the final dot of "name.", which Windows' own path clean-up would drop. Neither "a.zip"
  // nor "sub" is created here, so a path need not exist.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"C:\\a\\b\\..\\c.zip", "C:\\a\\c.zip"},
      {"C:/a/./b//c.zip", "C:\\a\\b\\c.zip"},
      {"c:\\", "c:\\"},
      {"C:\\..\\..", "C:\\"},
      {"a.zip", here + "\\a.zip"},
      {"sub/../a.zip", here + "\\a.zip"},
      {"\\\\server\\share\\x\\..\\y", "\\\\server\\share\\y"},
      {"name.", here + "\\name."},
  };
  for (const auto& [path, expected] : cases) {
    EXPECT_EQ(FileSystem::FullPath(path), expected) << "path \"" << path << "\"";
  }
}

TEST(FileSystem, NamesTheNarrowCallsLoseAreKept) {
  CTempFolder temp;
  // Each step adds 41 characters, a separator and forty letters, until the path has at least 300.
  // The whole passes the 260 limit while each added name stays far below the 255 allowed for one
  // component.
  std::string deep = temp.Path();
  while (deep.size() < 300) deep += "\\" + std::string(40, 'd');
  // The names are spelled as UTF-8 bytes, so they don't depend on the encoding the compiler
  // assumes for this source.
  const std::vector<std::string> names = {
      "\xC3\xA9t\xC3\xA9 \xCE\xB1\xCE\xB2 \xE6\xBC\xA2\xE5\xAD\x97.png",  // Latin, Greek, CJK
      "\xF0\x9F\x8E\xB5 tune.mid",                                         // beyond the basic plane
      "ends with a dot.",
  };
  ASSERT_TRUE(FileSystem::CreateFolderPath(deep));
  // Every name is tried in the temporary folder and again in the deep one, so a fault of the name
  // can be told from a fault of the length.
  for (const std::string& folder : {temp.Path(), deep}) {
    for (const auto& name : names) {
      std::string path = folder + "\\" + name;
      std::string label = std::to_string(path.size()) + " bytes: " + name;
      ASSERT_EQ(Written(path, "bytes of " + name), path) << label;
      EXPECT_TRUE(FileSystem::IsRegularFile(path)) << label;
      // The suffix means the copy of "ends with a dot." no longer ends in one; that case is
      // covered by the source side of the call.
      ASSERT_TRUE(FileSystem::CopyFile(path, path + ".copy")) << label;
      EXPECT_EQ(Read(path + ".copy"), "bytes of " + name) << label;
    }
    // A name must come back byte for byte: a lost final dot or a replacement character would make
    // the search fail. The listing also holds the copies, so it is searched rather than compared
    // as a whole.
    auto entries = FileSystem::ListFolder(folder);
    ASSERT_TRUE(entries.has_value()) << folder.size();
    std::vector<std::string> listed;
    for (const auto& entry : *entries) listed.push_back(entry.name);
    for (const auto& name : names) {
      EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end()) << name;
    }
  }
  // This is the topmost folder of the chain, so removal has to go down through the long paths and
  // the name with the final dot.
  FileSystem::RemoveTree(temp / std::string(40, 'd'));
  EXPECT_FALSE(FileSystem::Exists(deep));
}

TEST(FileSystem, ReadOnlyFilesAreReplacedByCopiesAndRemovedWithTheirTree) {
  CTempFolder temp;
  std::string source = Written(temp / "source.txt", "new");
  ASSERT_TRUE(FileSystem::CreateFolderPath(temp / "tree\\sub"));
  std::string readOnly = Written(temp / "tree\\sub\\locked.txt", "old");
  ASSERT_FALSE(readOnly.empty());
  constexpr uint32_t kReadOnly = 0x1;
  // The attribute is set by a separate program, not by the code under test. The bit is then read
  // back, so the copy is only tried on a file that really is read-only.
  ASSERT_EQ(std::system(("attrib +r \"" + readOnly + "\" >NUL").c_str()), 0);
  ASSERT_EQ(FileSystem::FileAttributeWord(readOnly) & kReadOnly, kReadOnly);
  ASSERT_TRUE(FileSystem::CopyFile(source, readOnly));
  EXPECT_EQ(Read(readOnly), "new");
  EXPECT_EQ(FileSystem::FileAttributeWord(readOnly) & kReadOnly, 0u) << "the source's attributes";
  // The copy cleared the attribute, so it has to be set again or RemoveTree would meet an ordinary
  // file.
  ASSERT_EQ(std::system(("attrib +r \"" + readOnly + "\" >NUL").c_str()), 0);
  ASSERT_EQ(FileSystem::FileAttributeWord(readOnly) & kReadOnly, kReadOnly);
  FileSystem::RemoveTree(temp / "tree");
  EXPECT_FALSE(FileSystem::Exists(temp / "tree"));
}

TEST(FileSystem, AFileWithTheReadOnlyAttributeIsWriteProtected) {
  CTempFolder temp;
  std::string tool = Written(temp / "tool.exe", "x");
  ASSERT_FALSE(tool.empty());
  EXPECT_FALSE(FileSystem::IsWriteProtectedFile(tool));
  ASSERT_EQ(std::system(("attrib +r \"" + tool + "\" >NUL").c_str()), 0);
  // Asked before the attempt to open for writing, so the answer concerns the file just as attrib
  // left it.
  const bool writeProtected = FileSystem::IsWriteProtectedFile(tool);
  // On Windows the attribute binds every process; wine run by root writes past it, and then
  // the file is not write-protected for this process.
  const bool binds = !CFile::CreateForWrite(tool).IsOpen();
  EXPECT_EQ(writeProtected, binds);
  // Clearing the attribute must change the answer back, so it can't be one remembered from an
  // earlier call.
  ASSERT_EQ(std::system(("attrib -r \"" + tool + "\" >NUL").c_str()), 0);
  EXPECT_FALSE(FileSystem::IsWriteProtectedFile(tool));
}

TEST(FileSystem, PrivateFoldersAreOursAndUnique) {
  CTempFolder temp;
  ASSERT_TRUE(FileSystem::CreatePrivateFolder(temp / "private"));
  EXPECT_TRUE(FileSystem::IsPrivateFolder(temp / "private"));
  // A folder that exists is refused even though it is private, so success means that this call
  // made the folder.
  EXPECT_FALSE(FileSystem::CreatePrivateFolder(temp / "private"));
  auto first = FileSystem::CreateUniquePrivateFolder(temp.Path(), "run-");
  auto second = FileSystem::CreateUniquePrivateFolder(temp.Path(), "run-");
  ASSERT_TRUE(first && second);
  EXPECT_NE(*first, *second);
  EXPECT_EQ(HostPath::FileNameOf(*first).rfind("run-", 0), 0u) << *first;
  EXPECT_TRUE(FileSystem::IsPrivateFolder(*first));
  EXPECT_FALSE(FileSystem::CreateUniquePrivateFolder(temp / "missing", "run-"));
}

TEST(FileSystem, LiesWithinTakesEitherSeparatorAndAnyCase) {
  CTempFolder temp;
  ASSERT_TRUE(FileSystem::CreateFolderPath(temp / "work\\sub"));
  ASSERT_TRUE(FileSystem::CreateFolder(temp / "work2"));
  // "work2" begins with the letters of "work" but lies outside it, so comparing prefixes is not
  // enough. ".." is resolved first: "work\sub\..\in.zip" stays inside and "work\..\x.zip" leaves.
  // The folder counts as within itself, and the path may be missing.
  const std::vector<std::pair<std::string, std::optional<bool>>> cases = {
      {temp / "work", true},
      {temp / "work/sub", true},
      {temp / "WORK\\missing.zip", true},
      {temp / "work\\sub\\..\\in.zip", true},
      {temp / "work2\\x.zip", false},
      {temp / "work\\..\\x.zip", false},
  };
  for (const auto& [path, within] : cases) {
    EXPECT_EQ(FileSystem::LiesWithin(path, temp / "work"), within) << path;
  }
  EXPECT_EQ(FileSystem::LiesWithin(temp / "work\\x", temp / "missing"), false);
}

TEST(FileSystem, DosTimeIsLocalTimeAndRoundTrips) {
  CTempFolder temp;
  std::string file = Written(temp / "dated.txt", "x");
  // DOS times count seconds in pairs, so only even seconds can round-trip. The years 1980 and 2107
  // are the ends of the seven-bit year field, and the July date may fall in summer time where the
  // zone has it.
  const std::vector<std::vector<int>> times = {
      {2020, 2, 29, 23, 59, 58}, {2021, 7, 1, 12, 0, 0}, {1980, 1, 1, 0, 0, 0}, {2107, 12, 31, 23, 59, 58}};
  for (const auto& t : times) {
    std::string label = std::to_string(t[0]) + "-" + std::to_string(t[1]) + "-" + std::to_string(t[2]);
    uint32_t dos = DosDateTime(t[0], t[1], t[2], t[3], t[4], t[5]);
    ASSERT_TRUE(FileSystem::SetLastWriteTimeFromDos(file, dos)) << label;
    auto written = FileSystem::LastWriteTime(file);
    ASSERT_TRUE(written.has_value()) << label;
    // The conversion that touches no file must agree with the time read back from the disk.
    EXPECT_EQ(FileSystem::SecondsFromDos(dos), written) << label;
    auto local = FileSystem::ToLocalTime(*written);
    ASSERT_TRUE(local.has_value()) << label;
    // ToLocalTime counts months from zero but gives the full year, hence the added one for the
    // month alone.
    EXPECT_EQ(std::vector<int>({local->year, local->month + 1, local->day, local->hour, local->minute,
                                local->second}),
              t)
        << label;
  }
}

}  // namespace
