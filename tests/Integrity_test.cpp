// End-to-end runs of the real ZEL program where a package, an earlier run or the caller's paths
// could make a conversion lose data, report a false success, run foreign bytes or talk on
// standard error: each ends with a sound package or with the error that says why not.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "HostilePackages.h"
#include "RunFolder.h"
#include "ZelRun.h"
#include "ZipListing.h"
#include "testing/RunProcess.h"
#include "testing/TempFolder.h"
#include "testing/ZipFixture.h"

namespace fs = std::filesystem;

namespace {

// Passed as the time limit to conversions, so that a run that hangs fails its test instead of
// stalling the whole suite.
constexpr auto kHangGuard = std::chrono::seconds(60);
const std::string kSpcUnreadable = FailureLines(17, "ZEL_MSG_Spc_file_reading_problem");

bool HasCompiler() { return fs::exists(DistFolder() + "/themec.exe"); }

// The text in UTF-16LE with a byte-order mark; the text must be ASCII.
std::string Utf16LeDocument(const std::string& ascii) {
  // U+FEFF as little-endian bytes. The literal holds no zero byte, so plain assignment keeps both
  // of them.
  std::string bytes = "\xFF\xFE";
  // Each ASCII character becomes its own byte and then a zero high byte, so "Am" gives 41 00 6D 00
  // after the mark. The zero is appended as a char because an appended "\0" literal would count as
  // an empty string.
  for (char c : ascii) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

// GoogleTest builds a new fixture object for each test, so every test starts with its own
// m_folder, while the runs inside one test share its work tree. Several tests rely on that sharing
// to show what an earlier run leaves behind.
class IntegrityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip raised in SetUp also keeps the test body from running, so a tree without the compiler
    // reports skipped tests and not failed ones.
    if (!HasCompiler()) GTEST_SKIP() << "the theme compiler is not in the runnable tree";
  }

  // A copy of the runnable tree's compiler, companion and tag files, where runs then start.
  std::string UseToolCopy() {
    std::string tools = m_folder.Root() / "tools";
    fs::create_directories(tools);
    // copy_file without an overwrite option throws when the target exists, so UseToolCopy can be
    // called only once in a test.
    for (const char* name : {"themec.exe", "themec.lua"})
      fs::copy_file(DistFolder() + "/" + name, tools + "/" + name);
    fs::copy(DistFolder() + "/convtags", tools + "/convtags", fs::copy_options::recursive);
    // Must come before the run that is to use the copy. Tests can then replace or break tool files
    // without touching the runnable tree that the other tests share.
    m_folder.SetToolFolder(tools);
    return tools;
  }

  ChildEnd ConvertPackage(const std::vector<ZipFixtureEntry>& entries, const std::string& label,
                          const std::vector<std::string>& options = {}) {
    // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void. After
    // a failed write the conversion still runs, and the label tells which case it was.
    EXPECT_TRUE(WritePackage(m_folder.Package(), entries)) << label;
    return m_folder.Convert(options, kHangGuard);
  }

  CRunFolder m_folder;
};

// ---------------------------------------------------------------------------------------------
// Nothing of the XML library reaches the console.

struct UndecodableCase {
  const char* label;
  std::string encoding;
  // Not used when utf16 is set: that case damages the title inside the re-encoded document
  // instead.
  std::string title;  // bytes put in place of the title value, in the declared encoding
  bool utf16 = false;
};

