// Tests of the zip writer: entry names, bytes and facts, refused names, and failures.
#include "package/ArchiveWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <random>

#include "package/ArchiveWriter_test.h"
#include "platform/FileSystem.h"
#include "platform/HostPath.h"
#include "testing/ExternalZipCheck.h"
#include "testing/TempFolder.h"
#include "testing/ZipFixture.h"

namespace fs = std::filesystem;

namespace {

// The generator is seeded with a fixed number and std::mt19937 is fully specified, so a test gets
// the same bytes on each run and platform. The low eight bits of each output become one byte,
// which gives noise that deflate can hardly shrink, unlike the repeated letters used elsewhere.
std::string RandomBytes(size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(generator() & 0xFF);
  return bytes;
}

// 2021-03-04 05:06:08 local time as an MS-DOS date-time.
constexpr uint32_t kDosStamp = ((41u << 9 | 3u << 5 | 4u) << 16) | (5u << 11 | 6u << 5 | 4u);

// Order and duplicates are kept, so comparing the result with a one-element vector also proves
// that no second entry was written.
std::vector<std::string> NamesOf(const std::vector<ZipFixtureRead>& entries) {
  std::vector<std::string> names;
  for (const auto& entry : entries) names.push_back(entry.name);
  return names;
}

// The name serves twice: as the path of the file below the theme folder and as the entry name
// expected in the archive.
struct Input {
  std::string name;
  std::string bytes;
};

}  // namespace

// Entries are compared with the inputs by index, so this also checks that they stand in the
// archive in the order of the AddFile calls.
TEST(ArchiveWriter, EntriesHoldTheFileBytesDeflatedWithTheirFacts) {
  CTempFolder folder;
  // The inputs cover noise, long runs, no bytes at all and a single byte. The big one has 3 *
  // 1048576 + 17 = 3145745 bytes, an odd size, so reading it in blocks of a power of two ends with
  // a partial block.
  std::vector<Input> inputs = {
      {"picture.png", RandomBytes(10000, 1)},
      {"text.cdf", std::string(50000, 'a') + "tail"},
      {"empty.txt", ""},
      {"big.bin", RandomBytes(3 * 1024 * 1024 + 17, 2)},
      {"one.bin", "x"},
  };
  for (const auto& input : inputs) {
    std::string path = folder.WriteFile("theme/" + input.name, input.bytes);
    // The stamp is set after the file is written, since writing would renew the last-write time.
    // Its second, 8, is even and so survives the two-second steps of MS-DOS times unchanged.
    ASSERT_TRUE(FileSystem::SetLastWriteTimeFromDos(path, kDosStamp));
  }
  std::string package = folder / "out.zip";
  CArchiveWriter writer;
  ASSERT_TRUE(writer.Open(package, folder / "theme", false));
  for (const auto& input : inputs) EXPECT_TRUE(writer.AddFile(input.name, false)) << input.name;
  ASSERT_TRUE(writer.Close());

  std::vector<ZipFixtureRead> read = ReadZipFixture(package);
  // A wrong count has to end the test here, because the loop below indexes both vectors with the
  // same i.
  ASSERT_EQ(read.size(), inputs.size());
  for (size_t i = 0; i < inputs.size(); ++i) {
    EXPECT_EQ(read[i].name, inputs[i].name);
    // Comparing inside EXPECT_TRUE keeps a failure from printing megabytes of binary data; the
    // name is enough to find the input.
    EXPECT_TRUE(read[i].bytes == inputs[i].bytes) << inputs[i].name;
    // Method 8 is deflate. It is expected for the empty file and for noise too, so nothing falls
    // back to being stored.
    EXPECT_EQ(read[i].method, 8) << inputs[i].name;
    EXPECT_EQ(read[i].externalAttributes, 0x20u) << inputs[i].name;
    EXPECT_EQ(read[i].dosDate, kDosStamp) << inputs[i].name;
  }
}

