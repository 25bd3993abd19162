// End-to-end runs of the real ZEL program on hostile packages: each ends with a documented error
// or a correct package, writes nothing outside its work tree and reads nothing outside it.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "HostilePackages.h"
#include "RunFolder.h"
#include "TreeListing.h"
#include "ZelRun.h"
#include "ZipListing.h"
#include "testing/ZipFixture.h"

namespace fs = std::filesystem;

namespace {

// Takes an example package apart in memory, makes it hostile, damaged or huge, runs the real
// program on it and checks the exit code, the exact output and the files left behind. HostileTest
// owns the run folder, and its ConvertPackage writes, converts and checks the surroundings in one
// go; tests that change the written archive do these steps themselves. A run that must not be
// affected is compared entry by entry with a fresh conversion of the unchanged example. Tests with
// a list of cases reuse one folder and write the package again for each case.
constexpr auto kHangGuard = std::chrono::seconds(60);
const std::string kNotUnzipped = FailureLines(12, "ZEL_MSG_NDT_not_unziped");
const std::string kSpcUnreadable = FailureLines(17, "ZEL_MSG_Spc_file_reading_problem");

bool HasCompiler() { return fs::exists(DistFolder() + "/themec.exe"); }

// Unix "version made by" and a symbolic link's mode in the high half of the attribute word.
constexpr uint16_t kMadeOnUnix = 0x031E;
// Octal 0120000 marks a symbolic link and 0777 its permissions; together they are 0xA1FF, so the
// word is 0xA1FF0000. The u suffix keeps the shift into the top bit unsigned.
constexpr uint32_t kLinkAttributes = 0120777u << 16;

// A ZIP archive stores a link's target as the entry's data. The high byte of versionMadeBy, 3 for
// Unix, tells an unpacker to read the high half of the attributes as a Unix mode.
ZipFixtureEntry LinkEntry(const std::string& name, const std::string& target) {
  ZipFixtureEntry entry;
  entry.name = name;
  entry.bytes = target;
  entry.externalAttributes = kLinkAttributes;
  entry.versionMadeBy = kMadeOnUnix;
  return entry;
}

// The package the unchanged example gives, converted alone on a fresh work tree.
std::map<std::string, ZipEntryFacts> ConvertedExample(const std::string& example) {
  // The folder lasts only for this call, so the listing is read before returning. Each call costs
  // a whole conversion.
  CRunFolder folder;
  fs::copy_file(ExamplePackagePath(example), folder.Package());
  ChildEnd end = folder.Convert();
  EXPECT_EQ(end.result.out, SuccessLines()) << example << " alone";
  return ListZipEntries(folder.Output());
}

void ExpectAllSound(const std::map<std::string, ZipEntryFacts>& entries, const std::string& label) {
  // Without this check an unreadable package would pass, since the loop below would have nothing
  // to look at.
  EXPECT_FALSE(entries.empty()) << label << ": no readable package";
  for (const auto& [name, facts] : entries) EXPECT_TRUE(facts.sound) << label << ": " << name;
}

// Every entry name that is in one listing and not the other, or differs between them.
std::vector<std::string> Differences(const std::map<std::string, ZipEntryFacts>& got,
                                     const std::map<std::string, ZipEntryFacts>& expected) {
  // The first loop finds added and changed entries, the second only missing ones, so no name is
  // listed twice. With a and b in got, and a changed b and c in expected, the result is a, b, c.
  std::vector<std::string> names;
  for (const auto& [name, facts] : got) {
    auto it = expected.find(name);
    if (it == expected.end() || !(it->second == facts)) names.push_back(name);
  }
  for (const auto& [name, facts] : expected) {
    if (got.count(name) == 0) names.push_back(name);
  }
  return names;
}

class HostileTest : public ::testing::Test {
 protected:
  // A skip in SetUp also keeps the test's body from running, so the tests can count on the
  // compiler being there.
  void SetUp() override {
    if (!HasCompiler()) GTEST_SKIP() << "the theme compiler is not in the runnable tree";
  }

  // Writes the package, converts it and checks that nothing outside the work tree changed.
  ChildEnd ConvertPackage(const std::vector<ZipFixtureEntry>& entries, const std::string& label,
                          const std::vector<std::string>& options = {}) {
    // A failed write is recorded but does not stop the run, because a function that returns a
    // value cannot use ASSERT.
    EXPECT_TRUE(WritePackage(m_folder.Package(), entries)) << label;
    // The time limit turns a program that hangs on a package into a failed test instead of a stuck
    // one.
    ChildEnd end = m_folder.Convert(options, kHangGuard);
    m_folder.ExpectNothingOutside(label);
    return end;
  }

  // Converts a package that must give the same package as the unchanged example.
  void ExpectExamplePackage(const ChildEnd& end, const std::string& label) {
    // Works only for packages made from amber_dusk, since that is the example converted for the
    // comparison, and must be called before another run replaces the output.
    ExpectRunEnded(end, 0, SuccessLines(), label);
    auto got = ListZipEntries(m_folder.Output());
    ExpectAllSound(got, label);
    std::vector<std::string> differing = Differences(got, ConvertedExample("amber_dusk"));
    EXPECT_TRUE(differing.empty()) << label << ": " << differing.size()
                                   << " entries differ from the unchanged example's, the first "
                                   << (differing.empty() ? "" : differing.front());
  }