TEST_F(IntegrityTest, BytesTheDeclaredEncodingCannotDecodeFailQuietly) {
  // Byte 0x81 has no character in windows-1252. In Shift_JIS it opens a two-byte character, which
  // 0x20 cannot complete. The third case leaves the title empty because the loop builds its bad
  // bytes itself.
  const std::vector<UndecodableCase> cases = {
      {"0x81 in windows-1252", "windows-1252", "Amber \x81 Dusk"},
      {"bad Shift_JIS", "Shift_JIS", "Amber \x81\x20\xA0\xFF Dusk"},
      {"lone UTF-16 surrogate", "UTF-16", "", true},
  };
  for (const auto& c : cases) {
    std::vector<ZipFixtureEntry> entries = ExampleEntries("amber_dusk");
    std::string spc = EntryBytes(entries, "config.spc");
    // Swaps the first "UTF-8" in the descriptor, five characters long, for the declared encoding.
    // If the text were missing, find would give npos and replace would throw, so the case cannot
    // pass with an unchanged descriptor.
    spc.replace(spc.find("UTF-8"), 5, c.encoding);
    if (c.utf16) {
      // A high surrogate followed by a plain letter, in the title value.
      std::string document = Utf16LeDocument(spc);
      // substr(2) drops the byte-order mark, which stands only at the start of the document and
      // would keep the title from being found in the middle.
      std::string title = Utf16LeDocument("Amber Dusk").substr(2);
      // Overwrites the "A" of the title, bytes 41 00, with 00 D8, which is U+D800. The next unit
      // is the "m", not a low surrogate, so the pair stays broken. The explicit length is needed
      // because the literal begins with a zero byte and would otherwise make an empty string.
      document.replace(document.find(title), 2, std::string("\x00\xD8", 2));
      SetEntry(entries, "config.spc", document);
    } else {
      // The search includes the closing quote, but only the ten characters of the title are
      // replaced. The quote stays, so the undecodable bytes are the only thing wrong with the
      // attribute.
      spc.replace(spc.find("Amber Dusk\""), 10, c.title);
      SetEntry(entries, "config.spc", spc);
    }
    ChildEnd end = ConvertPackage(entries, c.label);
    ExpectRunEnded(end, 1, kSpcUnreadable, c.label);
  }
}

// ---------------------------------------------------------------------------------------------
// Files of one name in different folders of the package.

std::string Sha256Of(const std::string& bytes, const CTempFolder& scratch) {
  // Each call writes over the same scratch file, which is fine because the digest is taken before
  // the next call.
  std::string path = scratch.WriteFile("hashed", bytes);
  ProcessResult sum = RunProcess({"sha256sum", {path}, "", {}});
  EXPECT_EQ(sum.exitCode, 0) << sum.err;
  // sha256sum prints 64 hex digits and then the file name; only the digits are kept.
  return sum.out.substr(0, 64);
}

TEST_F(IntegrityTest, FilesOfOneNameInDifferentFoldersKeepTheirOwnBytes) {
  std::vector<ZipFixtureEntry> entries = ExampleEntries("amber_dusk");
  const std::string wallpaper = EntryBytes(entries, "wallpaper.png");
  const std::string saver = EntryBytes(entries, "preview.png");
  const std::string background = EntryBytes(entries, "idle_background.png");
  const std::string titleBar = EntryBytes(entries, "title_bar.png");
  // If the two images of a pair had the same bytes, a mix-up between them would go unseen and the
  // test would prove nothing.
  ASSERT_NE(wallpaper, saver);
  ASSERT_NE(background, titleBar);
  SetEntry(entries, "wall/pic.png", wallpaper);
  SetEntry(entries, "saver/pic.png", saver);
  SetEntry(entries, "a/x.png", background);
  SetEntry(entries, "b/x.png", titleBar);
  // The replacement closes the wallpaper element and opens a second one for the screen saver,
  // which takes over the rest of the original tag. One of the two paths uses a slash and the other
  // a backslash, though both entries are stored with slashes, so both separators have to lead to
  // the right entry.
  ASSERT_TRUE(ReplaceInEntry(entries, "config.spc", "file=\"wallpaper.png\"",
                             "file=\"wall/pic.png\"/><res key=\"screensaver_image\" "
                             "file=\"saver\\pic.png\""));
  ASSERT_TRUE(
      ReplaceInEntry(entries, "config.spc", "file=\"idle_background.png\"", "file=\"a/x.png\""));
  ASSERT_TRUE(ReplaceInEntry(entries, "config.spc", "file=\"title_bar.png\"", "file=\"b\\x.png\""));
  ChildEnd end = ConvertPackage(entries, "one name in two folders");
  ExpectRunEnded(end, 0, SuccessLines(), "one name in two folders");

  std::map<std::string, std::string> package;
  // Indexed by name, so a missing entry later reads as an empty string and fails its comparison.
  for (const auto& entry : ReadZipFixture(m_folder.Output())) package[entry.name] = entry.bytes;
  // Compared inside EXPECT_TRUE so that a failure does not print whole images to the log.
  EXPECT_TRUE(package["amberdusk-wallpaper.png"] == wallpaper) << "the wallpaper";
  EXPECT_TRUE(package["amberdusk-screensaver-img.png"] == saver) << "the screen saver";

  CTempFolder scratch;
  nlohmann::json fields = SkinFields(scratch, package["amberdusk-skin.bar"]);
  // Stops here if the skin could not be read as an object, since indexing another kind of JSON
  // value by key throws.
  ASSERT_TRUE(fields.is_object());
  // The dots belong to one flat key; they are not a path through nested objects. The skin's images
  // are checked by digest, each against the file its own descriptor line named.
  EXPECT_EQ(fields["IdleScreen.Background.image"]["sha256"], Sha256Of(background, scratch));
  EXPECT_EQ(fields["TitleBar.Background.image"]["sha256"], Sha256Of(titleBar, scratch));
}

