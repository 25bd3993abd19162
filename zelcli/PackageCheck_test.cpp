// Tests of zel check: one package built in code for every finding, held to what the converter
// makes of the packages that lose a file, and packages it cannot read.
#include "PackageCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include <zlib.h>

#include "DescriptorText.h"
#include "ImageFixtures.h"
#include "OutputPackage.h"
#include "SkinReader.h"
#include "testing/RunProcess.h"
#include "testing/TempFolder.h"
#include "testing/ZipFixture.h"
#include "theme/WorkTree.h"

namespace fs = std::filesystem;

namespace {

// Each line maps a name or a number to a place in the skin. The two named tags are keys that
// config.spc may use for skin images; 7 and 8 are colours, and the number is also the line of
// scheme.col that holds the colour. A scheme of seven lines therefore gives the finding "colour
// 8", and one of six lines "colours 7 to 8".
const std::string kTags =
    "idle_background : Idle.Background.image.Image\n"
    "title_bar : Title.Background.image.Image\n"
    "7 : Idle.Clock.color\n"
    "8 : Idle.Date.color\n";

const std::string kScheme = "Test scheme\n2\n3\n4\n5\n6\n10 20 30 1\n40 50 60 1\n";

// The screen of the test model and the places of its two skin images.
const std::string kLayout = R"({
  "model": "Test_T1",
  "screen": {"width": 128, "height": 160},
  "screens": [{"name": "idle", "draw": [
    {"image": "Idle.Background.image", "rect": [0, 0, 128, 160]},
    {"image": "Title.Background.image", "rect": [0, 0, 128, 18]}]}]
})";

// A PNG of the size; images of two sizes have bytes of their own.
std::string Png(uint32_t width, uint32_t height) {
  PngLayout layout;
  layout.width = width;
  layout.height = height;
  return PatternPng(layout);
}

// One frame fills the whole image and every pixel has index 1, so the index list needs width * 8
// entries, 72 for Gif(9). A different width gives different bytes, which the cases with two
// animations need in order to tell p.gif from w.gif in the output.
std::string Gif(int width) {
  GifFrame frame{0, 0, width, 8};
  frame.indices.assign(static_cast<size_t>(width) * 8, 1);
  return GifOf(width, 8, 2, 0, {frame});
}

// The first bytes of a WebP file: what tells the format.
const std::string kWebp = std::string("RIFF\x24\0\0\0WEBPVP8 \x18\0\0\0", 20) + std::string(24, '\0');

// A PNG whose header claims 8000 x 8000 pixels, with no pixel data after it.
std::string HugePng() {
  // The length 13 is passed because the text holds zero bytes, and a plain literal would end at
  // the first one. PNG stores numbers with the high byte first, so 1F 40 is 0x1F40 = 8000, once
  // for the width and once for the height.
  std::string header("\0\0\x1F\x40\0\0\x1F\x40\x08\x06\0\0\0", 13);
  return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) + PngChunk("IEND", "");
}

// The image with the bytes after its first 48 overwritten, as a broken copy leaves it: its
// header still reads, its pixels do not.
std::string Damaged(std::string image) {
  // At most 32 bytes change, from 48 up to 79, and an image of 48 bytes or fewer comes back as it
  // was. In a PNG the signature takes 8 bytes and the IHDR chunk 25, so the first 33 bytes, with
  // the size in them, stay intact.
  for (size_t at = 48; at < image.size() && at < 80; ++at) image[at] = '\xA5';
  return image;
}

// A package that converts as meant: the elements of config.spc and the files, by name. Each
// file has bytes of its own, so that its bytes show where it went in a conversion.
struct PackageSource {
  // The map is sorted by name, and WritePackage writes the elements in that order, not in the
  // order of this list. The names therefore decide which element comes later: "message" goes
  // before "ringtone", and "voice" and then "voice again" after it. Renaming an entry of a test
  // can change which file is the later one and so the findings expected.
  std::map<std::string, std::string> elements = {
      {"title", R"(<txt label="Title:" text="Sunset"/>)"},
      {"model", R"(<model name="Test_T1"/>)"},
      {"type", R"(<set name="theme_type" value="normal"/>)"},
      {"colours", R"(<res key="text_colors" file="scheme.col"/>)"},
      {"background", R"(<res key="idle_background" file="images/bg.png"/>)"},
      {"title bar", R"(<res key="title_bar" file="images/bar.png"/>)"},
      {"wallpaper", R"(<res key="Idle_Wallpaper" file="wall.png"/>)"},
      {"ringtone", R"(<res key="standard_ringtone" file="ring.mid"/>)"},
  };
  // The two skin images have the sizes of their rectangles in kLayout, 128 x 160 and 128 x 18, so
  // they give no size finding. No two files may have equal bytes: FilesLostIn looks for bytes, not
  // names, and a lost file would pass as found if another one with the same content arrived.
  std::map<std::string, std::string> files = {
      {"scheme.col", kScheme},    {"images/bg.png", Png(128, 160)}, {"images/bar.png", Png(128, 18)},
      {"wall.png", Png(120, 150)}, {"ring.mid", "ring mid"},
  };
};

// The package gets the same path on each call in one temporary folder, so a test can write another
// archive over it and go on with the same name. That file name is also the subject that the
// finding for an encrypted package is compared with.
std::string WritePackage(const CTempFolder& temp, const PackageSource& source) {
  std::string spc = "<?xml version=\"1.0\"?>\n<theme>\n";
  for (const auto& [name, element] : source.elements) spc += "  " + element + "\n";
  spc += "</theme>\n";
  std::vector<ZipFixtureEntry> entries = {{"config.spc", spc}};
  for (const auto& [name, bytes] : source.files) entries.push_back({name, bytes});
  std::string path = temp / "package.zip";
  // EXPECT is used because the ASSERT macros of GoogleTest return without a value and so do not
  // compile in a function that returns one. After a failure the path is still returned and the
  // caller goes on.
  EXPECT_TRUE(WriteZipFixture(path, entries));
  return path;
}

// Sets up all that a check needs: the tag file and the layout of Test_T1, and an existing parent
// for the unpacked package. It may be called again in the same folder, since create_directories
// accepts a folder that is there already. The tests look into "tmp" afterwards to see that nothing
// was left in it.
PackageCheckResult CheckIn(const CTempFolder& temp, const std::string& package) {
  temp.WriteFile("tags/convtag_Test_T1.zel", kTags);
  temp.WriteFile("tags/layout_Test_T1.json", kLayout);
  fs::create_directories(temp / "tmp");
  return CPackageCheck(temp / "tags", temp / "tmp").Check(package);
}