// A staged file that is read-only (on Windows an attribute of the file, as are compressed,
// encrypted and not indexed) is still marked as a plain file: the package does not depend on
// how the user's disk is set up.
TEST(ArchiveWriter, TheAttributeWordIsThatOfAPlainFileWhateverTheFileCarries) {
  CTempFolder folder;
  std::string path = folder.WriteFile("theme/locked.png", "png");
  // Without the write bits, std::filesystem sets the read-only attribute on Windows; on POSIX just
  // the mode changes. The entry's 0x20, the archive attribute alone, must come out in both cases.
  fs::permissions(path, fs::perms::owner_read);
  std::string package = folder / "out.zip";
  CArchiveWriter writer;
  ASSERT_TRUE(writer.Open(package, folder / "theme", false));
  ASSERT_TRUE(writer.AddFile("locked.png", false));
  ASSERT_TRUE(writer.Close());
  // Windows refuses to delete a read-only file, so write access is given back before the test
  // ends.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  std::vector<ZipFixtureRead> read = ReadZipFixture(package);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].externalAttributes, 0x20u);
}

// Here unzip and Python's zipfile judge the archive, so a mistake shared by the writer and the
// project's own fixture reader would still show.
TEST(ArchiveWriter, OtherReadersAcceptTheArchiveAndSeeTheSameEntries) {
  CTempFolder folder;
  // The second input contains zero bytes, so its length of 8 is given: the mark's two bytes and
  // three 16-bit units. Without the length the string would end at the first zero, after three
  // bytes.
  std::vector<Input> inputs = {
      {"mybluetheme-wallpaper.jpg", RandomBytes(70000, 3)},
      {"mybluetheme-wallpaper.cdf", std::string("\xFF\xFE<\0a\0>\0", 8)},
      {"caf\xC3\xA9.mid", "MThd"},
  };
  for (const auto& input : inputs) {
    std::string path = folder.WriteFile("theme/" + input.name, input.bytes);
    ASSERT_TRUE(FileSystem::SetLastWriteTimeFromDos(path, kDosStamp));
  }
  std::string package = folder / "out.zip";
  CArchiveWriter writer;
  ASSERT_TRUE(writer.Open(package, folder / "theme", false));
  for (const auto& input : inputs) ASSERT_TRUE(writer.AddFile(input.name, false)) << input.name;
  ASSERT_TRUE(writer.Close());

  EXPECT_EQ(ExternalZipCheck::TestStatus(package), 0) << "unzip -t " << package;
  ExternalZipCheck::Archive archive = ExternalZipCheck::ReadEntries(package);
  // The checks below need what Python read, so the test stops when it could not open the archive.
  ASSERT_TRUE(archive.opened) << "python zipfile " << package;
  EXPECT_TRUE(archive.crcsGood);
  EXPECT_EQ(archive.comment, "");
  ASSERT_EQ(archive.entries.size(), inputs.size());
  for (size_t i = 0; i < inputs.size(); ++i) {
    const auto& entry = archive.entries[i];
    EXPECT_EQ(entry.name, inputs[i].name);
    // The files lie directly in the base folder, so a separator of either kind would mean that
    // part of the folder's path leaked into the name.
    EXPECT_EQ(entry.name.find_first_of("/\\"), std::string::npos) << entry.name;
    EXPECT_TRUE(entry.bytes == inputs[i].bytes) << entry.name;
    EXPECT_EQ(entry.method, 8) << entry.name;
    EXPECT_EQ(entry.externalAttributes, 0x20u) << entry.name;
    // minizip itself marks an entry as text when zlib's deflate took its data for text.
    EXPECT_EQ(entry.internalAttributes & ~1u, 0u) << entry.name;
    // An empty extra field means that the entry's time rests on the MS-DOS stamp alone, with no
    // finer time beside it.
    EXPECT_EQ(entry.extra, "") << entry.name;
    EXPECT_EQ(entry.comment, "") << entry.name;
    // These are the fields of kDosStamp unpacked: 41 + 1980 = 2021, month 3, day 4, 05:06, and 4 *
    // 2 = 8 seconds.
    EXPECT_EQ(entry.dateTime, (std::vector<int>{2021, 3, 4, 5, 6, 8})) << entry.name;
  }
}