// ---------------------------------------------------------------------------------------------
// The compiler that runs is the installed one.

TEST_F(IntegrityTest, AContentFileNeverTakesTheCompilersPlace) {
  const std::string installedCompiler = ReadFileBytes(DistFolder() + "/themec.exe");
  const std::string installedCompanion = ReadFileBytes(DistFolder() + "/themec.lua");
  const std::string tools = m_folder.WorkTree() + "/QTheme";
  // Both extensions run in the same work tree, so the second round also meets whatever the first
  // one left.
  for (const char* extension : {".exe", ".lua"}) {
    // A user theme titled "themec" names a preview animation after the file base name alone.
    std::vector<ZipFixtureEntry> entries = ExampleEntries("amber_dusk");
    SetEntry(entries, std::string("anim") + extension, "#!/bin/sh\necho package bytes\n");
    // With this title the animation's final name would be "themec" plus its own extension:
    // anim.exe would land on themec.exe and anim.lua on themec.lua.
    ASSERT_TRUE(ReplaceInEntry(entries, "config.spc", "value=\"Amber Dusk\"", "value=\"themec\""));
    ASSERT_TRUE(ReplaceInEntry(entries, "config.spc", "<res key=\"theme_preview\"",
                               std::string("<res key=\"preview_animation\" file=\"anim") +
                                   extension + "\"/><res key=\"theme_preview\""));
    ChildEnd end = ConvertPackage(entries, extension);
    ExpectRunEnded(end, 1, FailureLines(13, "ZEL_MSG_Resource_not_copied"), extension);
    EXPECT_FALSE(fs::exists(m_folder.Output())) << extension;
    // The refusal alone is not enough: the compiler and its companion in the work tree must still
    // hold the installed bytes.
    EXPECT_TRUE(ReadFileBytes(tools + "/themec.exe") == installedCompiler) << extension;
    EXPECT_TRUE(ReadFileBytes(tools + "/themec.lua") == installedCompanion) << extension;
  }
  // The loop left its last package at this path, so the copy has to overwrite it. The plain
  // example must then convert in the same work tree, which shows that the refused packages did not
  // spoil it.
  fs::copy_file(ExamplePackagePath("amber_dusk"), m_folder.Package(),
                fs::copy_options::overwrite_existing);
  ExpectRunEnded(m_folder.Convert({}, kHangGuard), 0, SuccessLines(), "the next conversion");
}

TEST_F(IntegrityTest, AnUpgradedCompilerRunsInAWorkTreeThatHoldsTheOlderOne) {
  std::string tools = UseToolCopy();
  fs::copy_file(ExamplePackagePath("amber_dusk"), m_folder.Package());
  // This run puts the older compiler into the work tree, which is the state the upgrade then has
  // to cope with.
  ExpectRunEnded(m_folder.Convert({}, kHangGuard), 0, SuccessLines(), "before the upgrade");
  // The new version writes a skin of its own making; for Windows a program of the tests' own.
  const std::string upgraded = TestsWindowsBuild()
                                   ? ReadFileBytes(WindowsTestProgram("zel_upgraded_compiler"))
                                   : "#!/bin/sh\nprintf 'upgraded skin' > \"$2\"\n";
  ASSERT_FALSE(upgraded.empty());
  {
    // Each stream is a temporary that closes at the end of its statement, so the bytes are on disk
    // before the next run. Truncating the existing file, rather than making a new one, keeps its
    // execute permission.
    std::ofstream(tools + "/themec.exe", std::ios::binary | std::ios::trunc) << upgraded;
    std::ofstream(tools + "/themec.lua", std::ios::binary | std::ios::trunc) << "-- upgraded\n";
  }
  ExpectRunEnded(m_folder.Convert({}, kHangGuard), 0, SuccessLines(), "after the upgrade");
  // Stays empty when the package has no skin entry, so that case fails the comparison below too.
  std::string skin;
  for (const auto& entry : ReadZipFixture(m_folder.Output())) {
    if (entry.name == "amberdusk-skin.bar") skin = entry.bytes;
  }
  EXPECT_TRUE(skin == "upgraded skin") << "the older compiler made the skin";
  EXPECT_TRUE(ReadFileBytes(m_folder.WorkTree() + "/QTheme/themec.exe") == upgraded);
  EXPECT_EQ(ReadFileBytes(m_folder.WorkTree() + "/QTheme/themec.lua"), "-- upgraded\n");
}