// Keeps the findings in the order in which the check reported them, and keeps repeated ones. Tests
// compare the whole list, so a changed order or an extra finding fails them as much as a missing
// one.
std::vector<std::pair<FindingKind, std::string>> KindsAndSubjects(
    const PackageCheckResult& result) {
  std::vector<std::pair<FindingKind, std::string>> found;
  for (const Finding& finding : result.findings) found.emplace_back(finding.kind, finding.subject);
  return found;
}

// Converts the package with the real ZEL of the build, with the test's tag file beside the
// build's compiler; the output package's bytes, or none when the conversion failed.
std::optional<std::string> ConvertWithZel(const CTempFolder& temp, const std::string& package) {
  std::string tools = temp / "tools";
  fs::create_directories(CWorkTree::ConvTagFolderIn(tools));
  temp.WriteFile("tools/convtags/convtag_Test_T1.zel", kTags);
  // copy_file without an error code throws when the target exists, so this function can run once
  // for each temporary folder. The callers give every converted case a folder of its own.
  fs::copy_file(CWorkTree::CompilerIn(ZEL_DIST_FOLDER), CWorkTree::CompilerIn(tools));
  fs::copy_file(CWorkTree::CompanionIn(ZEL_DIST_FOLDER), CWorkTree::CompanionIn(tools));
  fs::create_directories(temp / "work");
  std::string output = temp / "converted.zip";
  ProcessResult run = RunProcess({std::string(ZEL_DIST_FOLDER) + "/ZEL",
                                  {package, output},
                                  tools,
                                  {{"TEMP", temp / "work"}, {"TMP", std::nullopt}}});
  EXPECT_TRUE(run.started && run.exited) << run.err;
  EXPECT_EQ(run.exitCode, 0) << run.out;
  // The failure has been recorded by the EXPECT above; the empty result lets the caller stop and
  // name the case, instead of reading an output that may not have been written.
  if (run.exitCode != 0) return std::nullopt;
  return ReadFileBytes(output);
}

// A runnable tree of the zel program of the build whose tag folder holds the test model, made
// once for the whole run: zel finds its tree beside its own file, so the program is linked, or
// copied where no link can be made, into the tree's "bin".
const std::string& PrivateZel() {
  // Both statics are set up on the first call and kept for the rest of the run. The folder has to
  // be declared before the path, because the code that computes the path fills the folder, and
  // because statics are destroyed in reverse order.
  static const CTempFolder tree;
  static const std::string program = [] {
    const std::string dist = tree / "dist";
    fs::create_directories(CWorkTree::ConvTagFolderIn(dist));
    fs::create_directories(tree / "bin");
    // Just the regular files at the top of the build's folder are copied. Its subfolders stay
    // behind, so the tag folder of this tree holds nothing but the two files written below, and a
    // package for another model has no tag file here.
    for (const fs::directory_entry& entry : fs::directory_iterator(ZEL_DIST_FOLDER)) {
      if (entry.is_regular_file())
        fs::copy_file(entry.path(), fs::path(dist) / entry.path().filename());
    }
    tree.WriteFile("dist/convtags/convtag_Test_T1.zel", kTags);
    tree.WriteFile("dist/convtags/layout_Test_T1.json", kLayout);
    const std::string zel = tree / "bin/zel";
    std::error_code linked;
    // The overload with an error code reports a failure instead of throwing, for instance when the
    // temporary folder is on another file system, where a hard link is not possible. The copy then
    // takes its place under the same path.
    fs::create_hard_link(ZEL_CLI_PROGRAM, zel, linked);
    if (linked) fs::copy_file(ZEL_CLI_PROGRAM, zel);
    return zel;
  }();
  return program;
}

// "zel convert PACKAGE OUT" run from an unrelated folder; it leaves nothing in its temporary
// folder.
ProcessResult ZelConvert(const CTempFolder& temp, const std::string& package) {
  // The exit code is left to the caller, because many packages are meant to make the conversion
  // fail. What is checked here holds for failed conversions as well: the program started and ended
  // by itself, and its temporary folder is empty.
  fs::create_directories(temp / "elsewhere");
  fs::create_directories(temp / "zel-tmp");
  ProcessResult run = RunProcess({PrivateZel(),
                                  {"convert", package, temp / "converted.zip"},
                                  temp / "elsewhere",
                                  {{"TEMP", temp / "zel-tmp"}, {"TMP", std::nullopt}}});
  EXPECT_TRUE(run.started && run.exited) << package;
  EXPECT_TRUE(fs::is_empty(temp / "zel-tmp")) << package;
  return run;
}

// The text between the element's tags, the first time it occurs; empty without it.
std::string ElementText(const std::string& text, const std::string& element) {
  // The opening tag is matched literally, so an element with attributes is not found. For
  // "<a>xy</a>" and "a", the tag is found at 0, the text starts at 3, the closing tag is at 5 and
  // 5 - 3 = 2 characters are returned. Without a closing tag the result is all the text after the
  // opening one, since substr cuts an overlong count.
  std::string open = "<" + element + ">";
  size_t start = text.find(open);
  if (start == std::string::npos) return {};
  start += open.size();
  return text.substr(start, text.find("</" + element + ">", start) - start);
}

