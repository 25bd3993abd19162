// Tests of unpacking zip archives: layout, entry facts, hostile names, corrupt data.
#include "input/ArchiveExtractor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

#include "input/ArchiveExtractor_test.h"
#include "platform/FileSystem.h"
#include "testing/ContentSamples.h"
#include "testing/TempFolder.h"
#include "testing/ZipFixture.h"

namespace fs = std::filesystem;

namespace {

// A name of the given length made of short folder names, so that no component is too long.
std::string LongName(size_t length) {
  // The loop's strict comparison leaves room for at least one 'f', so the name never ends in '/'
  // and never turns into a folder entry. For length 12 it adds "abcd/" twice, reaches 10, and two
  // letters fill the rest: "abcd/abcd/ff".
  std::string name;
  while (name.size() + 5 < length) name += "abcd/";
  return name + Repeat('f', length - name.size());
}

// Overwrites a little-endian 32-bit field of every record with the signature.
void PatchRecords(std::string& archive, std::string_view signature, size_t field, uint32_t value) {
  // The field is an offset from the start of the signature. The whole archive is searched, so
  // every record of that kind gets the same value.
  for (size_t at = archive.find(signature); at != std::string::npos;
       at = archive.find(signature, at + 1)) {
    // The lowest byte goes first: 20 is written as 14 00 00 00 in hexadecimal.
    for (int i = 0; i < 4; ++i) archive[at + field + i] = static_cast<char>(value >> (8 * i));
  }
}

// In the zip format this signature starts a central directory record and the next one a local
// header. Both hold the sizes and the CRC-32, at offsets that differ by two, so tests that change
// such a field patch both records.
const std::string kCentralSignature("PK\x01\x02", 4);
const std::string kLocalSignature("PK\x03\x04", 4);

}  // namespace

TEST_F(ArchiveExtractorTest, WritesFilesAndFoldersKeepingTheirLayout) {
  // No entry names the folders "deep", "deep/er" or "deep/er/still", so the extractor has to make
  // them on the way to the file.
  ASSERT_TRUE(Unpack({{"config.spc", "<spc/>"},
                      {"images/", "", true},
                      {"images/wall.png", "PNG bytes", false, 0, 0},
                      {"deep/er/still/file.txt", "deep"},
                      {"empty/", "", true}}));

  EXPECT_EQ(ReadFileBytes(Extracted("config.spc")), "<spc/>");
  EXPECT_EQ(ReadFileBytes(Extracted("images/wall.png")), "PNG bytes");
  EXPECT_EQ(ReadFileBytes(Extracted("deep/er/still/file.txt")), "deep");
  EXPECT_TRUE(FileSystem::IsFolder(Extracted("empty")));
}

TEST_F(ArchiveExtractorTest, BackslashesInNamesSeparateFolders) {
  // On a POSIX system a backslash is an ordinary character in a file name, so without the
  // normalising step the first entry would become one oddly named file directly in the target
  // folder.
  ASSERT_TRUE(Unpack({{"res\\images\\idle.jpg", "jpeg"}, {"res\\tones\\", "", true}}));

  EXPECT_EQ(ReadFileBytes(Extracted("res/images/idle.jpg")), "jpeg");
  EXPECT_TRUE(FileSystem::IsFolder(Extracted("res/tones")));
}

TEST_F(ArchiveExtractorTest, KeepsUtf8NamesAndBytes) {
  std::string name = "th\xC3\xA8me/\xE6\x97\xA5\xE6\x9C\xAC.txt";
  // Mixed line ends and bytes above 0x7F would show a text-mode write or a character conversion.
  std::string bytes = "caf\xC3\xA9\r\nna\xC3\xAFve\n";
  ASSERT_TRUE(Unpack({{name, bytes}}));

  EXPECT_EQ(ReadFileBytes(Extracted(name)), bytes);
}