// ---------------------------------------------------------------------------------------------
// A package never lacks a file that its descriptors name.

TEST_F(IntegrityTest, AContentFileThatCannotReachItsFinalNameFailsWithId13AndNoPackage) {
  // Something that is not a file stands at the wallpaper's final name.
  fs::create_directories(m_folder.WorkTree() + "/QTheme/amberdusk-wallpaper.png");
  // permissions replaces the whole mode by default, so both folders end up open to their owner
  // alone, whatever the umask gave them.
  fs::permissions(m_folder.WorkTree(), fs::perms::owner_all);
  fs::permissions(m_folder.WorkTree() + "/QTheme", fs::perms::owner_all);
  ChildEnd end = ConvertPackage(ExampleEntries("amber_dusk"), "final name taken");
  ExpectRunEnded(end, 1, FailureLines(13, "ZEL_MSG_Resource_not_copied"), "final name taken");
  EXPECT_FALSE(fs::exists(m_folder.Output()));
}

// ---------------------------------------------------------------------------------------------
// Paths that name the work tree another way: the real folders decide.

struct LinkedPackageCase {
  const char* label;
  bool tempThroughLink;         // TEMP names the temporary folder through a link
  std::string packageArgument;  // relative to the test's folder; "{real}" stands for the real path
};

TEST_F(IntegrityTest, AnInputPackageInsideTheUnpackFolderIsNeverDeleted) {
  const std::vector<LinkedPackageCase> cases = {
      {"TEMP through a link", true, "{real}"},
      {"package through a link to its folder", false, "in/link to keep/package.zip"},
      {"package that is a link", false, "in/package link.zip"},
  };
  const std::string packageBytes = ReadFileBytes(ExamplePackagePath("amber_dusk"));
  for (const auto& c : cases) {
    // A new root for each case, so the links and leftovers of one case cannot affect the next. The
    // fixture's own folder is not used here.
    CTempFolder root;
    fs::create_directories(root / "temp/ZEL-Temp/NTheme/keep");
    fs::permissions(root / "temp/ZEL-Temp", fs::perms::owner_all);
    fs::permissions(root / "temp/ZEL-Temp/NTheme", fs::perms::owner_all);
    // The input lies inside NTheme, the folder the program unpacks into, so clearing that folder
    // without care would delete the package being read.
    std::string real = root / "temp/ZEL-Temp/NTheme/keep/package.zip";
    fs::copy_file(ExamplePackagePath("amber_dusk"), real);
    fs::create_directories(root / "in");
    fs::create_directory_symlink(root / "temp", root / "temp link");
    fs::create_directory_symlink(root / "temp/ZEL-Temp/NTheme/keep", root / "in/link to keep");
    fs::create_symlink(real, root / "in/package link.zip");
    // "{real}" cannot be spelled out in the table, because the root is created only inside the
    // loop.
    std::string package = c.packageArgument == "{real}" ? real : root / c.packageArgument;
    ZelRun run;
    run.arguments = {package, root / "theme.zip"};
    run.temp = root / (c.tempThroughLink ? "temp link" : "temp");
    ExpectRun(RunZel(run), 0, SuccessLines(), c.label);
    // Success is not enough: the package must still be there, byte for byte, under its real path.
    EXPECT_TRUE(ReadFileBytes(real) == packageBytes) << c.label << ": the package is gone";
  }
}

