// Tests of zel check: one package built in code for every finding, held to what the converter
// makes of the packages that lose a file, and packages it cannot read.
#include "PackageCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <thread>

#include "DescriptorText.h"
#include "OutputPackage.h"
#include "SkinReader.h"
#include "testing/RunProcess.h"
#include "testing/TempFolder.h"
#include "testing/ZipFixture.h"
#include "theme/WorkTree.h"

namespace fs = std::filesystem;

namespace {

const std::string kTags =
    "idle_background : Idle.Background.image.Image\n"
    "title_bar : Title.Background.image.Image\n"
    "7 : Idle.Clock.color\n"
    "8 : Idle.Date.color\n";

const std::string kScheme = "Test scheme\n2\n3\n4\n5\n6\n10 20 30 1\n40 50 60 1\n";

// A package that converts as meant: the elements of config.spc and the files, by name. Each
// file has bytes of its own, so that its bytes show where it went in a conversion.
struct PackageSource {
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
  std::map<std::string, std::string> files = {
      {"scheme.col", kScheme},  {"images/bg.png", "bg png"}, {"images/bar.png", "bar png"},
      {"wall.png", "wall png"}, {"ring.mid", "ring mid"},
  };
};

std::string WritePackage(const CTempFolder& temp, const PackageSource& source) {
  std::string spc = "<?xml version=\"1.0\"?>\n<theme>\n";
  for (const auto& [name, element] : source.elements) spc += "  " + element + "\n";
  spc += "</theme>\n";
  std::vector<ZipFixtureEntry> entries = {{"config.spc", spc}};
  for (const auto& [name, bytes] : source.files) entries.push_back({name, bytes});
  std::string path = temp / "package.zip";
  EXPECT_TRUE(WriteZipFixture(path, entries));
  return path;
}

PackageCheckResult CheckIn(const CTempFolder& temp, const std::string& package) {
  temp.WriteFile("tags/convtag_Test_T1.zel", kTags);
  fs::create_directories(temp / "tmp");
  return CPackageCheck(temp / "tags", temp / "tmp").Check(package);
}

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
  if (run.exitCode != 0) return std::nullopt;
  return ReadFileBytes(output);
}

// The text between the element's tags, the first time it occurs; empty without it.
std::string ElementText(const std::string& text, const std::string& element) {
  std::string open = "<" + element + ">";
  size_t start = text.find(open);
  if (start == std::string::npos) return {};
  start += open.size();
  return text.substr(start, text.find("</" + element + ">", start) - start);
}

// The files of the package whose bytes the output does not hold where a handset finds them: a
// content file in an entry that a descriptor names, a skin image in the compiled skin.
std::set<std::string> FilesLostIn(const std::string& outputBytes, const PackageSource& source) {
  COutputPackage output;
  std::string error;
  EXPECT_TRUE(output.Read(outputBytes, error)) << error;
  std::map<std::string, std::string> entries;
  for (const COutputPackage::Entry& entry : output.Entries()) entries[entry.name] = entry.bytes;
  std::set<std::string> reached;
  for (const auto& [name, bytes] : entries) {
    if (!name.ends_with(".cdf")) continue;
    auto described = entries.find(ElementText(DescriptorText(bytes), "content-preferred-url"));
    if (described != entries.end()) reached.insert(described->second);
  }
  CSkin skin;
  const COutputPackage::Entry* skinEntry = output.Skin(error);
  EXPECT_TRUE(skinEntry && ReadSkin(skinEntry->bytes, skin, error)) << error;
  for (const CSkin::Image& image : skin.images)
    if (skinEntry) reached.insert(skinEntry->bytes.substr(image.offset, image.size));
  std::set<std::string> lost;
  for (const auto& [name, bytes] : source.files) {
    if (name != "scheme.col" && reached.count(bytes) == 0) lost.insert(name);
  }
  return lost;
}

TEST(PackageCheck, APackageThatConvertsAsMeantHasNoFindings) {
  CTempFolder temp;
  PackageCheckResult result = CheckIn(temp, WritePackage(temp, {}));
  ASSERT_TRUE(result.readable) << result.key;
  EXPECT_EQ(result.model, "Test_T1");
  EXPECT_TRUE(result.findings.empty()) << result.findings.front().text;
  EXPECT_TRUE(fs::is_empty(temp / "tmp")) << "the unpacked package is removed";
}