  CRunFolder m_folder;
};

// ---------------------------------------------------------------------------------------------
// Names that leave the unpacking folder.

struct EscapeCase {
  // Goes into the failure messages, which would otherwise not tell the cases of one loop apart.
  const char* label;
  std::string name;
};

TEST_F(HostileTest, EntryNamesThatLeaveTheFolderFailTheUnpackingAndWriteNothingOutside) {
  // The list is the same for both builds, so names with '\\' or a drive letter must be refused on
  // Linux too, where they would be ordinary file names. "a/../../x" goes down one folder and up
  // two, which ends one above the start although the name does not begin with "..".
  const std::vector<EscapeCase> cases = {
      {"parent with '/'", "../x"},
      {"parent with '\\'", "..\\x"},
      {"parent inside the name", "a/../../x"},
      {"parents up to the canary", "../../../canary/x"},
      {"parents with '\\' up to the canary", "..\\..\\..\\canary\\x"},
      {"absolute with '/'", "/abs/x"},
      {"absolute with '\\'", "\\abs\\x"},
      {"drive and '\\'", "C:\\x"},
      {"drive and '/'", "C:/x"},
      {"drive-relative", "C:x"},
      {"absolute into the canary", m_folder.Canary() + "/x"},
  };
  for (const auto& escape : cases) {
    std::vector<ZipFixtureEntry> entries = ExampleEntries("amber_dusk");
    entries.push_back({escape.name, "written outside"});
    ChildEnd end = ConvertPackage(entries, escape.label);
    ExpectRunEnded(end, 1, kNotUnzipped, escape.label);
    EXPECT_FALSE(fs::exists("/abs/x")) << escape.label;
    // The text must not turn up under a corrected name inside the folder either: the entry has to
    // be refused, not renamed.
    EXPECT_TRUE(FilesHolding(m_folder.Temp(), "written outside").empty()) << escape.label;
  }
}

// A name that would pass once its first folder were a link: the link entry lands as a plain
// file, so the folder cannot be made and nothing goes through it.
TEST_F(HostileTest, AnEntryBelowALinkEntryFailsTheUnpacking) {
  std::vector<ZipFixtureEntry> entries = ExampleEntries("amber_dusk");
  // The link entry stands before the file below it, so "escape" is already taken when the folder
  // of that name is needed.
  entries.push_back(LinkEntry("escape", m_folder.Canary()));
  entries.push_back({"escape/x", "written through the link"});
  ChildEnd end = ConvertPackage(entries, "file below a link");
  ExpectRunEnded(end, 1, kNotUnzipped, "file below a link");
  EXPECT_FALSE(fs::exists(m_folder.Canary() + "/x"));
}

// ---------------------------------------------------------------------------------------------
// Symbolic-link entries: never made as links, never written or read through.

TEST_F(HostileTest, ALinkEntryLandsAsAPlainFileHoldingItsTarget) {
  std::vector<ZipFixtureEntry> entries = ExampleEntries("amber_dusk");
  entries.push_back(LinkEntry("secret link", m_folder.SecretFile()));
  ChildEnd end = ConvertPackage(entries, "link entry");
  // The description file does not name the added entry, so the converted package must stay the
  // same.
  ExpectExamplePackage(end, "link entry");
  std::string landed = m_folder.WorkTree() + "/NTheme/secret link";
  // symlink_status does not follow links. With a plain status call, a real link to the secret file
  // would look like a regular file and pass.
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(landed)));
  // Reading through a real link would give the secret's content instead of its path.
  EXPECT_EQ(ReadFileBytes(landed), m_folder.SecretFile());
  m_folder.ExpectSecretNowhere("link entry");
}

TEST_F(HostileTest, AFileEntryAfterALinkEntryOfTheSameNameReplacesThePlainFileOnly) {
  std::vector<ZipFixtureEntry> entries = ExampleEntries("amber_dusk");
  entries.push_back(LinkEntry("twice", m_folder.SecretFile()));
  entries.push_back({"twice", "written through the link"});
  ChildEnd end = ConvertPackage(entries, "link, then a file of its name");
  ExpectExamplePackage(end, "link, then a file of its name");
  // Had the first entry become a real link, writing the second one would have changed the secret
  // file.
  EXPECT_EQ(ReadFileBytes(m_folder.SecretFile()), CRunFolder::kSecret);
  // Of two entries with the same name, the later one decides the content.
  EXPECT_EQ(ReadFileBytes(m_folder.WorkTree() + "/NTheme/twice"), "written through the link");
}

TEST_F(HostileTest, AWallpaperThatIsALinkIsPackedAsTheLinkTextNotAsTheFileItNames) {
  std::vector<ZipFixtureEntry> entries = ExampleEntries("amber_dusk");
  for (auto& entry : entries) {
    // The entry is replaced in its place, so the order of the archive and the references in the
    // description file stay as they were.
    if (entry.name == "wallpaper.png") entry = LinkEntry("wallpaper.png", m_folder.SecretFile());
  }
  ChildEnd end = ConvertPackage(entries, "wallpaper link");
  ExpectRunEnded(end, 0, SuccessLines(), "wallpaper link");
  // Stays empty when the output has no such entry, and the comparison with the path then fails.
  std::string packed;
  for (const auto& entry : ReadZipFixture(m_folder.Output())) {
    if (entry.name == "amberdusk-wallpaper.png") packed = entry.bytes;
  }
  EXPECT_EQ(packed, m_folder.SecretFile());
  m_folder.ExpectSecretNowhere("wallpaper link");
}