TEST_F(ArchiveExtractorTest, NameEndingInSeparatorIsAFolderWithoutTheFolderBit) {
  for (const char* name : {"plain/", "windows\\"}) {
    SCOPED_TRACE(name);
    // The attribute 0x20 lacks the folder bit 0x10, so only the trailing separator can make this
    // entry a folder.
    ASSERT_TRUE(WriteZipFixture(Package(), {{name, "", false, 0x20, 0}}));
    CArchiveExtractor extractor(Package());
    ArchiveEntryInfo info;
    ASSERT_TRUE(extractor.ReadEntryInfo(info));
    EXPECT_TRUE(info.folder);
    // Reading the facts first does no harm, because ExtractAll goes back to the first entry
    // itself.
    EXPECT_TRUE(extractor.ExtractAll(Target()));
  }
  EXPECT_TRUE(FileSystem::IsFolder(Extracted("plain")));
  EXPECT_TRUE(FileSystem::IsFolder(Extracted("windows")));
}

TEST_F(ArchiveExtractorTest, ReadsTheFactsOfAnEntry) {
  std::string bytes = Repeat('a', 5000);
  // The attributes are passed as 0 and read back below as 0x20, so the fixture puts in a plain
  // file's value for 0.
  ASSERT_TRUE(
      WriteZipFixture(Package(), {{"sub\\data.bin", bytes, false, 0, 8}, {"folder/", "", true}}));
  CArchiveExtractor extractor(Package());
  ASSERT_TRUE(extractor.IsOpen());

  ArchiveEntryInfo info;
  ASSERT_TRUE(extractor.ReadEntryInfo(info));
  EXPECT_EQ(info.name, "sub/data.bin");
  EXPECT_EQ(info.compressionMethod, 8u);
  EXPECT_EQ(info.uncompressedSize, 5000u);
  // 5000 equal letters must shrink when deflated, which shows that the compressed and uncompressed
  // sizes are not mixed up.
  EXPECT_LT(info.compressedSize, 5000u);
  EXPECT_EQ(info.crc32, 0x4CF45976u);  // CRC-32 of 5000 times 'a'
  EXPECT_EQ(info.externalAttributes, 0x20u);
  EXPECT_FALSE(info.folder);
  // 2024-05-17 10:30:00 in MS-DOS form.
  EXPECT_EQ(info.dosDateTime, (0x58B1u << 16) | 0x53C0u);

  ASSERT_TRUE(extractor.NextEntry());
  ASSERT_TRUE(extractor.ReadEntryInfo(info));
  EXPECT_EQ(info.name, "folder/");
  EXPECT_TRUE(info.folder);
  // The second entry is the last, so this move goes past the end and reports false.
  EXPECT_FALSE(extractor.NextEntry());
}

TEST_F(ArchiveExtractorTest, ExtractedFileCarriesTheEntryTime) {
  ASSERT_TRUE(Unpack({{"stamped.txt", "x"}}));

  auto seconds = FileSystem::LastWriteTime(Extracted("stamped.txt"));
  ASSERT_TRUE(seconds);
  // An MS-DOS time carries no time zone and is taken as local time, so the comparison is made in
  // local time and holds in whatever zone the test runs.
  auto local = FileSystem::ToLocalTime(*seconds);
  ASSERT_TRUE(local);
  EXPECT_EQ(local->year, 2024);
  // Months count from 0 here, so 4 is May.
  EXPECT_EQ(local->month, 4);
  EXPECT_EQ(local->day, 17);
  EXPECT_EQ(local->hour, 10);
  EXPECT_EQ(local->minute, 30);
}

TEST_F(ArchiveExtractorTest, ReplacesFilesOfTheSameName) {
  // The old text is longer than the new one: if the file were overwritten without being emptied
  // first, the tail of the old text would remain after "new".
  m_temp.WriteFile("work/NTheme/config.spc", "old contents that are longer");
  ASSERT_TRUE(Unpack({{"config.spc", "new"}}));

  EXPECT_EQ(ReadFileBytes(Extracted("config.spc")), "new");
}

