// Tests of writing archives that need what only POSIX systems have: symbolic links (which wine
// does not make), file names that are not UTF-8 (Windows names are UTF-16) and /dev/full.
#include <gtest/gtest.h>

#include <filesystem>

#include "package/ArchiveWriter.h"
#include "package/ArchiveWriter_test.h"
#include "testing/TempFolder.h"
#include "testing/ZipFixture.h"

namespace fs = std::filesystem;

TEST(ArchiveWriter, LinksAreRefused) {
  CTempFolder folder;
  folder.WriteFile("outside.txt", "secret");
  folder.WriteFile("theme/ok.txt", "ok");
  fs::create_symlink(folder / "outside.txt", folder / "theme/link.txt");
  std::string package = folder / "out.zip";
  CArchiveWriter writer;
  ASSERT_TRUE(writer.Open(package, folder / "theme", false));
  EXPECT_FALSE(writer.AddFile("link.txt", false));
  EXPECT_TRUE(writer.AddFile("ok.txt", false));
  ASSERT_TRUE(writer.Close());
  std::vector<ZipFixtureRead> entries = ReadZipFixture(package);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "ok.txt");
}

// A name that is not UTF-8 keeps its bytes and is marked neither as UTF-8 nor as from NTFS.
TEST(ArchiveWriter, NamesThatAreNotUtf8AreNotMarked) {
  ExpectNamesMarked({
      {"ASCII", "plain-wallpaper.png", 0, 0},
      {"a Latin-1 byte", "caf\xE9.mid", 0, 0},
      {"a cut UTF-8 sequence", "caf\xC3.mid", 0, 0},
      {"an encoded surrogate", "x\xED\xA0\x80.mid", 0, 0},
  });
}

TEST(ArchiveWriter, FailureToWriteTheArchiveIsReportedByClose) {
  CTempFolder folder;
  folder.WriteFile("a.txt", "a");
  CArchiveWriter writer;
  ASSERT_TRUE(writer.Open("/dev/full", folder.Path(), false));
  writer.AddFile("a.txt", false);
  EXPECT_FALSE(writer.Close());
}