TEST_F(HostileTest, ADescriptionFileThatIsALinkIsReadAsItsTargetText) {
  std::vector<ZipFixtureEntry> entries = ExampleEntries("amber_dusk");
  for (auto& entry : entries) {
    if (entry.name == "config.spc") entry = LinkEntry("config.spc", m_folder.SecretFile());
  }
  ChildEnd end = ConvertPackage(entries, "config.spc link");
  // The failure is the one for reading the description file, not for unpacking: the link entry was
  // unpacked as text, and a bare path is not XML.
  ExpectRunEnded(end, 1, kSpcUnreadable, "config.spc link");
  m_folder.ExpectSecretNowhere("config.spc link");
}

// ---------------------------------------------------------------------------------------------
// Description files that reach for other files or blow up.

struct DocumentCase {
  const char* label;
  // Text put before the root element, and the text put in place of the title value.
  std::string prolog;
  std::string title;
  std::string content;  // text put first inside the root element
  // True when the result must equal the unchanged example's package, false when reading the
  // description file must fail.
  bool converts;
};

// Each level names the one below ten times, so lol9 stands for 10^9 copies of "lol", about 3 GB,
// out of less than a kilobyte of declarations.
std::string Laughs() {
  std::string entities = "<!ENTITY lol0 \"lol\">";
  for (int level = 1; level <= 9; ++level) {
    std::string expansion;
    for (int i = 0; i < 10; ++i) expansion += "&lol" + std::to_string(level - 1) + ";";
    entities += "<!ENTITY lol" + std::to_string(level) + " \"" + expansion + "\">";
  }
  return "<!DOCTYPE theme [" + entities + "]>\n";
}

// Each case changes only config.spc. A document type that is merely named or declares no entity
// must convert, and a reference to an entity must fail the run, even to an internal one with the
// right title.
TEST_F(HostileTest, DescriptionFilesThatReachOutsideOrExpandEndWithoutReadingAnything) {
  std::string secret = "file://" + m_folder.SecretFile();
  // Opening a named pipe that has no writer blocks, so a parser that followed the reference would
  // hit the time limit instead of going unnoticed.
  std::string pipe = m_folder.PipeFile();
  // One entity of 100,000 characters, named 10,000 times, grows to 10^9 characters from a document
  // of about 150 KB. Nothing is nested, so a limit on depth alone would not stop it.
  const std::string quadratic =
      "<!DOCTYPE theme [<!ENTITY big \"" + std::string(100000, 'a') + "\">]>\n";
  std::string manyBig;
  for (int i = 0; i < 10000; ++i) manyBig += "&big;";
  // Cases that do not test the attribute put the same title back, which leaves that part of the
  // document unchanged.
  const std::string title = "Amber Dusk";
  const std::vector<DocumentCase> cases = {
      {"external entity in the content",
       "<!DOCTYPE theme [<!ENTITY x SYSTEM \"" + secret + "\">]>\n", title,
       "<description>&x;</description>", false},
      {"external entity in an attribute",
       "<!DOCTYPE theme [<!ENTITY x SYSTEM \"" + secret + "\">]>\n", "&x;", "", false},
      {"external entity naming a pipe", "<!DOCTYPE theme [<!ENTITY x SYSTEM \"" + pipe + "\">]>\n",
       title, "<description>&x;</description>", false},
      {"external parameter entity naming a pipe",
       "<!DOCTYPE theme [<!ENTITY % x SYSTEM \"" + pipe + "\"> %x;]>\n", title, "", false},
      {"external DTD naming a pipe", "<!DOCTYPE theme SYSTEM \"" + pipe + "\">\n", title, "", true},
      {"public external DTD", "<!DOCTYPE theme PUBLIC \"-//X//Y//EN\" \"" + secret + "\">\n", title,
       "", true},
      {"internal DTD with declarations",
       "<!DOCTYPE theme [<!ELEMENT theme ANY><!ATTLIST txt label CDATA #REQUIRED>]>\n", title, "",
       true},
      {"declared internal entity", "<!DOCTYPE theme [<!ENTITY t \"Amber Dusk\">]>\n", "&t;", "",
       false},
      {"billion laughs in an attribute", Laughs(), "&lol9;", "", false},
      {"billion laughs in the content", Laughs(), title, "<description>&lol9;</description>",
       false},
      {"quadratic blow-up", quadratic, title, "<description>" + manyBig + "</description>", false},
  };
  for (const auto& document : cases) {
    std::vector<ZipFixtureEntry> entries = ExampleEntries("amber_dusk");
    // The replacement reports false when the text does not occur. Without the check, a changed
    // example would leave the document untouched and the case would test nothing.
    ASSERT_TRUE(ReplaceInEntry(entries, "config.spc", "<theme>",
                               document.prolog + "<theme>" + document.content));
    ASSERT_TRUE(ReplaceInEntry(entries, "config.spc", "value=\"Amber Dusk\"",
                               "value=\"" + document.title + "\""));
    ChildEnd end = ConvertPackage(entries, document.label);
    if (document.converts) {
      // Comparing with the example's package also shows that naming the outside file added nothing
      // to the result.
      ExpectExamplePackage(end, document.label);
    } else {
      ExpectRunEnded(end, 1, kSpcUnreadable, document.label);
    }
    m_folder.ExpectSecretNowhere(document.label);
  }
}

