// Tests of unpacking zip archives that need what only POSIX systems have: symbolic links (which
// wine does not make), and the archives of other programs (Info-ZIP's zip, Python, bsdtar), which
// programs under wine cannot start.
#include <gtest/gtest.h>

#include <filesystem>

#include "input/ArchiveExtractor.h"
#include "input/ArchiveExtractor_test.h"
#include "platform/FileSystem.h"
#include "testing/OtherZipWriters.h"
#include "testing/RunProcess.h"
#include "testing/TempFolder.h"
#include "testing/ZipFixture.h"

namespace fs = std::filesystem;

// The links stand in the target folder before anything is unpacked and lead to a sibling folder,
// so a write that followed one would show up in "outside".
TEST_F(ArchiveExtractorTest, NeverWritesThroughAnExistingLink) {
  fs::create_directories(Target());
  // This folder lets an entry pass the link and then a real folder: a check of the direct parent
  // alone would find "folderlink/existing" to be no link and let the entry through.
  fs::create_directories(m_temp / "outside/existing");
  m_temp.WriteFile("outside/victim.txt", "untouched");
  fs::create_directory_symlink(m_temp / "outside", Extracted("folderlink"));
  fs::create_symlink(m_temp / "outside/victim.txt", Extracted("filelink"));

  struct Case {
    const char* name;
    ZipFixtureEntry entry;
  } cases[] = {
      {"file below a folder link", {"folderlink/new.txt", "planted"}},
      {"file in a folder below a folder link", {"folderlink/sub/new.txt", "planted"}},
      {"folder below a folder link", {"folderlink/sub/", "", true}},
      {"file in a real folder below a folder link", {"folderlink/existing/new.txt", "planted"}},
      {"folder in a real folder below a folder link", {"folderlink/existing/sub/", "", true}},
      {"file over a file link", {"filelink", "planted"}},
      {"folder entry on a folder link", {"folderlink/", "", true}},
  };
  // PassesThroughLink looks at every part of the name that ends at a separator. "folderlink/" is
  // therefore refused through its own trailing separator, while "filelink" has no separator and
  // passes that check, so its refusal has to come from a later step, the creation of the file.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(Unpack({c.entry}));
    EXPECT_EQ(ReadFileBytes(m_temp / "outside/victim.txt"), "untouched");
    EXPECT_FALSE(FileSystem::Exists(m_temp / "outside/new.txt"));
    EXPECT_FALSE(FileSystem::Exists(m_temp / "outside/sub"));
    EXPECT_TRUE(fs::is_empty(m_temp / "outside/existing"));
  }
}

TEST_F(ArchiveExtractorTest, UnpacksWhatInfoZipWrites) {
  std::vector<ZipFixtureEntry> entries = {
      {"config.spc", "<spc/>"}, {"images/wall.png", Repeat('w', 10000)}, {"empty/", "", true}};
  // Info-ZIP's -0 stores the data without compression and -fz forces zip64 records, so the four
  // rounds cover each choice alone and both together.
  for (const char* options : {"", "-fz", "-0", "-0 -fz"}) {
    SCOPED_TRACE(options);
    fs::remove_all(Target());
    // Info-ZIP's zip updates an archive that already exists, so the package of the previous round
    // has to go first.
    fs::remove(Package());
    ASSERT_TRUE(WriteZipWithInfoZip(Package(), entries, options));
    CArchiveExtractor extractor(Package());
    EXPECT_TRUE(extractor.ExtractAll(Target()));
    EXPECT_EQ(ReadFileBytes(Extracted("config.spc")), "<spc/>");
    EXPECT_EQ(ReadFileBytes(Extracted("images/wall.png")), Repeat('w', 10000));
    EXPECT_TRUE(FileSystem::IsFolder(Extracted("empty")));
  }
}