// Readers take a name without bit 11 for their old code page and show UTF-8 as mojibake;
// Info-ZIP's unzip does so for a name from the MS-DOS host even with the bit.
TEST(ArchiveWriter, OnlyUtf8NamesBeyondAsciiAreMarkedAsUtf8FromAWindowsHost) {
  // The last two columns are the flag word and the host expected. Plain ASCII reads the same in
  // the old code pages and in UTF-8, so it needs neither mark, while both two-byte and four-byte
  // sequences need both.
  ExpectNamesMarked({
      {"ASCII", "plain-wallpaper.png", 0, 0},
      {"UTF-8", "caf\xC3\xA9-wallpaper.png", kUtf8Flag, kNtfsHost},
      {"four-byte UTF-8", "\xF0\x9F\x8E\xB5-msg-snd.mid", kUtf8Flag, kNtfsHost},
  });
}

TEST(ArchiveWriter, EveryDeflateEngineWritesEntriesThatEveryReaderAccepts) {
  CTempFolder folder;
  std::string text;
  // The loop ends by size, not by count. The key runs through 0, 7, 14 and, at i = 143, 1001 %
  // 1000 = 1, so the lines resemble each other without being equal: text that deflates well but is
  // not one long run.
  for (int i = 0; text.size() < 300000; ++i) {
    text += "<res key=\"image_" + std::to_string(i * 7 % 1000) + "\" file=\"skin/" +
            std::to_string(i) + ".png\"/>\n";
  }
  // With a whole-file limit of 100 kB: held whole, streamed, and the sample as the whole file.
  std::vector<Input> inputs = {
      {"text-whole.cdf", text.substr(0, 90000)},  {"text-streamed.cdf", text},
      {"noise-whole.jpg", RandomBytes(90000, 4)}, {"noise-streamed.mp3", RandomBytes(250000, 5)},
      {"noise-small.png", RandomBytes(3000, 6)},  {"empty.wav", ""},
  };
  for (const auto& input : inputs) folder.WriteFile("theme/" + input.name, input.bytes);
  std::string package = folder / "out.zip";
  // The limits are a whole-file size of 100000 and a sample of 4096 bytes. So 90000 bytes are held
  // whole, 250000 and more are streamed, and 3000 bytes fit entirely in the sample; the default
  // limits would need other sizes to reach these paths.
  CArchiveWriter writer(CEntryDeflater::Limits{100000, 4096});
  ASSERT_TRUE(writer.Open(package, folder / "theme", false));
  for (const auto& input : inputs) ASSERT_TRUE(writer.AddFile(input.name, false)) << input.name;
  ASSERT_TRUE(writer.Close());

  EXPECT_EQ(ExternalZipCheck::TestStatus(package), 0) << "unzip -t " << package;
  ExternalZipCheck::Archive archive = ExternalZipCheck::ReadEntries(package);
  ASSERT_TRUE(archive.opened) << "python zipfile " << package;
  EXPECT_TRUE(archive.crcsGood);
  // The archive is also read with the fixture reader, so each input's bytes are compared twice,
  // through independent readers.
  std::vector<ZipFixtureRead> read = ReadZipFixture(package);
  ASSERT_EQ(archive.entries.size(), inputs.size());
  ASSERT_EQ(read.size(), inputs.size());
  for (size_t i = 0; i < inputs.size(); ++i) {
    EXPECT_TRUE(archive.entries[i].bytes == inputs[i].bytes) << inputs[i].name;
    EXPECT_EQ(archive.entries[i].method, 8) << inputs[i].name;
    EXPECT_TRUE(read[i].bytes == inputs[i].bytes) << inputs[i].name;
  }
}