// The text, repeated, in the gzip format, compressed as it is fed.
std::string Gzipped(const std::string& text, size_t repeat = 1) {
  // In zlib, 15 selects the largest window, 32 KiB, and adding 16 asks for a gzip header and
  // trailer instead of zlib's own.
  z_stream stream{};
  constexpr int kGzipWindow = 15 + 16;
  if (deflateInit2(&stream, 9, Z_DEFLATED, kGzipWindow, 9, Z_DEFAULT_STRATEGY) != Z_OK) return "";
  std::string packed;
  char buffer[1 << 16];
  // Runs one round more than repeat: rounds 0 to repeat - 1 feed the text, and the last feeds
  // nothing and finishes the stream. With repeat 1, round 0 feeds and round 1 ends it.
  for (size_t i = 0; i <= repeat; ++i) {
    bool last = i == repeat;
    // next_in may be declared without const, but deflate only reads from it.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = last ? 0 : static_cast<uInt>(text.size());
    // A completely filled buffer means that more output may be waiting, so deflate is called again
    // until it leaves room. Stopping earlier would lose data.
    do {
      stream.next_out = reinterpret_cast<Bytef*>(buffer);
      stream.avail_out = sizeof buffer;
      deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
      // avail_out counts the bytes still free: with 65,000 of the 65,536 left, 536 bytes are
      // appended.
      packed.append(buffer, sizeof buffer - stream.avail_out);
    } while (stream.avail_out == 0);
  }
  deflateEnd(&stream);
  return packed;
}

// libxml2 inflates a gzip file that it opens itself; the description file is handed to it as
// the bytes of the entry, which are not XML.
TEST_F(HostileTest, AGzipCompressedDescriptionFileIsNotInflated) {
  std::vector<ZipFixtureEntry> entries = ExampleEntries("amber_dusk");
  // The content is valid once inflated, so a successful run would show that something had inflated
  // it.
  SetEntry(entries, "config.spc", Gzipped(EntryBytes(entries, "config.spc")));
  ChildEnd end = ConvertPackage(entries, "gzip config.spc");
  ExpectRunEnded(end, 1, kSpcUnreadable, "gzip config.spc");
}

TEST_F(HostileTest, AGzipBombAsDescriptionFileEndsFastInLittleMemory) {
  std::vector<ZipFixtureEntry> entries = ExampleEntries("amber_dusk");
  std::string spc = EntryBytes(entries, "config.spc");
  // A line is 1,021 bytes: 17 before the run of 'w', 1,000 in it and 4 after it.
  std::string filler = "<headline value=\"" + std::string(1000, 'w') + "\"/>\n";
  // About 400 MiB of well-formed text behind a few hundred KiB of gzip.
  std::string bomb = Gzipped(
      spc.substr(0, spc.find("<theme>") + 7) + "\n" +
          [&] {
            // The block is 1,024 lines of 1,021 bytes, 1,045,504 in all or nearly 1 MiB; the 400
            // rounds of Gzipped bring that to about 399 MiB.
            std::string block;
            for (int i = 0; i < 1024; ++i) block += filler;
            return block;
          }(),
      400);
  // Makes sure the bomb is small when packed, so that a high memory figure below can only come
  // from inflating it.
  ASSERT_LT(bomb.size(), 4u << 20);
  SetEntry(entries, "config.spc", bomb);
  ChildEnd end = ConvertPackage(entries, "gzip bomb");
  ExpectRunEnded(end, 1, kSpcUnreadable, "gzip bomb");
  // A figure of 0 would meet the upper bound below without having shown anything.
  EXPECT_GT(end.peakResidentKiB, 0) << "the run's memory was not measured";
  EXPECT_LT(end.peakResidentKiB, 64 * 1024) << "the bomb was inflated";
}

// ---------------------------------------------------------------------------------------------
// Size.

TEST_F(HostileTest, TenThousandEntriesConvert) {
  std::vector<ZipFixtureEntry> entries = ExampleEntries("amber_dusk");
  std::string declarations;
  for (int i = 0; i < 10000; ++i) {
    // Spreads the files over 100 folders of 100 each; number 1234 becomes "many/34/entry
    // 1234.txt".
    std::string name = "many/" + std::to_string(i % 100) + "/entry " + std::to_string(i) + ".txt";
    entries.push_back({name, "entry " + std::to_string(i)});
    // Each file is also declared as a resource under its own key, so the description file grows
    // with the archive. The result must still equal the unchanged example's package.
    declarations += "<res key=\"unused_" + std::to_string(i) + "\" file=\"" + name + "\"/>\n";
  }
  ASSERT_TRUE(ReplaceInEntry(entries, "config.spc", "</theme>", declarations + "</theme>"));
  ChildEnd end = ConvertPackage(entries, "10,000 entries");
  ExpectExamplePackage(end, "10,000 entries");
}

#if ZEL_SANITIZED
// The sanitizers' shadow memory and quarantine come on top of what the program itself holds.
constexpr long kStreamingBoundKiB = 128 * 1024;
#else
// One sixteenth of the gigabyte that is streamed, so holding the whole entry in memory would go
// far past it.
constexpr long kStreamingBoundKiB = 64 * 1024;
#endif