TEST_F(ArchiveExtractorTest, StreamsALargeEntry) {
  std::string bytes;
  // The numbers come to nearly 2 MB, about thirty times the 64 KiB copy buffer. Each line differs
  // from the others, so a piece that was lost, repeated or swapped would change the result.
  for (int i = 0; i < 300000; ++i) bytes += std::to_string(i) + "\n";
  ASSERT_TRUE(Unpack({{"big.txt", bytes}}));

  EXPECT_EQ(ReadFileBytes(Extracted("big.txt")), bytes);
}

// Both separators, a ".." at the start, in the middle and alone, rooted names, and drive names
// with and without a separator are tried, because each form takes another way out of the folder.
TEST_F(ArchiveExtractorTest, RefusesNamesThatLeaveTheTargetFolder) {
  const char* names[] = {
      "../evil.txt",  "..\\evil.txt",       "sub/../../evil.txt", "sub\\..\\..\\evil.txt",
      "..",           "a/..\\..\\evil.txt", "/evil.txt",          "\\evil.txt",
      "C:\\evil.txt", "C:evil.txt",         "//server/evil.txt"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    // The good entry comes first, so the archive is readable and the refusal falls on the second
    // name.
    ASSERT_TRUE(WriteZipFixture(Package(), {{"good.txt", "fine"}, {name, "evil"}}));
    EXPECT_FALSE(CArchiveExtractor(Package()).ExtractAll(Target()));
    // The whole temporary folder is searched, not just the target, since a name that climbs out
    // would land beside or above it.
    for (const std::string& path : AllPaths()) {
      EXPECT_EQ(path.find("evil"), std::string::npos) << path;
    }
    EXPECT_FALSE(FileSystem::Exists("/evil.txt"));
  }
}

TEST_F(ArchiveExtractorTest, RefusesANameLongerThanItsBuffer) {
  // The buffer of 260 bytes must also hold the terminating null, so 259 is the longest name that
  // fits. ReadEntryInfo refuses a stored length of 260 or more.
  const size_t longest = CArchiveExtractor::kNameBufferSize - 1;
  EXPECT_TRUE(Unpack({{LongName(longest), "fits"}}));
  EXPECT_EQ(ReadFileBytes(Extracted(LongName(longest))), "fits");

  EXPECT_FALSE(Unpack({{LongName(longest + 1), "cut short"}}));
  EXPECT_FALSE(Unpack({{LongName(longest + 40), "cut short"}}));
  // The search goes by content because a name cut short would be a different name, which no check
  // for the full name would find.
  for (const std::string& path : AllPaths()) {
    EXPECT_NE(ReadFileBytes(m_temp / path), "cut short") << path;
  }
}

TEST_F(ArchiveExtractorTest, SymbolicLinkEntryBecomesAPlainFile) {
  // In octal, 0120000 is the Unix file type of a symbolic link and 0777 its permissions. The mode
  // sits in the high 16 bits of the external attributes, hence the shift.
  const uint32_t linkMode = 0120777u << 16;
  ASSERT_TRUE(Unpack({{"link", "/etc/passwd", false, linkMode, 0, 0x031E},
                      {"dir/link2", "../../outside", false, linkMode, 0, 0x031E}}));

  // The link text is kept as ordinary file content, so nothing on disk points to "/etc/passwd" or
  // out of the target folder.
  EXPECT_TRUE(FileSystem::IsRegularFile(Extracted("link")));
  EXPECT_EQ(ReadFileBytes(Extracted("link")), "/etc/passwd");
  EXPECT_TRUE(FileSystem::IsRegularFile(Extracted("dir/link2")));
  EXPECT_EQ(ReadFileBytes(Extracted("dir/link2")), "../../outside");
}

TEST_F(ArchiveExtractorTest, FailsWhenAFolderOfAnEntryIsAFile) {
  // The first entry makes "images" a regular file, so the second cannot get its parent folder. The
  // unpacking ends there and the file keeps its content.
  EXPECT_FALSE(Unpack({{"images", "a file"}, {"images/wall.png", "png"}}));
  EXPECT_EQ(ReadFileBytes(Extracted("images")), "a file");
}