TEST(ArchiveWriter, TimeStampIsTheLocalLastWriteTime) {
  CTempFolder folder;
  std::string path = folder.WriteFile("now.txt", "now");
  // The epoch of the file clock differs between standard libraries, so the time is converted to
  // the system clock before it is counted in seconds since 1970.
  auto since = fs::file_time_type::clock::to_sys(fs::last_write_time(path)).time_since_epoch();
  std::time_t written = std::chrono::duration_cast<std::chrono::seconds>(since).count();
  // std::localtime returns a pointer to storage that later calls may overwrite, so the result is
  // copied at once.
  std::tm local = *std::localtime(&written);
  std::string package = folder / "out.zip";
  CArchiveWriter writer;
  ASSERT_TRUE(writer.Open(package, folder.Path(), false));
  ASSERT_TRUE(writer.AddFile("now.txt", false));
  ASSERT_TRUE(writer.Close());
  ExternalZipCheck::Archive archive = ExternalZipCheck::ReadEntries(package);
  ASSERT_EQ(archive.entries.size(), 1u);
  // tm_year counts from 1900 and tm_mon from 0, hence the additions. MS-DOS times hold half the
  // seconds, rounded down: 37 / 2 * 2 gives 36.
  std::vector<int> expected = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                               local.tm_hour,        local.tm_min,     local.tm_sec / 2 * 2};
  EXPECT_EQ(archive.entries[0].dateTime, expected);
}

TEST(ArchiveWriter, TimesBeforeTheMsDosEpochAreKeptAtItsStart) {
  CTempFolder folder;
  std::string path = folder.WriteFile("old.txt", "old");
  // 86400 * 365 seconds after the start of 1970 is 1971-01-01 UTC, which is before 1980 in each
  // time zone. The result expected is therefore the first moment MS-DOS can hold, not a wrapped
  // year.
  fs::last_write_time(path, fs::file_time_type::clock::from_sys(
                                std::chrono::sys_seconds(std::chrono::seconds(86400 * 365))));
  std::string package = folder / "out.zip";
  CArchiveWriter writer;
  ASSERT_TRUE(writer.Open(package, folder.Path(), false));
  ASSERT_TRUE(writer.AddFile("old.txt", false));
  ASSERT_TRUE(writer.Close());
  ExternalZipCheck::Archive archive = ExternalZipCheck::ReadEntries(package);
  ASSERT_EQ(archive.entries.size(), 1u);
  EXPECT_EQ(archive.entries[0].dateTime, (std::vector<int>{1980, 1, 1, 0, 0, 0}));
}

TEST(ArchiveWriter, ClampedTimesStampOnlyNewerFilesWithTheMoment) {
  CTempFolder folder;
  std::string older = folder.WriteFile("older.txt", "older");
  std::string newer = folder.WriteFile("newer.txt", "newer");
  ASSERT_TRUE(FileSystem::SetLastWriteTimeFromDos(older, kDosStamp));
  // 2022-06-01 12:00:00 local time, and that moment and an odd second more.
  constexpr uint32_t kClampStamp = ((42u << 9 | 6u << 5 | 1u) << 16) | (12u << 11);
  // The stamp is local time while ClampTimesTo takes seconds since 1970 UTC, so it is converted.
  // This way the test does not depend on the time zone of the machine.
  std::optional<int64_t> clamp = FileSystem::SecondsFromDos(kClampStamp);
  ASSERT_TRUE(clamp);
  // The second pass clamps to 12:00:01. The odd second is lost when it is halved, 1 / 2 = 0, so
  // both passes must give the same stamp.
  for (int64_t latest : {*clamp, *clamp + 1}) {
    std::string package = folder / "out.zip";
    CArchiveWriter writer;
    // The moment is set before Open here, which shows that opening an archive does not clear it.
    writer.ClampTimesTo(latest);
    ASSERT_TRUE(writer.Open(package, folder.Path(), false));
    ASSERT_TRUE(writer.AddFile("older.txt", false));
    ASSERT_TRUE(writer.AddFile("newer.txt", false));
    ASSERT_TRUE(writer.Close());
    std::vector<ZipFixtureRead> read = ReadZipFixture(package);
    ASSERT_EQ(read.size(), 2u) << latest;
    // The older file is from March 2021, before the clamp of June 2022, so it keeps its own time.
    // The newer one was written during this run and so gets the moment.
    EXPECT_EQ(read[0].dosDate, kDosStamp) << latest;
    EXPECT_EQ(read[1].dosDate, kClampStamp) << latest;
  }
  // Without a moment, and after it is taken back, the file's own time is the entry's.
  CArchiveWriter writer;
  // A moment is set first so that the following nullopt has something to remove; on a fresh
  // writer, a call that did nothing would pass as well.
  writer.ClampTimesTo(*clamp);
  writer.ClampTimesTo(std::nullopt);
  ASSERT_TRUE(writer.Open(folder / "free.zip", folder.Path(), false));
  ASSERT_TRUE(writer.AddFile("newer.txt", false));
  ASSERT_TRUE(writer.Close());
  std::vector<ZipFixtureRead> read = ReadZipFixture(folder / "free.zip");
  ASSERT_EQ(read.size(), 1u);
  // An MS-DOS date-time has the year in its highest bits and the seconds in its lowest, so
  // comparing the numbers compares the times.
  EXPECT_GT(read[0].dosDate, kClampStamp);
}