// The file that a same-name finding says is lost: the one its text names after "so".
std::string FileSaidLost(const std::string& text) {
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
  std::multiset<std::string> saidLost;
  for (const Finding& finding : result.findings) {
    if (finding.kind == FindingKind::SameOutputName) saidLost.insert(FileSaidLost(finding.text));
  }
  std::set<std::string> lost = FilesLostIn(*output, source);
  EXPECT_EQ(saidLost, std::multiset<std::string>(lost.begin(), lost.end()))
      << name << ": the files the findings say are lost, and the files the output lacks";
}

TEST(PackageCheck, EveryFindingHasAPackageThatShowsIt) {
  using K = FindingKind;
  struct Case {
    std::string name;
    std::map<std::string, std::string> elements;  // replaced or added; empty text removes
    std::map<std::string, std::string> files;     // added; empty bytes remove
    std::vector<std::pair<FindingKind, std::string>> expected;
    // Also converted: every file the output lacks must be one that a finding names as lost.
    bool converted = false;
  };
  const std::vector<Case> cases = {
      {"model without tag file",
       {{"model", R"(<model name="Other_O1"/>)"}},
       {},
       {{K::NoTagFile, "\"Other_O1\""}}},
      {"model that can name no tag file",
       {{"model", R"(<model name="Test/T1"/>)"}},
       {},
       {{K::NoTagFile, "\"Test/T1\""}}},
      {"label without colon",
       {{"title", R"(<txt label="Title" text="Sunset"/>)"}},
       {},
       {{K::NoFileBaseName, "\"Title:\""}, {K::UnknownLabel, "\"Title\""}}},
      {"title of dropped characters",
       {{"title", R"(<txt label="Title:" text="?*"/>)"}},
       {},
       {{K::NoFileBaseName, "\"Title:\""}}},
      {"theme type in another case",
       {{"type", R"(<set name="theme_type" value="Normal"/>)"}},
       {},
       {{K::UnknownThemeType, "theme_type"}}},
      {"file the package lacks", {}, {{"wall.png", ""}}, {{K::MissingFile, "\"wall.png\""}}},
      {"two skin images of one name",
       {{"title bar", R"(<res key="title_bar" file="other/bg.png"/>)"}},
       {{"images/bar.png", ""}, {"other/bg.png", "other bg png"}},
       {},
       true},
      {"two skin images of one name but for letter case",
       {{"title bar", R"(<res key="title_bar" file="other/BG.png"/>)"}},
       {{"images/bar.png", ""}, {"other/BG.png", "other BG png"}},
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
       {},
       true},
      {"two content files of one kind",
       {{"voice", R"(<res key="voice_call_ringtone" file="voice.mid"/>)"}},
       {{"voice.mid", "voice mid"}},
       {{K::SameOutputName, "\"voice.mid\""}},
       true},
      {"two content files of one kind and one name in different folders",
       {{"voice", R"(<res key="voice_call_ringtone" file="sounds/ring.mid"/>)"}},
       {{"sounds/ring.mid", "other ring mid"}},
       {{K::SameOutputName, "\"sounds/ring.mid\""}},
       true},
      {"two content files of one kind and two extensions",
       {{"voice", R"(<res key="voice_call_ringtone" file="voice.wav"/>)"}},
       {{"voice.wav", "voice wav"}},
       {{K::SameOutputName, "\"voice.wav\""}},
       true},
      {"three content files of one kind",
       {{"voice", R"(<res key="voice_call_ringtone" file="voice.mid"/>)"},
        {"voice again", R"(<res key="standard_ringtone" file="again.mid"/>)"}},
       {{"voice.mid", "voice mid"}, {"again.mid", "again mid"}},
       {{K::SameOutputName, "\"again.mid\""}, {K::SameOutputName, "\"again.mid\""}},
       true},
      {"a later content file that takes one's name and another's descriptor",
       {{"voice", R"(<res key="voice_call_ringtone" file="voice.wav"/>)"},
        {"voice again", R"(<res key="standard_ringtone" file="again.mid"/>)"}},
       {{"voice.wav", "voice wav"}, {"again.mid", "again mid"}},
       {{K::SameOutputName, "\"again.mid\""}, {K::SameOutputName, "\"again.mid\""}},
       true},
      {"two files of the keys named by the prefix alone",
       {{"preview", R"(<res key="preview_animation" file="p.gif"/>)"},
        {"wait", R"(<res key="wait_animation" file="w.gif"/>)"}},
       {{"p.gif", "preview gif"}, {"w.gif", "wait gif"}},
       {{K::SameOutputName, "\"w.gif\""}},
       true},
      {"one file under two keys named by the prefix alone",
       {{"preview", R"(<res key="preview_animation" file="p.gif"/>)"},
        {"wait", R"(<res key="wait_animation" file="p.gif"/>)"}},
       {{"p.gif", "preview gif"}},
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
       {{"wall.png", ""}, {"wall.webp", "webp"}},
       {{K::ExtensionNotInTable, "\"wall.webp\""}}},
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
      {"file no resource names", {}, {{"notes.txt", "x"}}, {{K::UnusedFile, "\"notes.txt\""}}},
      {"resource outside the package",
       {{"outside", R"(<res key="standard_msg_ringtone" file="../up.mid"/>)"}},
       {},
       {{K::IgnoredResource, "standard_msg_ringtone"}}},
  };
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
      if (bytes.empty())
        source.files.erase(name);
      else
        source.files[name] = bytes;
    }
    std::string package = WritePackage(temp, source);
    PackageCheckResult result = CheckIn(temp, package);
    ASSERT_TRUE(result.readable) << c.name << ": " << result.key;
    EXPECT_EQ(KindsAndSubjects(result), c.expected) << c.name;
    for (const Finding& finding : result.findings) {
      EXPECT_FALSE(finding.text.empty()) << c.name;
      shown.insert(finding.kind);
    }
    if (c.converted) ExpectTheConverterLosesWhatTheCheckSays(temp, package, source, result, c.name);
  }
  for (const FindingRow& row : FindingTable())
    EXPECT_TRUE(shown.count(row.kind)) << "no package shows " << row.name;
}