// The files of the package whose bytes the output does not hold where a handset finds them: a
// content file in an entry that a descriptor names, a skin image in the compiled skin.
std::set<std::string> FilesLostIn(const std::string& outputBytes, const PackageSource& source) {
  // Files are followed by their bytes, because the converter may store them under other names. The
  // set "reached" collects the bytes that a descriptor or the skin leads to, and each source file
  // whose bytes are not in it is lost. An entry that is in the output but that no descriptor names
  // counts as lost too.
  COutputPackage output;
  std::string error;
  EXPECT_TRUE(output.Read(outputBytes, error)) << error;
  std::map<std::string, std::string> entries;
  // When two entries have one name, the later one replaces the earlier in the map, so the bytes of
  // the earlier one cannot be reached through a descriptor.
  for (const COutputPackage::Entry& entry : output.Entries()) entries[entry.name] = entry.bytes;
  std::set<std::string> reached;
  for (const auto& [name, bytes] : entries) {
    if (!name.ends_with(".cdf")) continue;
    // The descriptor's URL is looked up as the exact name of an entry. A descriptor without the
    // element gives an empty text, which matches nothing as long as no entry has an empty name,
    // and then adds nothing to the set.
    auto described = entries.find(ElementText(DescriptorText(bytes), "content-preferred-url"));
    if (described != entries.end()) reached.insert(described->second);
  }
  CSkin skin;
  const COutputPackage::Entry* skinEntry = output.Skin(error);
  EXPECT_TRUE(skinEntry && ReadSkin(skinEntry->bytes, skin, error)) << error;
  // The skin stores each image as a range of its own bytes, and that range is compared whole with
  // the source file. The entry is tested again inside the loop because the EXPECT above records a
  // missing skin but does not stop the function.
  for (const CSkin::Image& image : skin.images)
    if (skinEntry) reached.insert(skinEntry->bytes.substr(image.offset, image.size));
  std::set<std::string> lost;
  for (const auto& [name, bytes] : source.files) {
    // The scheme is exempt and never reported as lost. Every other file must arrive unchanged, so
    // a file that no element names would also be listed here.
    if (name != "scheme.col" && reached.count(bytes) == 0) lost.insert(name);
  }
  return lost;
}

// Writes the package again with every entry encrypted under a password, as a zip tool asked for
// a password does.
void MarkEncrypted(const CTempFolder& temp, const std::string& package) {
  // All entries are read into memory first and written to a second file, so the package is not
  // replaced until the new archive is complete. The ASSERTs leave just this function, which is why
  // callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop as well.
  std::vector<ZipFixtureRead> read = ReadZipFixture(package);
  ASSERT_FALSE(read.empty());
  std::string path = temp / "encrypted.zip";
  zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(zip, nullptr);
  for (const ZipFixtureRead& entry : read) {
    zip_fileinfo info = FixedTimeZipInfo(0x20);
    // The checksum is needed before the entry is opened: the password encryption of minizip puts
    // part of it into the header that precedes the data. It is taken over the unpacked bytes.
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(entry.bytes.data()),
                      static_cast<uInt>(entry.bytes.size()));
    // The negative window size asks for a bare deflate stream without the zlib header, which is
    // the form that zip entries hold. The last two arguments are the password and the checksum
    // computed above; passing a password is what turns encryption on.
    ASSERT_EQ(zipOpenNewFileInZip3(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                   Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS,
                                   DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, "secret", crc),
              ZIP_OK);
    zipWriteInFileInZip(zip, entry.bytes.data(), static_cast<unsigned>(entry.bytes.size()));
    zipCloseFileInZip(zip);
  }
  // Closing writes the central directory, without which the archive cannot be read, so the rename
  // has to come after it. The rename replaces the old package, and the path that the caller holds
  // now leads to the encrypted one.
  zipClose(zip, nullptr);
  fs::rename(path, package);
}

TEST(PackageCheck, APackageThatConvertsAsMeantHasNoFindings) {
  CTempFolder temp;
  PackageCheckResult result = CheckIn(temp, WritePackage(temp, {}));
  ASSERT_TRUE(result.readable) << result.key;
  EXPECT_EQ(result.model, "Test_T1");
  // Calling front() here does not touch an empty list: GoogleTest evaluates the message after the
  // macro when the check has failed, and then there is at least one finding.
  EXPECT_TRUE(result.findings.empty()) << result.findings.front().text;
  EXPECT_TRUE(fs::is_empty(temp / "tmp")) << "the unpacked package is removed";
}

// The file that a same-name finding says is lost: the one its text names after "so".
std::string FileSaidLost(const std::string& text) {
  // The search runs from the end, so the last so " in the text counts. The 4 characters skipped
  // are the two letters, the space and the quote; for a text ending in so "voice.mid" is lost, the
  // result is voice.mid. A text without the phrase gives an empty name, which matches no lost file
  // and so fails the comparison.
  size_t start = text.rfind("so \"");
  if (start == std::string::npos) return {};
  start += 4;
  return text.substr(start, text.find('"', start) - start);
}

// The converter loses exactly the files that the check's same-name findings say are lost, one
// finding for each.
void ExpectTheConverterLosesWhatTheCheckSays(const CTempFolder& temp, const std::string& package,
                                             const PackageSource& source,
                                             const PackageCheckResult& result,
                                             const std::string& name) {
  std::optional<std::string> output = ConvertWithZel(temp, package);
  ASSERT_TRUE(output) << name << ": the conversion failed";
  // A multiset keeps repeated names, while the lost files are a set. Two findings that name the
  // same lost file therefore differ from the single entry on the other side. This matters for
  // "three content files of one kind", where both findings have the subject again.mid but must
  // name two different files as lost.
  std::multiset<std::string> saidLost;
  for (const Finding& finding : result.findings) {
    // Other findings may occur in a converted case without a file being lost, such as the size
    // warning for wall.png under the key title_bar, so their texts are not searched.
    if (finding.kind == FindingKind::SameOutputName || finding.kind == FindingKind::DuplicateKey)
      saidLost.insert(FileSaidLost(finding.text));
  }
  std::set<std::string> lost = FilesLostIn(*output, source);
  EXPECT_EQ(saidLost, std::multiset<std::string>(lost.begin(), lost.end()))
      << name << ": the files the findings say are lost, and the files the output lacks";
}