TEST(ArchiveWriter, CountsEntriesAndBytesUntilClosed) {
  CTempFolder folder;
  folder.WriteFile("a", std::string(5000, 'a'));
  folder.WriteFile("b", std::string(3, 'b'));
  CArchiveWriter writer;
  ASSERT_TRUE(writer.Open(folder / "out.zip", folder.Path(), false));
  EXPECT_EQ(writer.GetEntryCount(), 0u);
  ASSERT_TRUE(writer.AddFile("a", false));
  ASSERT_TRUE(writer.AddFile("b", false));
  EXPECT_EQ(writer.GetEntryCount(), 2u);
  // The count is of file bytes before deflating, 5000 + 3; the run of 5000 equal letters takes far
  // less room in the archive.
  EXPECT_EQ(writer.GetByteCount(), 5003u);
  EXPECT_TRUE(writer.Close());
  // Close sets the counts and the base folder back, so a caller who wants to report them has to
  // read them before closing.
  EXPECT_EQ(writer.GetEntryCount(), 0u);
  EXPECT_EQ(writer.GetByteCount(), 0u);
  EXPECT_EQ(writer.GetBaseFolder(), "");
  EXPECT_FALSE(writer.IsOpen());
}

TEST(ArchiveWriter, EntryNamesAreRelativeToTheBaseFolder) {
  CTempFolder folder;
  folder.WriteFile("theme/x.txt", "x");
  folder.WriteFile("theme/sub/y.txt", "y");
  // The rows show what a name loses on its way to an entry: a leading "." component, the base
  // folder in front of an absolute path, and, with flatten, all folders. Backslashes become "/".
  struct Case {
    std::string name;
    bool flatten;
    std::string entry;
  } cases[] = {
      {"x.txt", false, "x.txt"},
      {"./x.txt", false, "x.txt"},
      {".\\x.txt", false, "x.txt"},
      {"sub/y.txt", false, "sub/y.txt"},
      {"sub\\y.txt", false, "sub/y.txt"},
      {folder / "theme/x.txt", false, "x.txt"},
      {folder / "theme/sub/y.txt", false, "sub/y.txt"},
      {"sub/y.txt", true, "y.txt"},
      {"sub\\y.txt", true, "y.txt"},
  };
  for (const auto& c : cases) {
    // Names are this system's paths: where '\\' is part of a name, those rows name no file.
    if (c.name.find('\\') != std::string::npos && !HostPath::IsSeparator('\\')) continue;
    std::string package = folder / "out.zip";
    CArchiveWriter writer;
    ASSERT_TRUE(writer.Open(package, folder / "theme", false));
    EXPECT_TRUE(writer.AddFile(c.name, c.flatten)) << c.name;
    ASSERT_TRUE(writer.Close());
    // Comparing the whole list checks both the name and that the archive has exactly one entry.
    EXPECT_EQ(NamesOf(ReadZipFixture(package)), std::vector<std::string>{c.entry}) << c.name;
  }
}