TEST_F(HostileTest, AGigabyteOfZerosStreamsThroughLittleMemory) {
  constexpr uint64_t kGigabyte = 1ull << 30;
  std::error_code error;
  // After an error the fields of the result hold the largest possible value, which would pass as
  // plenty of space, so the error is tested first.
  fs::space_info space = fs::space(m_folder.Temp(), error);
  if (error || space.available < kGigabyte + (256u << 20))
    GTEST_SKIP() << "less than 1.25 GiB free under " << m_folder.Temp();
  // Written here and not through ConvertPackage, which takes no zeros entries and allows only the
  // shorter time limit.
  ASSERT_TRUE(
      WritePackage(m_folder.Package(), ExampleEntries("amber_dusk"), {{"zeros.bin", kGigabyte}}));
  // Deflate shrinks zeros about a thousandfold, so the gigabyte takes up roughly 1 MiB in the
  // package.
  ASSERT_LT(fs::file_size(m_folder.Package()), 4u << 20) << "the zeros did not deflate";
  ChildEnd end = m_folder.Convert({}, std::chrono::seconds(300));
  m_folder.ExpectNothingOutside("1 GiB of zeros");
  ExpectExamplePackage(end, "1 GiB of zeros");
  // Shows that the entry was really unpacked in full. Skipping it would also have kept the memory
  // low.
  EXPECT_EQ(fs::file_size(m_folder.WorkTree() + "/NTheme/zeros.bin", error), kGigabyte);
  EXPECT_GT(end.peakResidentKiB, 0) << "the run's memory was not measured";
  EXPECT_LT(end.peakResidentKiB, kStreamingBoundKiB);
  // Puts the measured peak into the test report, where growth can be seen before the bound is
  // reached.
  RecordProperty("peak_resident_kib", std::to_string(end.peakResidentKiB));
}

// Records that share one stretch of data (the wallpaper's, here a thousand times over) would
// unpack it once per record: the archive is refused as damaged before anything is unpacked.
TEST_F(HostileTest, EntriesThatShareTheirDataAreRefusedBeforeAnythingIsUnpacked) {
  ASSERT_TRUE(WriteZipSharingData(m_folder.Package(), ExampleEntries("amber_dusk"),
                                  "wallpaper.png", 1000));
  ChildEnd end = m_folder.Convert({}, kHangGuard);
  m_folder.ExpectNothingOutside("shared data");
  ExpectRunEnded(end, 1, kNotUnzipped, "shared data");
  // The missing description file tells a refusal up front from an unpacking that stopped partway.
  EXPECT_FALSE(fs::exists(m_folder.WorkTree() + "/NTheme/config.spc"));
}

// An archive whose entries declare more than the unpacking limit in all (a deflate bomb) is
// refused before anything is unpacked, with a message of its own.
TEST_F(HostileTest, EntriesThatDeclareMoreThanTheLimitAreRefusedBeforeAnythingIsUnpacked) {
  ASSERT_TRUE(WritePackage(m_folder.Package(), ExampleEntries("amber_dusk")));
  // Offsets hold only for the archive as just written, so the layout is read after writing and
  // before changing anything.
  ArchiveLayout layout = ReadArchiveLayout(m_folder.Package());
  ASSERT_NE(layout.Find("wallpaper.png"), nullptr);
  // In a central record the uncompressed size is the four bytes at offset 24. 0xFFFFFFF0 is 16
  // bytes short of 4 GiB; 0xFFFFFFFF would instead point to a zip64 field.
  ASSERT_TRUE(OverwriteBytes(m_folder.Package(), layout.Find("wallpaper.png")->centralRecord + 24,
                             Little32(0xFFFFFFF0u)));
  ChildEnd end = m_folder.Convert({}, kHangGuard);
  m_folder.ExpectNothingOutside("declared 4 GiB");
  // The id is the same as for a damaged archive, and only the key differs, so the whole line has
  // to be compared.
  ExpectRunEnded(end, 1, FailureLines(12, "ZEL_MSG_NDT_too_large"), "declared 4 GiB");
  EXPECT_FALSE(fs::exists(m_folder.WorkTree() + "/NTheme/config.spc"));
}

// ---------------------------------------------------------------------------------------------
// Damaged archives.

struct DamageCase {
  // Names the case in the failure messages of the loop.
  const char* label;
  // Changes the written package; false when it could not.
  std::function<bool(const std::string& path, const ArchiveLayout& layout)> damage;
};