TEST(PackageCheck, EveryFindingHasAPackageThatShowsIt) {
  using K = FindingKind;
  // A case is described by how it differs from the default PackageSource, so most need one or two
  // entries. The fields from "converted" on have defaults and can be left out at the end of a row,
  // but a row that sets "encrypted" must also spell out those before it.
  struct Case {
    std::string name;
    std::map<std::string, std::string> elements;  // replaced or added; empty text removes
    std::map<std::string, std::string> files;     // added; empty bytes remove
    std::vector<std::pair<FindingKind, std::string>> expected;
    // Also converted: every file the output lacks must be one that a finding names as lost.
    bool converted = false;
    bool readable = true;
    // When not empty, the package's entries as they stand, in place of the elements and files.
    std::vector<ZipFixtureEntry> archive = {};
    bool encrypted = false;  // every entry marked as encrypted
  };
  const std::string spc = "<?xml version=\"1.0\"?>\n<theme/>\n";
  // The expected list is complete and in order. Rows with an empty list and "converted" set show
  // the other side: two skin images both named bg.png in different folders give no finding, and
  // the conversion must then lose neither. Replacement images have odd widths such as 126 or 125
  // so that their bytes are unlike those of every other file. In the rows with several ringtones,
  // the element names decide the order: "ringtone", "voice", "voice again".
  const std::vector<Case> cases = {
      {"model without tag file",
       {{"model", R"(<model name="Other_O1"/>)"}},
       {},
       {{K::NoTagFile, "Other_O1"}}},
      {"model that can name no tag file",
       {{"model", R"(<model name="Test/T1"/>)"}},
       {},
       {{K::NoTagFile, "Test/T1"}}},
      {"label without colon",
       {{"title", R"(<txt label="Title" text="Sunset"/>)"}},
       {},
       {{K::NoFileBaseName, "Title:"}, {K::UnknownLabel, "Title"}}},
      {"title of dropped characters",
       {{"title", R"(<txt label="Title:" text="?*"/>)"}},
       {},
       {{K::NoFileBaseName, "Title:"}}},
      {"theme type in another case",
       {{"type", R"(<set name="theme_type" value="Normal"/>)"}},
       {},
       {{K::UnknownThemeType, "theme_type"}}},
      {"file the package lacks", {}, {{"wall.png", ""}}, {{K::MissingFile, "wall.png"}}},
      {"two skin images of one name",
       {{"title bar", R"(<res key="title_bar" file="other/bg.png"/>)"}},
       {{"images/bar.png", ""}, {"other/bg.png", Png(126, 18)}},
       {},
       true},
      {"two skin images of one name but for letter case",
       {{"title bar", R"(<res key="title_bar" file="other/BG.png"/>)"}},
       {{"images/bar.png", ""}, {"other/BG.png", Png(125, 18)}},
       {},
       true},
      {"two content files of one name",
       {{"message", R"(<res key="standard_msg_ringtone" file="sounds/ring.mid"/>)"}},
       {{"sounds/ring.mid", "other ring mid"}},
       {},
       true},
      {"one file under two content keys of one name",
       {{"voice", R"(<res key="voice_call_ringtone" file="ring.mid"/>)"}},
       {},
       {},
       true},
      {"one file under a content key and a skin image key",
       {{"title bar", R"(<res key="title_bar" file="wall.png"/>)"}},
       {{"images/bar.png", ""}},
       {{K::ImageTooLarge, "wall.png"}},
       true},
      {"two content files of one kind",
       {{"voice", R"(<res key="voice_call_ringtone" file="voice.mid"/>)"}},
       {{"voice.mid", "voice mid"}},
       {{K::SameOutputName, "voice.mid"}},
       true},
      {"two content files of one kind and one name in different folders",
       {{"voice", R"(<res key="voice_call_ringtone" file="sounds/ring.mid"/>)"}},
       {{"sounds/ring.mid", "other ring mid"}},
       {{K::SameOutputName, "sounds/ring.mid"}},
       true},
      {"two content files of one kind and two extensions",
       {{"voice", R"(<res key="voice_call_ringtone" file="voice.wav"/>)"}},
       {{"voice.wav", "voice wav"}},
       {{K::SameOutputName, "voice.wav"}},
       true},
      {"three content files of one kind",
       {{"voice", R"(<res key="voice_call_ringtone" file="voice.mid"/>)"},
        {"voice again", R"(<res key="standard_ringtone" file="again.mid"/>)"}},
       {{"voice.mid", "voice mid"}, {"again.mid", "again mid"}},
       {{K::SameOutputName, "again.mid"}, {K::SameOutputName, "again.mid"}},
       true},
      {"a later content file that takes one's name and another's descriptor",
       {{"voice", R"(<res key="voice_call_ringtone" file="voice.wav"/>)"},
        {"voice again", R"(<res key="standard_ringtone" file="again.mid"/>)"}},
       {{"voice.wav", "voice wav"}, {"again.mid", "again mid"}},
       {{K::SameOutputName, "again.mid"}, {K::SameOutputName, "again.mid"}},
       true},
      {"two files of the keys named by the prefix alone",
       {{"preview", R"(<res key="preview_animation" file="p.gif"/>)"},
        {"wait", R"(<res key="wait_animation" file="w.gif"/>)"}},
       {{"p.gif", Gif(8)}, {"w.gif", Gif(9)}},
       {{K::SameOutputName, "w.gif"}},
       true},
      {"one file under two keys named by the prefix alone",
       {{"preview", R"(<res key="preview_animation" file="p.gif"/>)"},
        {"wait", R"(<res key="wait_animation" file="p.gif"/>)"}},
       {{"p.gif", Gif(8)}},
       {},
       true},
      {"key in the wrong case",
       {{"wallpaper", R"(<res key="idle_wallpaper" file="wall.png"/>)"}},
       {},
       {{K::KeyCase, "idle_wallpaper"}}},
      {"key nothing uses",
       {{"preview", R"(<res key="theme_preview" file="p.png"/>)"}},
       {{"p.png", "png"}},
       {{K::UnknownKey, "theme_preview"}}},
      {"extension outside the MIME table",
       {{"wallpaper", R"(<res key="Idle_Wallpaper" file="wall.webp"/>)"}},
       {{"wall.png", ""}, {"wall.webp", kWebp}},
       {{K::ExtensionNotInTable, "wall.webp"}}},
      {"fewer colours than the tags name",
       {},
       {{"scheme.col", "S\n2\n3\n4\n5\n6\n1 2 3 1\n"}},
       {{K::MissingColor, "colour 8"}}},
      {"a scheme without colour lines",
       {},
       {{"scheme.col", "S\n2\n3\n4\n5\n6\n"}},
       {{K::MissingColor, "colours 7 to 8"}}},
      {"skin image the package lacks",
       {{"title bar", ""}},
       {{"images/bar.png", ""}},
       {{K::MissingSkinImage, "title_bar"}}},
      {"file no resource names", {}, {{"notes.txt", "x"}}, {{K::UnusedFile, "notes.txt"}}},
      {"resource outside the package",
       {{"outside", R"(<res key="standard_msg_ringtone" file="../up.mid"/>)"}},
       {},
       {{K::IgnoredResource, "standard_msg_ringtone"}}},
      {"description that is not well-formed",
       {{"broken", "<res key=\"a\" file=\"b\">"}},
       {},
       {{K::NotWellFormed, "config.spc"}},
       false,
       false},
      {"description saved as windows-1252 declaring UTF-8",
       {},
       {},
       {{K::SpcEncoding, "config.spc"}},
       false,
       false,
       {{"config.spc", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<t><txt a=\"Title:\" b=\"Caf\xE9\"/></t>"}}},
      {"description named in capitals",
       {},
       {},
       {{K::DescriptionName, "CONFIG.SPC"}},
       false,
       false,
       {{"CONFIG.SPC", spc}}},
      {"folder zipped whole",
       {},
       {},
       {{K::FolderZipped, "amber_dusk/config.spc"}},
       false,
       false,
       {{"amber_dusk/config.spc", spc}, {"amber_dusk/a.col", kScheme}}},
      {"skin scheme in capitals",
       {{"colours", R"(<res key="text_colors" file="scheme.COL"/>)"}},
       {{"scheme.col", ""}, {"scheme.COL", kScheme}},
       {{K::SchemeExtension, "scheme.COL"}},
       false,
       false},
      {"one skin image key twice with two files",
       {{"title bar again", R"(<res key="title_bar" file="images/bar2.png"/>)"}},
       {{"images/bar2.png", Png(127, 18)}},
       {{K::DuplicateKey, "title_bar"}},
       true},
      {"empty ringtone",
       {},
       {{"ring.mid", std::string()}},
       {{K::EmptyFile, "ring.mid"}}},
      {"colour line with tabs",
       {},
       {{"scheme.col", "S\n2\n3\n4\n5\n6\n10\t20\t30\t1\n40 50 60 1\n"}},
       {{K::SchemeLine, "colour 7"}}},
      {"JPEG named .png",
       {},
       {{"wall.png", PatternJpeg({120, 150})}},
       {{K::ImageMisnamed, "wall.png"}}},
      {"skin image in WebP",
       {{"background", R"(<res key="idle_background" file="images/bg.webp"/>)"}},
       {{"images/bg.png", ""}, {"images/bg.webp", kWebp}},
       {{K::UnsupportedImage, "images/bg.webp"}}},
      {"truncated PNG",
       {},
       {{"images/bg.png", Png(128, 160).substr(0, 60)}},
       {{K::DamagedImage, "images/bg.png"}}},
      {"key and file swapped",
       {{"ringtone", R"(<res file="ring.mid" key="standard_ringtone"/>)"}},
       {},
       {{K::SwappedAttributes, "res"}}},
      {"colour out of range",
       {},
       {{"scheme.col", "S\n2\n3\n4\n5\n6\n300 -5 0 1\n40 50 60 1\n"}},
       {{K::ColorRange, "colour 7"}, {K::ColorRange, "colour 7"}}},
      {"wallpaper of 8000 x 8000",
       {},
       {{"wall.png", HugePng()}},
       {{K::ImageTooLarge, "wall.png"}}},
      {"wallpaper of 1 x 1",
       {},
       {{"wall.png", Png(1, 1)}},
       {{K::ImageTooSmall, "wall.png"}}},
      {"password-protected zip",
       {},
       {},
       {{K::EncryptedZip, "package.zip"}},
       false,
       false,
       {},
       true},
  };
  // Collects the kinds that occur over all cases, for the comparison with the finding table after
  // the loop.
  std::set<FindingKind> shown;
  for (const Case& c : cases) {
    CTempFolder temp;
    PackageSource source;
    for (const auto& [name, element] : c.elements) {
      if (element.empty())
        source.elements.erase(name);
      else
        source.elements[name] = element;
    }
    for (const auto& [name, bytes] : c.files) {
      // Empty bytes normally mean that the file is taken out of the package. The case "empty
      // ringtone" needs a file of zero length instead and is recognised by its name, so renaming
      // it would turn it into a case of a missing file.
      if (bytes.empty() && c.name != "empty ringtone")
        source.files.erase(name);
      else
        source.files[name] = bytes;
    }
    std::string package = WritePackage(temp, source);
    // The order of these steps matters. The ready-made archive replaces the package just written
    // at the same path, and encryption comes last because it rewrites whatever archive is there.
    if (!c.archive.empty()) {
      ASSERT_TRUE(WriteZipFixture(package, c.archive)) << c.name;
    }
    if (c.encrypted) {
      ASSERT_NO_FATAL_FAILURE(MarkEncrypted(temp, package)) << c.name;
    }
    PackageCheckResult result = CheckIn(temp, package);
    // A wrong value here ends the whole test, so the cases after it are not run; a wrong list of
    // findings in the next check lets the loop go on.
    ASSERT_EQ(result.readable, c.readable) << c.name << ": " << result.key;
    EXPECT_EQ(KindsAndSubjects(result), c.expected) << c.name;
    for (const Finding& finding : result.findings) {
      EXPECT_FALSE(finding.text.empty()) << c.name;
      shown.insert(finding.kind);
    }
    if (c.converted) ExpectTheConverterLosesWhatTheCheckSays(temp, package, source, result, c.name);
  }
  // Walks the table of all findings, so a kind added to the table fails here by name until a case
  // above produces it.
  for (const FindingRow& row : FindingTable())
    EXPECT_TRUE(shown.count(row.kind)) << "no package shows " << row.name;
}