TEST(ArchiveWriter, NamesOutsideTheBaseFolderAndFoldersAreRefused) {
  CTempFolder folder;
  folder.WriteFile("outside.txt", "secret");
  folder.WriteFile("theme/ok.txt", "ok");
  folder.WriteFile("theme/sub/z.txt", "z");
  // outside.txt exists, so the rows that lead to it with "/" or by its full path fail because of
  // where it lies, not because it is missing. "sub/../../outside.txt" starts inside the base
  // folder and still climbs out; "sub" is a real folder, as it holds z.txt.
  struct Case {
    std::string name;
    bool flatten;
  } cases[] = {
      {"../outside.txt", false},
      {"..\\outside.txt", false},
      {"sub/../../outside.txt", false},
      {folder / "outside.txt", false},
      {"sub", false},
      {"missing.txt", false},
      {"", false},
  };
  std::string package = folder / "out.zip";
  CArchiveWriter writer;
  ASSERT_TRUE(writer.Open(package, folder / "theme", false));
  // One writer takes all the refusals. That ok.txt is added afterwards and is the sole entry shows
  // that a refused name leaves the archive open and adds nothing to it.
  for (const auto& c : cases) EXPECT_FALSE(writer.AddFile(c.name, c.flatten)) << c.name;
  EXPECT_TRUE(writer.AddFile("ok.txt", false));
  ASSERT_TRUE(writer.Close());
  EXPECT_EQ(NamesOf(ReadZipFixture(package)), std::vector<std::string>{"ok.txt"});
}

TEST(ArchiveWriter, ReadFailureFailsTheFileAndTheArchiveStaysReadable) {
  CTempFolder folder;
  std::string package = folder / "out.zip";
  CArchiveWriter writer;
  ASSERT_TRUE(writer.Open(package, "/proc/self", false));
  // Linux reports a size of 0 for this file although reading it gives text, so the entry has to
  // come from the bytes read and not from the size.
  ASSERT_TRUE(writer.AddFile("status", false));
  // Reading the process's own memory at offset 0 fails: nothing is mapped there.
  EXPECT_FALSE(writer.AddFile("mem", false));
  ASSERT_TRUE(writer.Close());
  EXPECT_EQ(ExternalZipCheck::TestStatus(package), 0);
  ExternalZipCheck::Archive archive = ExternalZipCheck::ReadEntries(package);
  ASSERT_TRUE(archive.opened);
  // Only the first entry is looked at. Whether the failed file leaves an entry behind is left
  // open; what matters is that the archive passes the test and the earlier entry is whole.
  ASSERT_FALSE(archive.entries.empty());
  EXPECT_EQ(archive.entries[0].name, "status");
  EXPECT_NE(archive.entries[0].bytes.find("Name:"), std::string::npos);
}

TEST(ArchiveWriter, OpenFailsWithoutAUsablePath) {
  CTempFolder folder;
  // A folder at the path cannot be replaced by a file, which makes the third way to fail, after
  // the empty path and the missing parent folder.
  fs::create_directory(folder / "taken.zip");
  for (const std::string& path :
       {std::string(), folder / "missing/out.zip", folder / "taken.zip"}) {
    CArchiveWriter writer;
    EXPECT_FALSE(writer.Open(path, folder.Path(), false)) << "path '" << path << "'";
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_FALSE(writer.AddFile("x", false));
    EXPECT_TRUE(writer.Close()) << "nothing open, nothing to fail";
  }
  // Open must not create the parent folders of the path.
  EXPECT_FALSE(fs::exists(folder / "missing"));
}