TEST_F(ArchiveExtractorTest, FailsWhenAFileEntryNamesAnExistingFolder) {
  // The same clash in the other order: the folder exists by then, and a file cannot be created in
  // its place.
  EXPECT_FALSE(Unpack({{"images/", "", true}, {"images", "a file"}}));
}

TEST_F(ArchiveExtractorTest, StopsAtTheFirstFailingEntryKeepingEarlierOnes) {
  EXPECT_FALSE(Unpack({{"first.txt", "1"}, {"../second.txt", "2"}, {"third.txt", "3"}}));
  EXPECT_EQ(ReadFileBytes(Extracted("first.txt")), "1");
  // ExtractAll returns at the first entry that fails, so the third is never tried although its
  // name is harmless.
  EXPECT_FALSE(FileSystem::Exists(Extracted("third.txt")));
}

TEST_F(ArchiveExtractorTest, FailsOnWhatIsNotAReadableArchive) {
  struct Case {
    const char* name;
    std::string path;
  };
  m_temp.WriteFile("text.zip", "this is not a zip archive at all");
  m_temp.WriteFile("empty.zip", "");
  // An archive with no entries may open without error; ExtractAll still refuses it, since it takes
  // an entry count of 0 as a failure.
  ASSERT_TRUE(WriteZipFixture(m_temp / "no-entries.zip", {}));
  fs::create_directories(m_temp / "folder.zip");
  const Case cases[] = {
      {"text file", m_temp / "text.zip"},
      {"empty file", m_temp / "empty.zip"},
      {"archive without entries", m_temp / "no-entries.zip"},
      {"folder", m_temp / "folder.zip"},
      {"missing file", m_temp / "missing.zip"},
      {"empty path", ""},
  };
  // Every case has to end in a plain false: where the archive cannot be opened, the handle stays
  // null and ExtractAll returns before it touches the target.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(CArchiveExtractor(c.path).ExtractAll(Target()));
  }
}

TEST_F(ArchiveExtractorTest, FailsWithoutATargetFolder) {
  ASSERT_TRUE(WriteZipFixture(Package(), {{"a.txt", "a"}}));
  EXPECT_FALSE(CArchiveExtractor(Package()).ExtractAll(""));
  // A regular file stands where the target folder should be, so the folder cannot be created and
  // no entry is read.
  m_temp.WriteFile("file-in-the-way", "x");
  EXPECT_FALSE(CArchiveExtractor(Package()).ExtractAll(m_temp / "file-in-the-way"));
}

// The constructor reports nothing itself, so each operation has to cope with the null handle;
// ExtractEntry does so through ReadEntryInfo.
TEST_F(ArchiveExtractorTest, AnArchiveThatIsNotOpenFailsEveryOperation) {
  CArchiveExtractor extractor(m_temp / "missing.zip");
  ArchiveEntryInfo info;
  EXPECT_FALSE(extractor.IsOpen());
  EXPECT_FALSE(extractor.ReadEntryInfo(info));
  EXPECT_FALSE(extractor.ExtractEntry(Target()));
  EXPECT_FALSE(extractor.NextEntry());
}

TEST_F(ArchiveExtractorTest, FailsOnATruncatedArchive) {
  ASSERT_TRUE(WriteZipFixture(Package(), {{"a.txt", Repeat('a', 4000)}, {"b.txt", "b"}}));
  std::string bytes = ReadFileBytes(Package());
  // A zip archive is found through the end record at its very end. Half the file loses that record
  // altogether, and dropping 10 bytes cuts into it.
  for (size_t keep : {bytes.size() / 2, bytes.size() - 10}) {
    SCOPED_TRACE(keep);
    m_temp.WriteFile("package.zip", bytes.substr(0, keep));
    EXPECT_FALSE(CArchiveExtractor(Package()).ExtractAll(Target()));
  }
}