// The description of the designer-mistake packages, a line each, so that a row can name the
// line it breaks.
const std::vector<std::string> kSpcLines = {
    R"(<?xml version="1.0" encoding="UTF-8"?>)",             // 1
    R"(<theme>)",                                             // 2
    R"(  <txt label="Title:" text="Sunset"/>)",               // 3
    R"(  <model name="Test_T1"/>)",                           // 4
    R"(  <set name="theme_type" value="normal"/>)",           // 5
    R"(  <res key="text_colors" file="scheme.col"/>)",        // 6
    R"(  <res key="idle_background" file="images/bg.png"/>)", // 7
    R"(  <res key="title_bar" file="images/bar.png"/>)",      // 8
    R"(  <res key="Idle_Wallpaper" file="wall.png"/>)",       // 9
    R"(  <res key="standard_ringtone" file="ring.mid"/>)",    // 10
    R"(</theme>)",                                            // 11
};

TEST(PackageCheck, EveryDesignerMistakeIsFoundWhereItStands) {
  // Where the other test compares the complete list of findings, a row here asks for one finding
  // by its name in the table and checks its place, its hint and the exit code of "zel convert".
  // Further findings are allowed, such as the unused images/bg.png when the key names
  // images/bg.webp.
  struct Mistake {
    std::string name;
    // The keys count from 1, like the numbers beside kSpcLines. An empty text leaves an empty line
    // behind, so the lines after it keep their numbers.
    std::map<int, std::string> lines;           // config.spc lines replaced; "" removes none
    std::map<std::string, std::string> files;   // files replaced or added
    std::string finding;                        // the name of the finding it must give
    std::string file;                           // where the finding must point
    int line;
    int column;                                 // 0: not checked
    int convertExit;                            // what "zel convert" must exit with
    std::string hint = {};                      // a part of the hint it must give
    // What becomes of the package's entries before it is zipped: the mistakes of its layout.
    std::function<void(std::vector<ZipFixtureEntry>&)> reshape = {};
    bool encrypted = false;                     // zipped with a password
  };
  auto inFolder = [](std::vector<ZipFixtureEntry>& entries) {
    for (ZipFixtureEntry& entry : entries) entry.name = "amber_dusk/" + entry.name;
  };
  // Relies on config.spc being the first entry, which the loop below ensures when it builds the
  // list.
  auto inCapitals = [](std::vector<ZipFixtureEntry>& entries) { entries[0].name = "CONFIG.SPC"; };
  const std::string scheme6 = "S\n2\n3\n4\n5\n6\n";
  const std::vector<Mistake> mistakes = {
      {"label without its colon", {{3, R"(  <txt label="Title" text="Sunset"/>)"}}, {}, "label",
       "config.spc", 3, 3, 3, "write \"Title:\""},
      {"label misspelt", {{3, R"(  <txt label="Titel:" text="Sunset"/>)"}}, {}, "label",
       "config.spc", 3, 3, 3, "did you mean Title:"},
      {"theme type in capitals", {{5, R"(  <set name="theme_type" value="Normal"/>)"}}, {},
       "theme-type", "config.spc", 5, 3, 3, "did you mean normal"},
      {"model misspelt", {{4, R"(  <model name="Test_T2"/>)"}}, {}, "no-tag-file", "config.spc", 4,
       3, 1, "did you mean Test_T1"},
      {"key in the wrong case", {{9, R"(  <res key="idle_wallpaper" file="wall.png"/>)"}}, {},
       "key-case", "config.spc", 9, 3, 0},
      {"key misspelt", {{8, R"(  <res key="title_bars" file="images/bar.png"/>)"}}, {},
       "unknown-key", "config.spc", 8, 3, 0, "did you mean title_bar"},
      {"file name misspelt", {{9, R"(  <res key="Idle_Wallpaper" file="wal.png"/>)"}}, {},
       "missing-file", "config.spc", 9, 3, 1, "did you mean wall.png"},
      {"file name in another case", {{9, R"(  <res key="Idle_Wallpaper" file="Wall.PNG"/>)"}}, {},
       "missing-file", "config.spc", 9, 3, 1, "did you mean wall.png"},
      {"key and file swapped", {{10, R"(  <res file="ring.mid" key="standard_ringtone"/>)"}}, {},
       "swapped-attributes", "config.spc", 10, 3, 0},
      {"text and label swapped", {{3, R"(  <txt text="Sunset" label="Title:"/>)"}}, {},
       "swapped-attributes", "config.spc", 3, 3, 3},
      {"one key twice with two files",
       {{8, R"(  <res key="title_bar" file="images/bar.png"/><res key="title_bar" file="b2.png"/>)"}},
       {{"b2.png", Png(127, 18)}}, "duplicate-key", "config.spc", 8, 3, 3},
      {"file outside the package", {{10, R"(  <res key="standard_ringtone" file="../ring.mid"/>)"}},
       {}, "outside-package", "config.spc", 10, 3, 0},
      {"a file no element names", {}, {{"notes.txt", "x"}}, "unused-file", "notes.txt", 0, 0, 0},
      {"empty ringtone", {}, {{"ring.mid", ""}}, "empty-file", "config.spc", 10, 3, 3},
      {"colour line with tabs", {}, {{"scheme.col", scheme6 + "10 20 30 1\n40\t50\t60\t1\n"}},
       "scheme-line", "scheme.col", 8, 3, 3, "spaces"},
      {"colour that is not a number", {}, {{"scheme.col", scheme6 + "255 abc 0 1\n40 50 60 1\n"}},
       "scheme-line", "scheme.col", 7, 5, 3},
      {"colour line of three numbers", {}, {{"scheme.col", scheme6 + "10 20 30\n40 50 60 1\n"}},
       "scheme-line", "scheme.col", 7, 9, 3},
      {"colour out of range", {}, {{"scheme.col", scheme6 + "10 20 30 1\n40 300 60 1\n"}},
       "colour-range", "scheme.col", 8, 4, 0},
      {"a colour the tags name, missing", {}, {{"scheme.col", scheme6 + "10 20 30 1\n"}},
       "missing-colour", "scheme.col", 8, 0, 0, "add the line 8"},
      {"WebP data named .png", {}, {{"images/bg.png", kWebp}}, "image-name", "config.spc", 7, 3, 3},
      {"JPEG data named .png", {}, {{"wall.png", PatternJpeg({120, 150})}}, "image-name",
       "config.spc", 9, 3, 3},
      {"skin image in WebP", {{7, R"(  <res key="idle_background" file="images/bg.webp"/>)"}},
       {{"images/bg.webp", kWebp}}, "image-format", "config.spc", 7, 3, 3},
      {"truncated PNG", {}, {{"images/bar.png", Png(128, 18).substr(0, 70)}}, "damaged-image",
       "config.spc", 8, 3, 3},
      {"damaged PNG", {}, {{"images/bar.png", Damaged(Png(128, 18))}}, "damaged-image",
       "config.spc", 8, 3, 3},
      {"image far smaller than the screen", {}, {{"images/bg.png", Png(1, 1)}}, "image-too-small",
       "config.spc", 7, 3, 0, "make it 128 x 160"},
      {"image far larger than its field", {}, {{"images/bar.png", Png(300, 200)}},
       "image-too-large", "config.spc", 8, 3, 0, "make it 128 x 18"},
      {"description not well-formed", {{8, R"(  <res key="title_bar" file="images/bar.png">)"}}, {},
       "not-well-formed", "config.spc", 11, 0, 1},
      {"description saved as windows-1252",
       {{3, "  <txt label=\"Title:\" text=\"Caf\xE9\"/>"}}, {}, "encoding", "config.spc", 3, 32, 1,
       "declare encoding=\"windows-1252\""},
      {"skin scheme named .COL", {{6, R"(  <res key="text_colors" file="scheme.COL"/>)"}},
       {{"scheme.COL", kScheme}}, "scheme-extension", "config.spc", 6, 3, 1},
      {"folder zipped whole", {}, {}, "zipped-folder", "amber_dusk/config.spc", 0, 0, 1,
       "cd amber_dusk && zip -r", inFolder},
      {"description named in capitals", {}, {}, "description-name", "CONFIG.SPC", 0, 0, 1,
       "name the file config.spc", inCapitals},
      {"password-protected zip", {}, {}, "encrypted-zip", "", 0, 0, 1, "without a password", {},
       true},
  };
  for (const Mistake& m : mistakes) {
    CTempFolder temp;
    std::vector<std::string> lines = kSpcLines;
    for (const auto& [number, text] : m.lines) lines[number - 1] = text;
    std::string spc;
    for (const std::string& line : lines) spc += line + "\n";
    // Just the files of the source are used here; the description comes from the lines above, so
    // that its line numbers are known. Empty bytes are kept, unlike in the test above: ring.mid
    // with "" goes into the package as a file of zero length.
    PackageSource source;
    std::vector<ZipFixtureEntry> entries = {{"config.spc", spc}};
    for (const auto& [name, bytes] : m.files) source.files[name] = bytes;
    for (const auto& [name, bytes] : source.files) entries.push_back({name, bytes});
    if (m.reshape) m.reshape(entries);
    std::string package = temp / "package.zip";
    ASSERT_TRUE(WriteZipFixture(package, entries)) << m.name;
    if (m.encrypted) {
      ASSERT_NO_FATAL_FAILURE(MarkEncrypted(temp, package)) << m.name;
    }
    PackageCheckResult result = CheckIn(temp, package);
    const Finding* found = nullptr;
    // Takes the first finding of that name. The pointer leads into result.findings and is valid as
    // long as the result is neither changed nor destroyed, which is until the end of this pass.
    for (const Finding& finding : result.findings)
      if (RowOf(finding.kind).name == m.finding && !found) found = &finding;
    ASSERT_NE(found, nullptr) << m.name << ": no finding " << m.finding;
    EXPECT_EQ(found->file, m.file) << m.name;
    EXPECT_EQ(found->line, m.line) << m.name;
    if (m.column) {
      EXPECT_EQ(found->column, m.column) << m.name;
    }
    // A row without a hint has an empty text, which is found in every string, so this check then
    // passes whatever the hint says.
    EXPECT_NE(found->hint.find(m.hint), std::string::npos) << m.name << ": " << found->hint;
    // Builds the start of the printed line from the parts that the row gives: "config.spc:5:3" for
    // the theme type, "scheme.col:8" for the missing colour, whose column is 0, "notes.txt"
    // without a line, and "zel" for the encrypted package, which has no file to point at.
    std::string place = (m.file.empty() ? "zel" : m.file) + (m.line ? ":" + std::to_string(m.line) : std::string()) +
                        (m.line && m.column ? ":" + std::to_string(m.column) : std::string());
    // rfind with position 0 can match nowhere but at the start, so this tests for a prefix. When
    // the row has column 0, a line that goes on with a column still passes, in keeping with the
    // column not being checked.
    EXPECT_EQ(FindingLine(*found).rfind(place + ":", 0), 0u) << m.name << ": " << FindingLine(*found);
    // Runs the real program on the same package, so that the finding and the outcome of a
    // conversion are held together: a key in the wrong case still exits with 0, a file the package
    // lacks with 1 and a label without its colon with 3.
    ProcessResult converted = ZelConvert(temp, package);
    EXPECT_EQ(converted.exitCode, m.convertExit) << m.name << ": zel convert: " << converted.err;
  }
}

