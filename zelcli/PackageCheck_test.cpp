// Tests of zel check: one package built in code for every finding, and packages it cannot read.
#include "PackageCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <thread>

#include "testing/TempFolder.h"
#include "testing/ZipFixture.h"

namespace fs = std::filesystem;

namespace {

const std::string kTags =
    "idle_background : Idle.Background.Image\n"
    "title_bar : Title.Background.Image\n"
    "7 : Idle.Clock.color\n"
    "8 : Idle.Date.color\n";

const std::string kScheme = "Test scheme\n2\n3\n4\n5\n6\n10 20 30 1\n40 50 60 1\n";

// A package that converts as meant: the elements of config.spc and the files, by name.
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
      {"scheme.col", kScheme}, {"images/bg.png", "png"}, {"images/bar.png", "png"},
      {"wall.png", "png"},     {"ring.mid", "mid"},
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

TEST(PackageCheck, APackageThatConvertsAsMeantHasNoFindings) {
  CTempFolder temp;
  PackageCheckResult result = CheckIn(temp, WritePackage(temp, {}));
  ASSERT_TRUE(result.readable) << result.key;
  EXPECT_EQ(result.model, "Test_T1");
  EXPECT_TRUE(result.findings.empty()) << result.findings.front().text;
  EXPECT_TRUE(fs::is_empty(temp / "tmp")) << "the unpacked package is removed";
}

TEST(PackageCheck, EveryFindingHasAPackageThatShowsIt) {
  using K = FindingKind;
  struct Case {
    std::string name;
    std::map<std::string, std::string> elements;  // replaced or added; empty text removes
    std::map<std::string, std::string> files;     // added; empty bytes remove
    std::vector<std::pair<FindingKind, std::string>> expected;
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
       {{"images/bar.png", ""}, {"other/bg.png", "png"}},
       {{K::SameOutputName, "\"other/bg.png\""}}},
      {"two content files of one kind",
       {{"voice", R"(<res key="voice_call_ringtone" file="voice.mid"/>)"}},
       {{"voice.mid", "mid"}},
       {{K::SameOutputName, "\"voice.mid\""}}},
      {"one file under two content keys of one name",
       {{"voice", R"(<res key="voice_call_ringtone" file="ring.mid"/>)"}},
       {},
       {{K::SameOutputName, "\"ring.mid\""}}},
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
    PackageCheckResult result = CheckIn(temp, WritePackage(temp, source));
    ASSERT_TRUE(result.readable) << c.name << ": " << result.key;
    EXPECT_EQ(KindsAndSubjects(result), c.expected) << c.name;
    for (const Finding& finding : result.findings) {
      EXPECT_FALSE(finding.text.empty()) << c.name;
      shown.insert(finding.kind);
    }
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
  const std::vector<std::tuple<std::string, int64_t, std::string>> cases = {
      {temp / "missing.zip", 1, "ZEL_MSG_Ndt_file_not_exist"},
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