TEST_F(ArchiveExtractorTest, FailsOnDataThatDoesNotMatchItsCrc) {
  for (int method : {0, 8}) {
    SCOPED_TRACE(method);
    std::string text = "The quick brown fox jumps over the lazy dog";
    ASSERT_TRUE(WriteZipFixture(Package(), {{"fox.txt", text, false, 0, method}}));
    std::string bytes = ReadFileBytes(Package());
    // A local header has 30 fixed bytes followed by the name, here 7 bytes, so the data starts 37
    // bytes after the signature.
    size_t data = bytes.find(kLocalSignature) + 30 + std::string("fox.txt").size();
    // For the stored entry this turns the 'u' of "quick" into 't', which changes no size; for the
    // deflated one it damages the compressed stream.
    bytes[data + 5] ^= 0x01;
    m_temp.WriteFile("package.zip", bytes);
    EXPECT_FALSE(CArchiveExtractor(Package()).ExtractAll(Target()));
  }
}

TEST_F(ArchiveExtractorTest, FailsWhenTheDataEndsBeforeItsDeclaredSize) {
  ASSERT_TRUE(WriteZipFixture(Package(), {{"short.txt", "twelve bytes"}}));
  std::string bytes = ReadFileBytes(Package());
  // The text has 12 bytes and is now declared as 20. The uncompressed size lies at offset 24 in
  // the central record and at 22 in the local header; both are changed, so that the two still
  // agree and only the data itself gives the lie away.
  PatchRecords(bytes, kCentralSignature, 24, 20);
  PatchRecords(bytes, kLocalSignature, 22, 20);
  m_temp.WriteFile("package.zip", bytes);

  EXPECT_FALSE(CArchiveExtractor(Package()).ExtractAll(Target()));
}

// Entries within the whole-entry limit are inflated whole, the others streamed: both give the
// same bytes and refuse the same damage.
TEST_F(ArchiveExtractorTest, InflatesWholeAndStreamedAlikeAndRefusesTheSameDamage) {
  const std::string text = ContentSamples::Text(60000, 1);
  const std::string noise = ContentSamples::Noise(30000, 2);
  struct Damage {
    const char* name;
    std::function<void(std::string&)> apply;  // none: the archive stays sound
  };
  // The offset 30 + 8 skips the local header and the name "text.txt". In the last case, 0x06 sets
  // bits 1 and 2 of the first deflate byte, which hold the block type; 3 is the type the format
  // reserves. A size one too small matters as well: the output must not simply be cut at the
  // declared size.
  const Damage damages[] = {
      {"none", nullptr},
      {"a flipped bit in the data",
       [](std::string& bytes) { bytes[bytes.find(kLocalSignature) + 30 + 8 + 100] ^= 0x10; }},
      {"a declared size too large",
       [&](std::string& bytes) {
         PatchRecords(bytes, kCentralSignature, 24, static_cast<uint32_t>(text.size() + 1));
         PatchRecords(bytes, kLocalSignature, 22, static_cast<uint32_t>(text.size() + 1));
       }},
      {"a declared size too small",
       [&](std::string& bytes) {
         PatchRecords(bytes, kCentralSignature, 24, static_cast<uint32_t>(text.size() - 1));
         PatchRecords(bytes, kLocalSignature, 22, static_cast<uint32_t>(text.size() - 1));
       }},
      {"a wrong CRC-32",
       [](std::string& bytes) {
         PatchRecords(bytes, kCentralSignature, 16, 0x12345678);
         PatchRecords(bytes, kLocalSignature, 14, 0x12345678);
       }},
      {"a reserved block type",
       [](std::string& bytes) { bytes[bytes.find(kLocalSignature) + 30 + 8] |= 0x06; }},
  };
  // A limit of 0 sends the text entries down the streamed path, so each kind of damage meets both
  // ways of unpacking.
  for (size_t limit : {CEntryInflater::kWholeEntryBytes, size_t{0}}) {
    for (const Damage& damage : damages) {
      SCOPED_TRACE(std::string(damage.name) + (limit == 0 ? ", streamed" : ", whole"));
      // Without this, files from the round before could stand in for ones that this round failed
      // to write.
      fs::remove_all(Target());
      // Every entry the same size, so that one patched size fits all of them.
      ASSERT_TRUE(WriteZipFixture(
          Package(), {{"text.txt", text, false, 0, 8}, {"also.txt", text, false, 0, 8}}));
      std::string bytes = ReadFileBytes(Package());
      if (damage.apply) damage.apply(bytes);
      m_temp.WriteFile("package.zip", bytes);
      bool unpacked = CArchiveExtractor(Package(), limit).ExtractAll(Target());
      // Only the case without a damage function is expected to unpack.
      EXPECT_EQ(unpacked, damage.apply == nullptr);
      if (unpacked) {
        // Compared as one condition, so a mismatch does not print both long texts.
        EXPECT_TRUE(ReadFileBytes(Extracted("also.txt")) == text);
      }
    }
    fs::remove_all(Target());
    // The empty entry ends at its first read with 0 bytes copied, which matches its declared size,
    // so its file must still be created.
    ASSERT_TRUE(WriteZipFixture(
        Package(), {{"noise.bin", noise, false, 0, 8}, {"empty.bin", "", false, 0, 8}}));
    EXPECT_TRUE(CArchiveExtractor(Package(), limit).ExtractAll(Target()));
    EXPECT_TRUE(ReadFileBytes(Extracted("noise.bin")) == noise);
    EXPECT_EQ(ReadFileBytes(Extracted("empty.bin")), "");
  }
}