TEST(PackageCheck, APackageZippedAsAFolderOrWithItsDescriptionInCapitalsIsNamedAsSuch) {
  CTempFolder temp;
  const std::string spc = "<?xml version=\"1.0\"?>\n<theme/>\n";
  const std::vector<std::tuple<std::string, std::vector<ZipFixtureEntry>, std::string, std::string>>
      cases = {
          {"folder zipped whole", {{"amber_dusk/config.spc", spc}, {"amber_dusk/a.col", "x"}},
           "zipped-folder", "cd amber_dusk"},
          {"description in capitals", {{"CONFIG.SPC", spc}}, "description-name", "config.spc"},
          {"description misspelt", {{"confg.spc", spc}}, "description-name", "config.spc"},
      };
  // All the packages are written to one path in turn and share the key for a description that was
  // not found. The one finding and its hint are what tell the user which of the mistakes was made.
  for (const auto& [name, entries, finding, hint] : cases) {
    std::string package = temp / "p.zip";
    ASSERT_TRUE(WriteZipFixture(package, entries)) << name;
    PackageCheckResult result = CheckIn(temp, package);
    EXPECT_FALSE(result.readable) << name;
    EXPECT_EQ(result.key, "ZEL_MSG_Spc_file_not_found") << name;
    ASSERT_EQ(result.findings.size(), 1u) << name;
    EXPECT_EQ(RowOf(result.findings[0].kind).name, finding) << name;
    EXPECT_NE(result.findings[0].hint.find(hint), std::string::npos) << name;
  }
  std::string locked = temp / "locked.zip";
  ASSERT_TRUE(WriteZipFixture(locked, {{"config.spc", spc}, {"a.col", "x"}}));
  // The archive has two entries and both get encrypted, which is the number that the text below
  // must give. The key differs from the cases above, because the package fails at unpacking,
  // before a description is looked for.
  ASSERT_NO_FATAL_FAILURE(MarkEncrypted(temp, locked));
  PackageCheckResult result = CheckIn(temp, locked);
  EXPECT_EQ(result.key, "ZEL_MSG_NDT_not_unziped");
  ASSERT_EQ(result.findings.size(), 1u);
  EXPECT_EQ(result.findings[0].kind, FindingKind::EncryptedZip);
  EXPECT_NE(result.findings[0].text.find("2 entries are encrypted"), std::string::npos)
      << result.findings[0].text;
}