TEST_F(ArchiveExtractorTest, Zip64EntriesReportTheirRealSizes) {
  ASSERT_TRUE(WriteZipWithInfoZip(Package(), {{"data.txt", Repeat('z', 3000)}}, "-fz"));
  CArchiveExtractor extractor(Package());
  ArchiveEntryInfo info;
  // The constructor leaves the archive at its first entry, so the facts can be read without a
  // move. A zip64 record can hold 0xFFFFFFFF in a 32-bit size field and the real size in its extra
  // field; 3000 must come out, not the marker.
  ASSERT_TRUE(extractor.ReadEntryInfo(info));
  EXPECT_EQ(info.name, "data.txt");
  EXPECT_EQ(info.uncompressedSize, 3000u);
}

TEST_F(ArchiveExtractorTest, Zip64EntriesAreCheckedAgainstTheirCrc) {
  std::string text = Repeat('q', 64) + "the tail that gets corrupted";
  // Stored with -0, the text appears in the archive as it is, so the search below can find it.
  ASSERT_TRUE(WriteZipWithInfoZip(Package(), {{"data.txt", text}}, "-0 -fz"));
  std::string bytes = ReadFileBytes(Package());
  size_t tail = bytes.find("tail");
  ASSERT_NE(tail, std::string::npos);
  // One letter is swapped for another and the length stays the same, so the sizes still agree and
  // only the CRC-32 can reveal the change.
  bytes[tail] = 'T';
  m_temp.WriteFile("package.zip", bytes);

  EXPECT_FALSE(CArchiveExtractor(Package()).ExtractAll(Target()));
}

TEST_F(ArchiveExtractorTest, UnpacksWhatPythonWrites) {
  // The last value of each entry is its compression method, 8 for deflated and 0 for stored.
  std::vector<ZipFixtureEntry> entries = {{"config.spc", "<spc/>", false, 0, 8},
                                          {"stored.bin", "stored bytes", false, 0, 0},
                                          {"images/wall.png", Repeat('p', 20000), false, 0, 8}};
  struct Case {
    const char* name;
    Zip64Marking marking;
  } cases[] = {{"zipfile", Zip64Marking::None},
               {"zipfile with force_zip64", Zip64Marking::LocalHeaders}};
  // With force_zip64, Python puts zip64 sizes in the local header, while the central record of an
  // entry this small keeps plain 32-bit sizes; the two records of one entry then differ in form
  // and must still be read as one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Target());
    ASSERT_TRUE(WriteZipWithPython(Package(), entries, c.marking));
    CArchiveExtractor extractor(Package());
    EXPECT_TRUE(extractor.ExtractAll(Target()));
    EXPECT_EQ(ReadFileBytes(Extracted("config.spc")), "<spc/>");
    EXPECT_EQ(ReadFileBytes(Extracted("stored.bin")), "stored bytes");
    EXPECT_EQ(ReadFileBytes(Extracted("images/wall.png")), Repeat('p', 20000));
  }
}

TEST_F(ArchiveExtractorTest, UnpacksWhatBsdtarWrites) {
  fs::create_directories(m_temp / "src/images");
  m_temp.WriteFile("src/config.spc", "<spc/>");
  m_temp.WriteFile("src/images/wall.png", Repeat('b', 5000));
  // With -a, bsdtar picks the zip format from the ending of the output name. It runs inside "src",
  // so the entry names start at "config.spc" and "images" and carry no outer folder.
  ProcessResult bsdtar =
      RunProcess({"bsdtar",
                  {"-a", "-cf", Package(), "--options", "zip:zip64", "config.spc", "images"},
                  m_temp / "src",
                  {}});
  // Stops here with bsdtar's own error output, since without a package the checks below would say
  // nothing about the extractor.
  ASSERT_TRUE(bsdtar.exited && bsdtar.exitCode == 0) << bsdtar.err;

  EXPECT_TRUE(CArchiveExtractor(Package()).ExtractAll(Target()));
  EXPECT_EQ(ReadFileBytes(Extracted("config.spc")), "<spc/>");
  EXPECT_EQ(ReadFileBytes(Extracted("images/wall.png")), Repeat('b', 5000));
}