TEST_F(ArchiveExtractorTest, FailsWhenTheDirectoryBreaksOffBeforeItsLastEntry) {
  ASSERT_TRUE(WriteZipFixture(Package(), {{"a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c"}}));
  std::string bytes = ReadFileBytes(Package());
  // The inner search finds the first central record; the outer one starts a byte later and so
  // finds the second.
  size_t second = bytes.find(kCentralSignature, bytes.find(kCentralSignature) + 1);
  // The walk now fails at the second record instead of reaching the end of the list. NextEntry
  // returns false in both cases; only m_reachedEnd tells them apart, and without it the single
  // file "a.txt" would pass for the whole package.
  bytes[second + 1] = 'X';
  m_temp.WriteFile("package.zip", bytes);

  EXPECT_FALSE(CArchiveExtractor(Package()).ExtractAll(Target()));
}

TEST_F(ArchiveExtractorTest, UnpacksManyEntries) {
  std::vector<ZipFixtureEntry> entries;
  for (int i = 0; i < 2000; ++i) {
    // All files share the parent "many", so the way to it is checked for links at the first file
    // and looked up in m_checkedFolders for the other 1999.
    entries.push_back({"many/" + std::to_string(i) + ".txt", std::to_string(i)});
  }
  ASSERT_TRUE(Unpack(entries));

  EXPECT_EQ(ReadFileBytes(Extracted("many/0.txt")), "0");
  EXPECT_EQ(ReadFileBytes(Extracted("many/1999.txt")), "1999");
}

TEST_F(ArchiveExtractorTest, UnpacksEntriesWithEverySizeAndOffsetInZip64FieldsOnly) {
  // In a zip64 record the 32-bit fields hold the marker 0xFFFFFFFF. If the survey took that for a
  // size, one entry alone would declare almost 4 GiB and the archive would be refused for
  // exceeding the 2 GiB limit.
  ASSERT_TRUE(WriteZipWithZip64FieldsOnly(Package(),
                                          {{"config.spc", "<spc/>", false, 0, 8},
                                           {"stored.bin", "stored bytes", false, 0, 0},
                                           {"images/wall.png", Repeat('p', 20000), false, 0, 8}}));
  EXPECT_TRUE(CArchiveExtractor(Package()).ExtractAll(Target()));
  EXPECT_EQ(ReadFileBytes(Extracted("config.spc")), "<spc/>");
  EXPECT_EQ(ReadFileBytes(Extracted("stored.bin")), "stored bytes");
  EXPECT_EQ(ReadFileBytes(Extracted("images/wall.png")), Repeat('p', 20000));
}