TEST(PackageCheck, TheTextsSayWhatWillHappen) {
  CTempFolder temp;
  PackageSource source;
  // Two mistakes lead to three findings: the label without its colon leaves the package without a
  // base name and is itself unknown, and the key has the wrong case. The checks below use fixed
  // positions, so they depend on this order.
  source.elements["title"] = R"(<txt label="Title" text="Sunset"/>)";
  source.elements["wallpaper"] = R"(<res key="idle_wallpaper" file="wall.png"/>)";
  PackageCheckResult result = CheckIn(temp, WritePackage(temp, source));
  ASSERT_EQ(result.findings.size(), 3u);
  // With no title to take the name from, nothing stands before the hyphen in the output name, and
  // the text has to show that name as it will be.
  EXPECT_NE(result.findings[0].text.find("\"-skin.bar\""), std::string::npos);
  EXPECT_NE(result.findings[1].hint.find("write \"Title:\""), std::string::npos);
  EXPECT_NE(result.findings[2].text.find("write \"Idle_Wallpaper\""), std::string::npos);
  EXPECT_EQ(result.Count(Severity::Error), 1u);
  EXPECT_EQ(result.Count(Severity::Warning), 2u);
}

TEST(PackageCheck, ChecksFromSeveralThreadsGiveWhatOneGives) {
  CTempFolder temp;
  PackageSource source;
  source.elements["wallpaper"] = R"(<res key="idle_wallpaper" file="wall.png"/>)";
  std::string package = WritePackage(temp, source);
  // This call also writes the tag files and makes the "tmp" folder that the shared checker below
  // works with, so it has to come before the threads start.
  std::vector<std::pair<FindingKind, std::string>> alone = KindsAndSubjects(CheckIn(temp, package));
  // Makes sure there is something to compare: if a single check found nothing, six empty lists
  // would be equal to it and the test would prove nothing.
  ASSERT_EQ(alone.size(), 1u);
  const CPackageCheck check(temp / "tags", temp / "tmp");
  // The list has its full size before the first thread starts and does not grow afterwards, so the
  // reference each thread holds stays valid. Every thread writes to an element of its own and
  // needs no lock for it.
  std::vector<std::vector<std::pair<FindingKind, std::string>>> found(6);
  std::vector<std::thread> threads;
  for (auto& each : found)
    threads.emplace_back(
        [&check, &package, &each] { each = KindsAndSubjects(check.Check(package)); });
  // All threads are joined before any result is read, and the comparisons run in the test's own
  // thread.
  for (std::thread& thread : threads) thread.join();
  for (const auto& each : found) EXPECT_EQ(each, alone);
}