TEST_F(IntegrityTest, AnOutputPathInsideTheWorkTreeFailsWithId20BeforeAnythingChanges) {
  const std::string tree = m_folder.WorkTree();
  fs::create_directories(tree + "/QTheme");
  fs::permissions(tree, fs::perms::owner_all);
  fs::permissions(tree + "/QTheme", fs::perms::owner_all);
  // A marker from a supposed earlier run. If the program cleared the tree before refusing the
  // output path, this file would be gone.
  std::ofstream(tree + "/QTheme/left-behind.txt") << "earlier run";
  fs::create_directory_symlink(tree + "/QTheme", m_folder.OutputFolder() + "/link to QTheme");
  // The link's target does not exist yet, so writing through the link would create new.zip inside
  // the work tree. The check for new.zip in the loop covers this.
  fs::create_symlink(tree + "/QTheme/new.zip", m_folder.OutputFolder() + "/dangling.zip");
  struct OutputCase {
    const char* label;
    std::string output;
  };
  std::vector<OutputCase> cases = {
      {"in the output theme folder", tree + "/QTheme/theme.zip"},
      {"in the work root", tree + "/theme.zip"},
      {"in the unpack folder", tree + "/NTheme/theme.zip"},
      {"through a link to the output theme folder",
       m_folder.OutputFolder() + "/link to QTheme/theme.zip"},
  };
  // Wine shows Windows programs no link that points at nothing: the Windows build cannot meet one
  // here.
  if (!TestsWindowsBuild()) {
    cases.push_back({"a dangling link into the output theme folder",
                     m_folder.OutputFolder() + "/dangling.zip"});
  }
  fs::copy_file(ExamplePackagePath("amber_dusk"), m_folder.Package());
  for (const auto& c : cases) {
    ChildEnd end = m_folder.Run({m_folder.Package(), c.output, "-c"}, kHangGuard);
    // Every spelling must give the same error, whether the path names the tree directly or reaches
    // it through a link.
    ExpectRunEnded(end, 1, FailureLines(20, "ZEL_MSG_Zip_problem"), c.label);
    EXPECT_FALSE(fs::exists(tree + "/QTheme/theme.zip")) << c.label;
    EXPECT_FALSE(fs::exists(tree + "/QTheme/new.zip")) << c.label;
    EXPECT_FALSE(fs::exists(tree + "/theme.zip")) << c.label;
    EXPECT_EQ(ReadFileBytes(tree + "/QTheme/left-behind.txt"), "earlier run") << c.label;
  }
}

// The package would be written over the input it is made of: refused, whatever name the input
// goes by, and the input stays as it was.
TEST_F(IntegrityTest, AnOutputThatNamesTheInputFailsWithId20AndTheInputStays) {
  fs::copy_file(ExamplePackagePath("amber_dusk"), m_folder.Package());
  // Read before any run, so each case is compared with the untouched input and not with what an
  // earlier case left.
  const std::string original = ReadFileBytes(m_folder.Package());
  const std::string folder = fs::path(m_folder.Package()).parent_path().string();
  const std::string name = fs::path(m_folder.Package()).filename().string();
  struct OutputCase {
    const char* label;
    std::string output;
  };
  // The "/./" spelling differs as text but names the same file, so comparing the two strings would
  // not catch it.
  std::vector<OutputCase> cases = {
      {"the same path", m_folder.Package()},
      {"another spelling of it", folder + "/./" + name},
  };
  if (!TestsWindowsBuild()) {
    // A hard link is a second name of equal standing. Resolving links does not lead from one name
    // to the other, so only the identity of the file itself shows that they are the same.
    fs::create_hard_link(m_folder.Package(), m_folder.OutputFolder() + "/hard.zip");
    fs::create_symlink(m_folder.Package(), m_folder.OutputFolder() + "/soft.zip");
    cases.push_back({"a hard link to it", m_folder.OutputFolder() + "/hard.zip"});
    cases.push_back({"a symbolic link to it", m_folder.OutputFolder() + "/soft.zip"});
  }
  for (const auto& c : cases) {
    ChildEnd end = m_folder.Run({m_folder.Package(), c.output, "-c"}, kHangGuard);
    ExpectRunEnded(end, 1, FailureLines(20, "ZEL_MSG_Zip_problem"), c.label);
    EXPECT_TRUE(ReadFileBytes(m_folder.Package()) == original) << c.label << ": the input changed";
  }
}

// ---------------------------------------------------------------------------------------------
// A run after one that left its work tree behind.