TEST_F(ArchiveExtractorTest, CorruptDataInZip64OnlyEntriesIsRefused) {
  // Both entries are stored, so their text can be found and changed directly in the archive's
  // bytes.
  ASSERT_TRUE(WriteZipWithZip64FieldsOnly(
      Package(), {{"a.txt", "first entry", false, 0, 0}, {"b.txt", "second entry", false, 0, 0}}));
  std::string bytes = ReadFileBytes(Package());
  size_t second = bytes.find("second entry");
  ASSERT_NE(second, std::string::npos);
  bytes[second] = 'S';
  m_temp.WriteFile("package.zip", bytes);

  EXPECT_FALSE(CArchiveExtractor(Package()).ExtractAll(Target()));
  // The damage lies in the second entry, so the first one is already written and stays.
  EXPECT_EQ(ReadFileBytes(Extracted("a.txt")), "first entry");
}

// Records that share one stretch of data would unpack it once each: a small archive could fill
// the disk. The archive is refused before anything is written, whatever the data's method.
TEST_F(ArchiveExtractorTest, EntriesThatShareTheirDataAreRefusedBeforeAnythingIsWritten) {
  for (int method : {0, 8}) {
    SCOPED_TRACE(method);
    fs::remove_all(Target());
    std::vector<ZipFixtureEntry> entries = {{"config.spc", "<spc/>"},
                                            {"wall.png", Repeat('w', 4000), false, 0, method}};
    ASSERT_TRUE(WriteZipSharingData(Package(), entries, "wall.png", 3));
    CArchiveExtractor extractor(Package());
    EXPECT_FALSE(extractor.ExtractAll(Target()));
    // The overlap is tested before the declared total, and ExtractAll clears the flag at its
    // start, so it stays false here.
    EXPECT_FALSE(extractor.ExceedsUnpackedLimit()) << "a damaged archive, not a large one";
    // This entry comes first and has data of its own; its absence shows that the refusal came
    // before the first entry was written.
    EXPECT_FALSE(fs::exists(Extracted("config.spc")));
  }
  // The same entries, each with data of its own, unpack.
  ASSERT_TRUE(WriteZipSharingData(Package(), {{"wall.png", "w"}}, "wall.png", 0));
  EXPECT_TRUE(CArchiveExtractor(Package()).ExtractAll(Target()));
}

TEST_F(ArchiveExtractorTest, WhatTheEntriesDeclareInAllIsBoundedBeforeAnythingIsWritten) {
  // The two entries declare 600 + 600 = 1200 bytes. The uncompressed sizes count, so it does not
  // matter how far the letters of "a.bin" shrink.
  const std::vector<ZipFixtureEntry> entries = {{"a.bin", Repeat('a', 600)},
                                                {"b.bin", Repeat('b', 600), false, 0, 0}};
  struct Case {
    uint64_t limit;
    // A total equal to the limit is still allowed: 1200 unpacks, 1199 does not.
    bool unpacks;
  } cases[] = {{1200, true}, {1199, false}, {100, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limit);
    fs::remove_all(Target());
    ASSERT_TRUE(WriteZipFixture(Package(), entries));
    CArchiveExtractor extractor(Package(), CEntryInflater::kWholeEntryBytes, c.limit);
    EXPECT_EQ(extractor.ExtractAll(Target()), c.unpacks);
    EXPECT_EQ(extractor.ExceedsUnpackedLimit(), !c.unpacks);
    // The total is known from the survey in the constructor, so even "a.bin", which alone would
    // fit into 1199 bytes, is not written.
    EXPECT_EQ(fs::exists(Extracted("a.bin")), c.unpacks);
  }
}