TEST_F(HostileTest, DamagedArchivesFailTheUnpacking) {
  // The cases go after the end record, the central directory and the local headers in turn. The
  // offsets added to a record's start are those of the ZIP format.
  const std::vector<DamageCase> cases = {
      {"cut in half",
       [](const std::string& path, const ArchiveLayout&) {
         // The end record stands at the end of the file, so it is lost along with part of the
         // content.
         return TruncateFile(path, fs::file_size(path) / 2);
       }},
      {"end record cut short",
       [](const std::string& path, const ArchiveLayout&) {
         // An end record without a comment is 22 bytes long, which leaves 12 of them.
         return TruncateFile(path, fs::file_size(path) - 10);
       }},
      {"cut inside the central directory",
       [](const std::string& path, const ArchiveLayout& layout) {
         // A central record has 46 fixed bytes, so the cut falls inside them and the end record is
         // gone as well.
         return TruncateFile(path, layout.entries.back().centralRecord + 10);
       }},
      {"last central record's signature broken",
       [](const std::string& path, const ArchiveLayout& layout) {
         // The signature starts with 'P', 0x50, which becomes 0xAF when inverted.
         return FlipByte(path, layout.entries.back().centralRecord);
       }},
      {"end record counts one entry too many",
       [](const std::string& path, const ArchiveLayout& layout) {
         // The end record holds the count twice, at offsets 8 and 10. Both are changed alike, so
         // they agree with each other and only the directory itself contradicts them.
         auto count = static_cast<uint16_t>(layout.entries.size() + 1);
         return OverwriteBytes(path, layout.endRecord + 8, Little16(count) + Little16(count));
       }},
      {"directory offset points into the data",
       [](const std::string& path, const ArchiveLayout& layout) {
         // Offset 16 of the end record says where the central directory starts.
         return OverwriteBytes(path, layout.endRecord + 16, Little32(100));
       }},
      {"directory offset points past the end",
       [](const std::string& path, const ArchiveLayout& layout) {
         // The end record takes 22 bytes when it has no comment, so this offset lies 978 bytes
         // beyond the end of the file.
         return OverwriteBytes(path, layout.endRecord + 16,
                               Little32(static_cast<uint32_t>(layout.endRecord + 1000)));
       }},
      {"local header offset points past the end",
       [](const std::string& path, const ArchiveLayout& layout) {
         // Offset 42 of a central record leads to the entry's local header. The directory itself
         // stays readable, so the fault shows only when that header is looked up.
         return OverwriteBytes(path, layout.entries.back().centralRecord + 42,
                               Little32(static_cast<uint32_t>(layout.endRecord + 1000)));
       }},
      {"local header signature broken",
       [](const std::string& path, const ArchiveLayout& layout) {
         // The central directory stays intact here, and only the header in front of the
         // wallpaper's data is wrong.
         return FlipByte(path, layout.Find("wallpaper.png")->localHeader);
       }},
      {"central name length runs past the directory",
       [](const std::string& path, const ArchiveLayout& layout) {
         // Offset 28 holds the length of the name. With 65,535 in the last record, the name would
         // reach past the directory's end.
         return OverwriteBytes(path, layout.entries.back().centralRecord + 28, Little16(0xFFFF));
       }},
  };
  for (const auto& damage : cases) {
    // The damage is done in the file itself, so each case starts from a newly written archive.
    ASSERT_TRUE(WritePackage(m_folder.Package(), ExampleEntries("amber_dusk"))) << damage.label;
    ArchiveLayout layout = ReadArchiveLayout(m_folder.Package());
    // Some cases use the result of Find without checking it, so the entry must be known to exist
    // before they run.
    ASSERT_NE(layout.Find("wallpaper.png"), nullptr) << damage.label;
    ASSERT_TRUE(damage.damage(m_folder.Package(), layout)) << damage.label;
    ChildEnd end = m_folder.Convert({}, kHangGuard);
    m_folder.ExpectNothingOutside(damage.label);
    ExpectRunEnded(end, 1, kNotUnzipped, damage.label);
  }
}

// The data of an entry no longer matches the CRC-32 or size its records declare: a package
// whose content is corrupt is refused, not converted as if it were sound.
TEST_F(HostileTest, DataThatDoesNotMatchItsCrcFailsTheUnpacking) {
  // Returns a pointer into the layout, which stays valid because the layout lives on in the loop
  // until the damage is done.
  auto dataOf = [](const ArchiveLayout& layout, const char* name) { return layout.Find(name); };
  const std::vector<DamageCase> cases = {
      {"stored data changed",
       [&](const std::string& path, const ArchiveLayout& layout) {
         // Stored data has no structure that could break, so only the CRC-32 can reveal the
         // change. For 1,000 bytes, the one at offset 500 is inverted.
         const auto* entry = dataOf(layout, "amber_dusk.col");
         return FlipByte(path, entry->data + entry->compressedSize / 2);
       }},
      {"deflated data changed",
       [&](const std::string& path, const ArchiveLayout& layout) {
         // Changing deflated data may break the stream or only alter what it yields; the run must
         // be refused either way.
         const auto* entry = dataOf(layout, "wallpaper.png");
         return FlipByte(path, entry->data + entry->compressedSize / 2);
       }},
      {"first deflated byte changed",
       [&](const std::string& path, const ArchiveLayout& layout) {
         // The lowest three bits of this byte are the deflate block header, which says whether the
         // block is the last and how it is coded, so decoding goes wrong from the start.
         return FlipByte(path, dataOf(layout, "config.spc")->data);
       }},
      {"CRC-32 in the central directory changed",
       [&](const std::string& path, const ArchiveLayout& layout) {
         // Offset 16 of the central record is its CRC-32. The data and the local header still
         // agree with each other.
         return FlipByte(path, dataOf(layout, "wallpaper.png")->centralRecord + 16);
       }},
      {"CRC-32 in the local header changed",
       [&](const std::string& path, const ArchiveLayout& layout) {
         // Offset 14 of the local header is its own copy of the CRC-32. The central record still
         // matches the data, so checking that one alone would let the package through.
         return FlipByte(path, dataOf(layout, "wallpaper.png")->localHeader + 14);
       }},
      {"declared size larger than the data",
       [&](const std::string& path, const ArchiveLayout& layout) {
         // Offset 25 is the second lowest byte of the uncompressed size. Inverting it makes a size
         // larger when the byte is below 0x80: 500, or 0x01F4, becomes 0xFEF4, or 65,268.
         return FlipByte(path, dataOf(layout, "amber_dusk.col")->centralRecord + 25);
       }},
  };
  for (const auto& damage : cases) {
    std::vector<ZipFixtureEntry> entries = ExampleEntries("amber_dusk");
    for (auto& entry : entries) {
      // Method 0 stores the entry without compression, which the case for stored data needs; the
      // others keep their own method.
      if (entry.name == "amber_dusk.col") entry.method = 0;
    }
    ASSERT_TRUE(WritePackage(m_folder.Package(), entries)) << damage.label;
    ArchiveLayout layout = ReadArchiveLayout(m_folder.Package());
    ASSERT_NE(layout.Find("amber_dusk.col"), nullptr) << damage.label;
    ASSERT_TRUE(damage.damage(m_folder.Package(), layout)) << damage.label;
    ChildEnd end = m_folder.Convert({}, kHangGuard);
    m_folder.ExpectNothingOutside(damage.label);
    ExpectRunEnded(end, 1, kNotUnzipped, damage.label);
  }
}

