// Tests of writing archives that need symbolic links, which wine does not make.
#include <gtest/gtest.h>

#include <filesystem>

#include "package/ArchiveWriter.h"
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