TEST(PackageCheck, APackageThatCannotBeReadGivesZelsIdAndKey) {
  CTempFolder temp;
  temp.WriteFile("plain.zip", "not a zip");
  fs::create_directories(temp / "folder.zip");
  std::string noSpc = temp / "nospc.zip";
  ASSERT_TRUE(WriteZipFixture(noSpc, {{"a.txt", "x"}}));
  std::string badSpc = temp / "badspc.zip";
  ASSERT_TRUE(WriteZipFixture(badSpc, {{"config.spc", "<theme"}}));
  std::string noScheme = temp / "noscheme.zip";
  ASSERT_TRUE(WriteZipFixture(noScheme, {{"config.spc", "<theme/>"}}));
  std::string shared = temp / "shared.zip";
  ASSERT_TRUE(WriteZipSharingData(shared, {{"config.spc", "<theme/>"}}, "config.spc", 2));
  // The one entry declares nearly 4 GiB unpacked in its central record.
  std::string large = temp / "large.zip";
  // The archive is first written as a valid one and then changed in place, so the declared size is
  // the one thing in it that is wrong.
  ASSERT_TRUE(WriteZipFixture(large, {{"config.spc", "<theme/>", false, 0, 0}}));
  {
    std::string bytes = ReadFileBytes(large);
    size_t central = bytes.find(std::string("PK\x01\x02", 4));
    // Without this check a failed search would give npos, and adding 24 to it would wrap round to
    // a small offset and change unrelated bytes.
    ASSERT_NE(central, std::string::npos);
    // In a central record the unpacked size is the four bytes at offset 24, low byte first. F0 FF
    // FF FF is 0xFFFFFFF0 = 4294967280, which is 16 bytes short of 4 GiB and below the value of
    // all ones that zip reserves for sizes kept in a zip64 field.
    bytes.replace(central + 24, 4, "\xF0\xFF\xFF\xFF");
    temp.WriteFile("large.zip", bytes);
  }
  // Several problems share an id, 12 for three keys and 17 for three others, so the key has to be
  // compared as well to tell them apart. The file missing.zip is deliberately never made.
  const std::vector<std::tuple<std::string, int64_t, std::string>> cases = {
      {temp / "missing.zip", 1, "ZEL_MSG_Ndt_file_not_exist"},
      {shared, 12, "ZEL_MSG_NDT_not_unziped"},
      {large, 12, "ZEL_MSG_NDT_too_large"},
      {temp / "plain.zip", 12, "ZEL_MSG_NDT_not_unziped"},
      {temp / "folder.zip", 12, "ZEL_MSG_NDT_not_unziped"},
      {noSpc, 17, "ZEL_MSG_Spc_file_not_found"},
      {badSpc, 17, "ZEL_MSG_Spc_file_reading_problem"},
      {noScheme, 17, "ZEL_MSG_SkinScheme_file_not_found"},
  };
  for (const auto& [package, id, key] : cases) {
    PackageCheckResult result = CheckIn(temp, package);
    EXPECT_FALSE(result.readable) << package;
    EXPECT_EQ(result.id, id) << package;
    EXPECT_EQ(result.key, key) << package;
    // The temporary folder must be empty after a failure too, whether the check stopped before
    // unpacking or after it, as it does when the description cannot be parsed.
    EXPECT_TRUE(fs::is_empty(temp / "tmp")) << package;
  }
}

}  // namespace