TEST(ArchiveWriter, ExistingArchiveIsReplaced) {
  CTempFolder folder;
  folder.WriteFile("new.txt", "new");
  std::string package = folder / "out.zip";
  ASSERT_TRUE(WriteZipFixture(package, {{"old.txt", std::string(100000, 'o')}}));
  CArchiveWriter writer;
  ASSERT_TRUE(writer.Open(package, folder.Path(), false));
  ASSERT_TRUE(writer.AddFile("new.txt", false));
  ASSERT_TRUE(writer.Close());
  EXPECT_EQ(NamesOf(ReadZipFixture(package)), std::vector<std::string>{"new.txt"});
  // Headers, name and three bytes of data take little over a hundred bytes. The size is checked
  // because remains of the old archive in the file could go unnoticed by a reader that follows the
  // central directory.
  EXPECT_LT(fs::file_size(package), 1000u);
}

TEST(ArchiveWriter, ArchiveWithoutEntriesIsValid) {
  CTempFolder folder;
  std::string package = folder / "out.zip";
  CArchiveWriter writer;
  ASSERT_TRUE(writer.Open(package, folder.Path(), false));
  ASSERT_TRUE(writer.Close());
  ExternalZipCheck::Archive archive = ExternalZipCheck::ReadEntries(package);
  EXPECT_TRUE(archive.opened);
  EXPECT_TRUE(archive.entries.empty());
  EXPECT_EQ(fs::file_size(package), 22u) << "just the end of the central directory";
}

// Close is not called anywhere here: the second Open has to finish first.zip, and the destructor
// at the end of the block finishes second.zip. Both are read after the block, since an archive has
// no central directory until it is closed.
TEST(ArchiveWriter, DestructionAndReopeningCloseTheArchive) {
  CTempFolder folder;
  folder.WriteFile("a.txt", "a");
  {
    CArchiveWriter writer;
    ASSERT_TRUE(writer.Open(folder / "first.zip", folder.Path(), false));
    ASSERT_TRUE(writer.AddFile("a.txt", false));
    ASSERT_TRUE(writer.Open(folder / "second.zip", folder.Path(), false));
    ASSERT_TRUE(writer.AddFile("a.txt", false));
  }
  for (const char* name : {"first.zip", "second.zip"}) {
    EXPECT_EQ(ExternalZipCheck::TestStatus(folder / name), 0) << name;
    EXPECT_EQ(NamesOf(ReadZipFixture(folder / name)), std::vector<std::string>{"a.txt"}) << name;
  }
}

TEST(ArchiveWriter, BaseFolderIsGivenOrTakenFromThePath) {
  CTempFolder folder;
  // A missing base and an empty one differ: without a value the folder of the path is taken, while
  // an empty string stays empty. A given folder ends in exactly one separator, whether or not it
  // came with one.
  struct Case {
    std::optional<std::string> given;
    std::string base;
  } cases[] = {
      {std::nullopt, folder.Path() + HostPath::kSeparator},
      {folder / "theme", folder / "theme/"},
      {folder / "theme/", folder / "theme/"},
      {std::string(), ""},
  };
  for (const auto& c : cases) {
    CArchiveWriter writer;
    // The view points into the string held by the cases array, which outlives the writer.
    std::optional<std::string_view> given;
    if (c.given) given = *c.given;
    // No folder "sub" was created, so "sub/.." has to be resolved in the path itself before the
    // file is made; the expected base folder has no trace of it.
    ASSERT_TRUE(writer.Open(folder / "sub/../out.zip", given, false));
    EXPECT_EQ(writer.GetBaseFolder(), c.base) << c.given.value_or("(none)");
  }
  EXPECT_TRUE(fs::exists(folder / "out.zip"));
}

TEST(ArchiveWriter, AppendingToNothingCreatesANewArchive) {
  CTempFolder folder;
  folder.WriteFile("a.txt", "a");
  CArchiveWriter writer;
  // Append is asked for, but no file is there to append to, so the result must equal that of a
  // plain Open.
  ASSERT_TRUE(writer.Open(folder / "new.zip", folder.Path(), true));
  ASSERT_TRUE(writer.AddFile("a.txt", false));
  ASSERT_TRUE(writer.Close());
  EXPECT_EQ(NamesOf(ReadZipFixture(folder / "new.zip")), std::vector<std::string>{"a.txt"});
}