TEST(PackageCheck, TheTextsSayWhatWillHappen) {
  CTempFolder temp;
  PackageSource source;
  source.elements["title"] = R"(<txt label="Title" text="Sunset"/>)";
  source.elements["wallpaper"] = R"(<res key="idle_wallpaper" file="wall.png"/>)";
  PackageCheckResult result = CheckIn(temp, WritePackage(temp, source));
  ASSERT_EQ(result.findings.size(), 3u);
  EXPECT_NE(result.findings[0].text.find("\"-skin.bar\""), std::string::npos);
  EXPECT_NE(result.findings[1].text.find("write \"Title:\""), std::string::npos);
  EXPECT_NE(result.findings[2].text.find("write \"Idle_Wallpaper\""), std::string::npos);
  EXPECT_EQ(result.Count(Severity::Error), 1u);
  EXPECT_EQ(result.Count(Severity::Warning), 2u);
}

TEST(PackageCheck, ChecksFromSeveralThreadsGiveWhatOneGives) {
  CTempFolder temp;
  PackageSource source;
  source.elements["wallpaper"] = R"(<res key="idle_wallpaper" file="wall.png"/>)";
  std::string package = WritePackage(temp, source);
  std::vector<std::pair<FindingKind, std::string>> alone = KindsAndSubjects(CheckIn(temp, package));
  ASSERT_EQ(alone.size(), 1u);
  const CPackageCheck check(temp / "tags", temp / "tmp");
  std::vector<std::vector<std::pair<FindingKind, std::string>>> found(6);
  std::vector<std::thread> threads;
  for (auto& each : found)
    threads.emplace_back(
        [&check, &package, &each] { each = KindsAndSubjects(check.Check(package)); });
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
  ASSERT_TRUE(WriteZipFixture(large, {{"config.spc", "<theme/>", false, 0, 0}}));
  {
    std::string bytes = ReadFileBytes(large);
    size_t central = bytes.find(std::string("PK\x01\x02", 4));
    ASSERT_NE(central, std::string::npos);
    bytes.replace(central + 24, 4, "\xF0\xFF\xFF\xFF");
    temp.WriteFile("large.zip", bytes);
  }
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
    EXPECT_TRUE(fs::is_empty(temp / "tmp")) << package;
  }
}

}  // namespace