TEST_F(IntegrityTest, ARunAfterOneThatLeftItsTreeGivesThePackageAFreshTreeGives) {
  std::vector<ZipFixtureEntry> first = ExampleEntries("amber_dusk");
  SetEntry(first, "sunrise.gif", Noise(3001, 1));
  SetEntry(first, "wallpaper.png", Noise(4001, 1));
  SetEntry(first, "clock_face.png", Noise(2001, 1));
  // The second package no longer declares the animation, and its other files have other bytes
  // under the same names.
  std::vector<ZipFixtureEntry> second = first;
  // Only the declaration goes; sunrise.gif itself stays in the package. An animation left in the
  // tree by the first run would therefore show up as an extra or different entry in the second
  // output.
  ASSERT_TRUE(ReplaceInEntry(second, "config.spc",
                             R"(<res key="switch_on_animation" file="sunrise.gif"/>)", ""));
  SetEntry(second, "sunrise.gif", Noise(3001, 2));
  SetEntry(second, "wallpaper.png", Noise(4002, 2));
  SetEntry(second, "clock_face.png", Noise(2002, 2));
  const std::string firstPackage = m_folder.Root() / "in/first.zip";
  ASSERT_TRUE(WritePackage(firstPackage, first));
  ASSERT_TRUE(WritePackage(m_folder.Package(), second));
  // Uses the same m_folder as the second run, and so the same work tree, but writes to another
  // output so the two results stay apart.
  ExpectRunEnded(m_folder.Run({firstPackage, m_folder.OutputFolder() + "/first.zip"}), 0,
                 SuccessLines(), "first run");
  ExpectRunEnded(m_folder.Convert(), 0, SuccessLines(), "second run");

  // A second run folder with an unused work tree gives the reference result for the same input
  // package.
  CRunFolder fresh;
  fs::copy_file(m_folder.Package(), fresh.Package());
  ExpectRunEnded(fresh.Convert(), 0, SuccessLines(), "in a fresh tree");
  std::map<std::string, ZipEntryFacts> got = ListZipEntries(m_folder.Output());
  // Two empty listings would compare equal, so the listing must first be shown to hold something.
  EXPECT_FALSE(got.empty());
  EXPECT_TRUE(got == ListZipEntries(fresh.Output()));
  for (const auto& [name, facts] : got) EXPECT_TRUE(facts.sound) << name;
}

// ---------------------------------------------------------------------------------------------
// A tag file that cannot be read is not an empty one.

TEST_F(IntegrityTest, ATagFileThatCannotBeReadFailsWithId11) {
  std::string tagFile = UseToolCopy() + "/convtags/convtag_Kestrel_K200.zel";
  // The file has to go first, because create_directory cannot replace it. A folder of that name
  // exists but cannot be read as a file, which sets an unreadable tag file apart from a missing
  // one.
  fs::remove(tagFile);
  fs::create_directory(tagFile);
  ChildEnd end = ConvertPackage(ExampleEntries("amber_dusk"), "folder at the tag file");
  ExpectRunEnded(end, 1, FailureLines(11, "ZEL_MSG_Convtag_reading_failed"),
                 "folder at the tag file");
  EXPECT_FALSE(fs::exists(m_folder.Output()));
}

// ---------------------------------------------------------------------------------------------
// Entry names beyond ASCII say that they are UTF-8.

TEST_F(IntegrityTest, PackageEntryNamesBeyondAsciiCarryTheUtf8Flag) {
  std::vector<ZipFixtureEntry> entries = ExampleEntries("amber_dusk");
  // C3 A9 is the UTF-8 form of é. The title "Café Noir" turns into the file base name "cafénoir":
  // lower case and without the space.
  ASSERT_TRUE(
      ReplaceInEntry(entries, "config.spc", "value=\"Amber Dusk\"", "value=\"Caf\xC3\xA9 Noir\""));
  ChildEnd end = ConvertPackage(entries, "title beyond ASCII");
  ExpectRunEnded(end, 0, SuccessLines(), "title beyond ASCII");
  std::vector<ZipFixtureRead> package = ReadZipFixture(m_folder.Output());
  ASSERT_FALSE(package.empty());
  bool sawUtf8 = false;
  for (const auto& entry : package) {
    // True only when the name starts with the title's base name, the one part of these names
    // expected to go beyond ASCII.
    bool beyondAscii = entry.name.find("caf\xC3\xA9noir") == 0;
    sawUtf8 = sawUtf8 || beyondAscii;
    // Bit 11 of a ZIP entry's flags, 0x800, marks its name as UTF-8. It is checked both ways: set
    // on the names with é and clear on the others.
    EXPECT_EQ(entry.flags & 0x800u, beyondAscii ? 0x800u : 0u) << entry.name;
  }
  // Without this, a package whose names had all lost the é would pass the loop.
  EXPECT_TRUE(sawUtf8) << "no entry is named after the title";
  // Info-ZIP's unzip shows the names as they are.
  ProcessResult listing = RunProcess({"unzip", {"-l", m_folder.Output()}, "", {}});
  ASSERT_EQ(listing.exitCode, 0) << listing.err;
  // The leading space and the newline bound the name, so a longer name or one with replaced
  // characters does not match.
  EXPECT_NE(listing.out.find(" caf\xC3\xA9noir-wallpaper.png\n"), std::string::npos) << listing.out;
}

}  // namespace