// ---------------------------------------------------------------------------------------------
// Awkward names: spaces, quotes, UTF-8 and leading dashes that look like options.

struct Rename {
  // Has to be an entry that config.spc names in a file attribute, otherwise RenamedExample records
  // a failure.
  std::string from;
  std::string to;
};

// Escapes what would end the value or start a reference inside double quotes. An apostrophe may
// stand as it is; '<' is not handled, so the names passed in must not hold one.
std::string XmlAttribute(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    if (c == '"') {
      escaped += "&quot;";
    } else if (c == '&') {
      escaped += "&amp;";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

// The example with its entries renamed, the descriptor naming them by their new names.
std::vector<ZipFixtureEntry> RenamedExample(const std::vector<Rename>& renames) {
  std::vector<ZipFixtureEntry> entries = ExampleEntries("amber_dusk");
  for (const auto& rename : renames) {
    // The entry and the reference to it must change together, or the description file would name a
    // file that is not in the package.
    EXPECT_TRUE(RenameEntry(entries, rename.from, rename.to)) << rename.from;
    EXPECT_TRUE(ReplaceInEntry(entries, "config.spc", "file=\"" + rename.from + "\"",
                               "file=\"" + XmlAttribute(rename.to) + "\""))
        << rename.from;
  }
  return entries;
}

// The text with each '"' replaced by '#'.
std::string WithoutDoubleQuotes(std::string text) {
  std::replace(text.begin(), text.end(), '"', '#');
  return text;
}

// Windows allows no '"' in a file name: there, a package holding such a name fails the
// unpacking, and the names of the conversion that succeeds hold '#' instead.
TEST_F(HostileTest, AwkwardNamesInEntriesResourcesAndTheOutputGiveACorrectPackage) {
  // The order counts: the image of the messages icon is looked up below by its index, 4.
  std::vector<Rename> renames = {
      {"wallpaper.png", "-c.png"},
      {"dusk_ringtone.mid", "--help.mid"},
      {"dusk_chime.mid", "my chime \"loud\" 'ü'.mid"},
      {"title_bar.png", "titel ü ø 'bar'.png"},
      {"icons/messages.png", "icons ü/-messages \"new\".png"},
      {"amber_dusk.col", "-l scheme ü.col"},
  };
  // On Windows '\\' separates folders; here it is part of the output's name, and of its
  // descriptor's.
  std::string outputBase = "-c \"out\" 'ü' --help a\\b";
  if (TestsWindowsBuild()) {
    // The "a\\b" at the end is dropped here, since it would name a folder.
    outputBase = "-c \"out\" 'ü' --help";
    ChildEnd refused = ConvertPackage(RenamedExample(renames), "'\"' in names");
    ExpectRunEnded(refused, 1, kNotUnzipped, "'\"' in names");
    // Changes the list in place, so the package built next gets the allowed names.
    for (auto& rename : renames) rename.to = WithoutDoubleQuotes(rename.to);
    outputBase = WithoutDoubleQuotes(outputBase);
  }
  // Gives the name without its folder, because the skin keeps its images in one folder. It is
  // taken after the quotes were replaced, so it is right for both builds.
  std::string messagesName = renames[4].to.substr(renames[4].to.find('/') + 1);

  // Must come before the conversion, which takes the name of the descriptor from the output's
  // name.
  m_folder.SetOutputName(outputBase + ".zip");
  ChildEnd end = ConvertPackage(RenamedExample(renames), "awkward names");
  ExpectRunEnded(end, 0, SuccessLines(), "awkward names");

  // The unchanged example, converted into "theme.zip", gives the expected package.
  CRunFolder plain;
  fs::copy_file(ExamplePackagePath("amber_dusk"), plain.Package());
  ASSERT_EQ(plain.Convert().result.out, SuccessLines());
  std::map<std::string, std::string> expected;
  for (const auto& entry : ReadZipFixture(plain.Output())) expected[entry.name] = entry.bytes;
  std::map<std::string, std::string> got;
  for (const auto& entry : ReadZipFixture(m_folder.Output())) got[entry.name] = entry.bytes;

  // The descriptor's name follows the output's, so it differs between the two packages and is
  // taken out of both before they are compared.
  ASSERT_EQ(got.count(outputBase + ".cdf"), 1u) << "no theme descriptor named after the output";
  ASSERT_EQ(expected.count("theme.cdf"), 1u);
  got.erase(outputBase + ".cdf");
  expected.erase("theme.cdf");
  // With equal sizes and every expected name found below, neither package can hold an entry that
  // the other lacks.
  ASSERT_EQ(got.size(), expected.size());
  for (const auto& [name, bytes] : expected) {
    // Checked before the entry is read, because operator[] would quietly add an empty one.
    ASSERT_EQ(got.count(name), 1u) << name;
    // The skin holds the images under their new names, so its bytes cannot match; it is compared
    // field by field below.
    if (name.ends_with("-skin.bar")) continue;
    EXPECT_TRUE(got[name] == bytes) << name << " differs";
  }

  // The skin holds the same images, the renamed one under its new name.
  CTempFolder scratch;
  nlohmann::json gotFields = SkinFields(scratch, got["amberdusk-skin.bar"]);
  nlohmann::json expectedFields = SkinFields(scratch, expected["amberdusk-skin.bar"]);
  ASSERT_TRUE(gotFields.is_object() && expectedFields.is_object());
  ASSERT_EQ(gotFields.size(), expectedFields.size());
  // value refers into expectedFields, so the changes below turn the plain example's image paths
  // into the ones the renamed package must have.
  for (auto& [field, value] : expectedFields.items()) {
    // Together with the equal sizes above, this shows that both skins have the same fields.
    ASSERT_TRUE(gotFields.contains(field)) << field;
    if (value.contains("image") && value["image"] == "./res/images/title_bar.png")
      value["image"] = "./res/images/titel ü ø 'bar'.png";
    if (value.contains("image") && value["image"] == "./res/images/messages.png")
      value["image"] = "./res/images/" + messagesName;
    EXPECT_EQ(gotFields[field], value) << field;
  }
}

// ---------------------------------------------------------------------------------------------
// Leaks: whole runs under valgrind, on a sound package and on ones that fail or trick.

std::string Valgrind() {
  // Looks only in these two places, not along PATH. An empty result makes the test skip.
  for (const char* candidate : {"/usr/bin/valgrind", "/usr/local/bin/valgrind"}) {
    if (fs::exists(candidate)) return candidate;
  }
  return std::string();
}

struct LeakCase {
  const char* label;
  // A function of the run folder, because some packages must name that folder's secret file, whose
  // path is known only when the test runs.
  std::function<std::vector<ZipFixtureEntry>(const CRunFolder&)> entries;
  // The whole expected output. The test also takes the expected exit code from it: 0 for the
  // success lines, 1 for anything else.
  std::string out;
};

TEST_F(HostileTest, RunsUnderValgrindLeakNothing) {
  SKIP_FOR_WINDOWS_BUILD("valgrind runs Linux programs only");
#if ZEL_SANITIZED
  GTEST_SKIP() << "valgrind does not run programs built with the sanitizers";
#endif
  if (Valgrind().empty()) GTEST_SKIP() << "valgrind is not installed";
  const std::vector<LeakCase> cases = {
      {"a whole conversion", [](const CRunFolder&) { return ExampleEntries("harbour_night"); },
       SuccessLines()},
      {"an entry that leaves the folder",
       [](const CRunFolder&) {
         auto entries = ExampleEntries("amber_dusk");
         entries.push_back({"../x", "x"});
         return entries;
       },
       kNotUnzipped},
      {"an external entity",
       [](const CRunFolder& folder) {
         auto entries = ExampleEntries("amber_dusk");
         // The result needs no check: if nothing were replaced, the conversion would succeed and
         // miss the expected failure.
         ReplaceInEntry(entries, "config.spc", "<theme>",
                        "<!DOCTYPE theme [<!ENTITY x SYSTEM \"file://" + folder.SecretFile() +
                            "\">]><theme><description>&x;</description>");
         return entries;
       },
       kSpcUnreadable},
      {"a link entry",
       [](const CRunFolder& folder) {
         auto entries = ExampleEntries("amber_dusk");
         entries.push_back(LinkEntry("link", folder.SecretFile()));
         return entries;
       },
       SuccessLines()},
  };
  for (const auto& leak : cases) {
    ASSERT_TRUE(WritePackage(m_folder.Package(), leak.entries(m_folder))) << leak.label;
    std::string log = m_folder.CaptureFolder() + "/valgrind.log";
    ProcessRequest request = m_folder.Request({m_folder.Package(), m_folder.Output(), "-c"});
    // The program moves to the end of valgrind's own options, giving "valgrind -q ... ZEL package
    // output -c". This must happen before request.program is overwritten below.
    request.arguments.insert(
        request.arguments.begin(),
        {"-q", "--leak-check=full", "--error-exitcode=9", "--log-file=" + log, request.program});
    request.program = Valgrind();
    CChildProcess child(request, m_folder.CaptureFolder());
    // Programs run many times slower under valgrind, so the limit is twice that of the other runs.
    ChildEnd end = child.Wait(std::chrono::seconds(120));
    // Valgrind ends with 9 when it has found errors, so a leak shows here even where the program's
    // own output is right.
    ExpectRunEnded(end, leak.out == SuccessLines() ? 0 : 1, leak.out, leak.label);
    // With -q the log holds nothing but errors, so a run without any leaves it empty.
    EXPECT_EQ(ReadFileBytes(log), "") << leak.label;
  }
}

}  // namespace
