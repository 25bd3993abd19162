// End-to-end tests of theme folders through the real zel: a folder that holds config.spc
// converts into the same bytes as a zip of its contents made by other zip tools, is never
// changed, and a link out of it is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>

#include "BuildUnderTest.h"
#include "testing/RunProcess.h"
#include "testing/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// Runs zel of the build under test (zel.exe under wine for the Windows build).
ProcessResult Zel(const CTempFolder& temp, const std::vector<std::string>& arguments) {
  fs::create_directories(temp / "tmp");
  return RunProcess(
      RequestForBuildUnderTest({CliProgram(), arguments, temp.Path(), {{"TEMP", temp / "tmp"}}}));
}

// Every file below the folder with its bytes and last-write time.
std::map<std::string, std::pair<std::string, fs::file_time_type>> Snapshot(const fs::path& root) {
  std::map<std::string, std::pair<std::string, fs::file_time_type>> files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    files[fs::relative(entry.path(), root).string()] = {
        entry.is_regular_file() ? ReadFileBytes(entry.path().string()) : "",
        fs::last_write_time(entry.path())};
  return files;
}

// A zip of the folder's contents by Python's zipfile, which rounds odd seconds down as zel does.
bool ZipWithPython(const fs::path& folder, const std::string& zip) {
  static const char* kScript = R"PY(
import os, sys, zipfile
root, out = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as z:
    for folder, dirs, files in os.walk(root, followlinks=True):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(folder, name)
            z.write(path, os.path.relpath(path, root))
)PY";
  ProcessResult run = RunProcess({"python3", {"-c", kScript, folder.string(), zip}, "", {}});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  return run.exitCode == 0;
}

// A zip of the folder's contents by Info-ZIP's zip, as a designer makes one.
bool ZipWithInfoZip(const fs::path& folder, const std::string& zip) {
  ProcessResult run = RunProcess({"zip", {"-q", "-r", zip, "."}, folder.string(), {}});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  return run.exitCode == 0;
}

// Info-ZIP rounds an odd second up where zel and the others round down; at even seconds all agree.
void SetEvenTimes(const fs::path& root) {
  const auto even = fs::file_time_type::clock::now() - std::chrono::hours(24 * 30);
  const auto stamp = std::chrono::floor<std::chrono::seconds>(even);
  const auto at = stamp - std::chrono::seconds(stamp.time_since_epoch().count() % 2);
  for (const auto& entry : fs::recursive_directory_iterator(root))
    fs::last_write_time(entry.path(), at);
  fs::last_write_time(root, at);
}

void CopyExample(const std::string& name, const fs::path& to) {
  fs::create_directories(to.parent_path());
  fs::copy(fs::path(ZEL_SOURCE_DIR) / "examples" / name, to, fs::copy_options::recursive);
}

// A small theme of the K200 with its scheme and images in nested folders and odd-second times.
void MakeNestedTheme(const fs::path& to) {
  CopyExample("amber_dusk", to);
  fs::create_directories(to / "art/deep");
  fs::rename(to / "wallpaper.png", to / "art/deep/wallpaper.png");
  std::string spc = ReadFileBytes((to / "config.spc").string());
  const std::string from = "\"wallpaper.png\"";
  ASSERT_NE(spc.find(from), std::string::npos);
  spc.replace(spc.find(from), from.size(), "\"art/deep/wallpaper.png\"");
  std::ofstream((to / "config.spc").string(), std::ios::binary | std::ios::trunc) << spc;
  const auto odd = std::chrono::floor<std::chrono::seconds>(fs::file_time_type::clock::now()) -
                   std::chrono::hours(1);
  fs::last_write_time(to / "art/deep/wallpaper.png",
                      odd + std::chrono::seconds(1 - odd.time_since_epoch().count() % 2));
}

}  // namespace

TEST(ZelThemeFolders, AFolderConvertsIntoTheBytesOfAZipOfItsContents) {
  struct Case {
    const char* label;
    std::function<void(const fs::path&)> make;
    bool evenTimes;  // so that Info-ZIP's zip is one of the zips compared
  } cases[] = {
      {"amber_dusk as shipped", [](const fs::path& to) { CopyExample("amber_dusk", to); }, false},
      {"harbour_night as shipped", [](const fs::path& to) { CopyExample("harbour_night", to); },
       false},
      {"harbour_night at even times", [](const fs::path& to) { CopyExample("harbour_night", to); },
       true},
      {"a theme with a nested sub-folder and odd times", MakeNestedTheme, false},
      {"a theme whose scheme is a link inside it",
       [](const fs::path& to) {
         CopyExample("amber_dusk", to);
         fs::create_directories(to / "schemes");
         fs::rename(to / "amber_dusk.col", to / "schemes/real.col");
         fs::create_symlink("schemes/real.col", to / "amber_dusk.col");
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CTempFolder temp;
    const fs::path theme = temp / "theme";
    ASSERT_NO_FATAL_FAILURE(c.make(theme));
    if (c.evenTimes) SetEvenTimes(theme);
    const auto before = Snapshot(theme);

    fs::create_directories(temp / "folder");
    ProcessResult fromFolder = Zel(temp, {"convert", "-q", "theme/", "folder/theme-qtheme.zip"});
    ASSERT_EQ(fromFolder.exitCode, 0) << fromFolder.err;
    const std::string expected = ReadFileBytes(temp / "folder/theme-qtheme.zip");
    ASSERT_FALSE(expected.empty());

    std::vector<std::pair<std::string, bool (*)(const fs::path&, const std::string&)>> zips = {
        {"python", ZipWithPython}};
    if (c.evenTimes) zips.emplace_back("zip", ZipWithInfoZip);
    for (const auto& [tool, write] : zips) {
      SCOPED_TRACE(tool);
      ASSERT_TRUE(write(theme, temp / (tool + ".zip")));
      fs::create_directories(temp / tool);
      ProcessResult fromZip =
          Zel(temp, {"convert", "-q", tool + ".zip", tool + "/theme-qtheme.zip"});
      ASSERT_EQ(fromZip.exitCode, 0) << fromZip.err;
      EXPECT_TRUE(ReadFileBytes(temp / (tool + "/theme-qtheme.zip")) == expected)
          << "the folder and the zip of its contents give other bytes";
    }
    ProcessResult check = Zel(temp, {"check", "theme"});
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    EXPECT_NE(check.out.find("0 errors"), std::string::npos) << check.out;
    EXPECT_TRUE(Snapshot(theme) == before) << "the theme folder was changed";
    EXPECT_TRUE(fs::is_empty(temp / "tmp")) << "a temporary zip was left behind";
  }
}

TEST(ZelThemeFolders, ALinkOutOfTheFolderIsRefusedAndNothingIsWritten) {
  struct Case {
    const char* label;
    const char* link;    // in the theme; the one the message names
    const char* target;  // relative to the link's folder
    const char* reason;
    const char* otherLink = nullptr;  // made first, with its own target
    const char* otherTarget = nullptr;
  } cases[] = {
      {"a file outside", "notes.txt", "../secret.txt", "leads out of the theme folder"},
      {"a folder outside", "more", "..", "leads out of the theme folder"},
      {"an absolute path", "passwd", "/etc/passwd", "leads out of the theme folder"},
      {"a loop to the theme itself", "icons/again", "..", "leads to a folder that holds it"},
      {"two folders linked to each other", "b/y", "../a", "leads to a folder that holds it",
       "a/x", "../b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Wine shows a link of the Linux side that leads to a file as that file, not as a link (a
    // link to a folder it shows as one); on Windows a link to a file is a link like the others.
    const std::string link = c.link;
    if (TestsWindowsBuild() && (link == "passwd" || link == "notes.txt")) continue;
    CTempFolder temp;
    temp.WriteFile("secret.txt", "not part of the theme");
    CopyExample("amber_dusk", temp / "theme");
    const fs::path theme = temp / "theme";
    if (c.otherLink) {
      fs::create_directories((theme / c.otherLink).parent_path());
      fs::create_directories((theme / c.link).parent_path());
      fs::create_symlink(c.otherTarget, theme / c.otherLink);
    }
    fs::create_symlink(c.target, theme / c.link);
    for (const char* command : {"convert", "check"}) {
      SCOPED_TRACE(command);
      ProcessResult run = Zel(temp, {command, "theme"});
      EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
      EXPECT_NE(run.err.find("the theme folder cannot be packed"), std::string::npos) << run.err;
      std::string named = c.link;
      if (TestsWindowsBuild()) std::replace(named.begin(), named.end(), '/', '\\');
      EXPECT_NE(run.err.find(named), std::string::npos) << "names the link: " << run.err;
      EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
      EXPECT_FALSE(fs::exists(temp / "theme-qtheme.zip"));
      EXPECT_TRUE(fs::is_empty(temp / "tmp")) << "a temporary zip was left behind";
    }
  }
}

TEST(ZelThemeFolders, AFolderWithoutADescriptionFileStaysACatalog) {
  CTempFolder temp;
  CopyExample("amber_dusk", temp / "catalog/amber_dusk");
  CopyExample("harbour_night", temp / "catalog/more/harbour_night");
  ProcessResult run = Zel(temp, {"convert", "-q", "catalog", "--output-dir", "out"});
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_TRUE(fs::is_regular_file(temp / "out/amber_dusk-qtheme.zip"));
  EXPECT_TRUE(fs::is_regular_file(temp / "out/harbour_night-qtheme.zip"));
  // A catalog is checked as it converts: each theme folder below it is one package.
  ProcessResult check = Zel(temp, {"check", "catalog"});
  EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
  EXPECT_NE(check.out.find("zel: 2 packages checked: 2 without errors"), std::string::npos)
      << check.out;
}

TEST(ZelThemeFolders, AnOutputInTheThemeFolderIsRefusedAndTheFolderStaysAsItWas) {
  CTempFolder temp;
  CopyExample("amber_dusk", temp / "theme");
  fs::create_symlink("theme", temp / "linked");
  const auto before = Snapshot(temp / "theme");
  for (const char* output :
       {"theme/theme-qtheme.zip", "theme/icons/x.zip", "linked/x.zip", "theme/wallpaper.png"}) {
    SCOPED_TRACE(output);
    ProcessResult run = Zel(temp, {"convert", "theme", output});
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_NE(run.err.find("ZEL_CMD_Output_overwrites_input"), std::string::npos) << run.err;
    EXPECT_TRUE(Snapshot(temp / "theme") == before) << "the theme folder was changed";
    EXPECT_TRUE(fs::is_empty(temp / "tmp")) << "a temporary zip was left behind";
  }
  ProcessResult beside = Zel(temp, {"convert", "-q", "linked"});
  EXPECT_EQ(beside.exitCode, 0) << beside.err;
  EXPECT_TRUE(fs::is_regular_file(temp / "linked-qtheme.zip"));
  EXPECT_TRUE(Snapshot(temp / "theme") == before);
}

namespace {

// The line of the catalog's report whose input is the path below the test folder.
std::string ReportLineOf(const CTempFolder& temp, const std::string& report, const char* input) {
  const std::string wanted = ProgramPath(temp / input);
  size_t at = 0;
  for (size_t end; (end = report.find('\n', at)) != std::string::npos; at = end + 1) {
    std::string line = report.substr(at, end - at);
    nlohmann::json entry = nlohmann::json::parse(line, nullptr, false);
    if (entry.is_object() && entry.value("input", "") == wanted) return line;
  }
  return "";
}

}  // namespace

TEST(ZelThemeFolders, AThemeFolderOfACatalogThatCannotBePackedFailsWithTheReason) {
  CTempFolder temp;
  CopyExample("amber_dusk", temp / "catalog/good");
  CopyExample("amber_dusk", temp / "catalog/bad");
  fs::create_directory_symlink("..", temp / "catalog/bad/more");
  ProcessResult run = Zel(temp, {"convert", "-q", "catalog", "--output-dir", "out"});
  EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
  EXPECT_NE(run.out.find("ZEL_CMD_Theme_folder_not_packed"), std::string::npos) << run.out;
  const std::string report = ReadFileBytes(temp / "out/zel-report.jsonl");
  const std::string bad = ReportLineOf(temp, report, "catalog/bad");
  EXPECT_NE(bad.find("\"result\":\"failed\""), std::string::npos) << bad;
  EXPECT_NE(bad.find("\"key\":\"ZEL_CMD_Theme_folder_not_packed\""), std::string::npos) << bad;
  EXPECT_NE(bad.find("leads out of the theme folder"), std::string::npos) << "the reason: " << bad;
  EXPECT_NE(ReportLineOf(temp, report, "catalog/good").find("\"result\":\"converted\""),
            std::string::npos)
      << report;
  EXPECT_FALSE(fs::exists(temp / "out/bad-qtheme.zip"));
  EXPECT_TRUE(fs::is_empty(temp / "tmp")) << "a temporary zip was left behind";
}

TEST(ZelThemeFolders, AResumedCatalogKeepsAnUnchangedThemeFolderAndConvertsAChangedOne) {
  CTempFolder temp;
  CopyExample("amber_dusk", temp / "catalog/same");
  CopyExample("amber_dusk", temp / "catalog/changed");
  ProcessResult first = Zel(temp, {"convert", "-q", "catalog", "--output-dir", "out"});
  ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
  const std::string before = ReadFileBytes(temp / "out/zel-report.jsonl");
  // A file's time is part of the theme's zip, as it is of any zip of the folder.
  const fs::path spc = temp / "catalog/changed/config.spc";
  fs::last_write_time(spc, fs::last_write_time(spc) - std::chrono::hours(2));

  ProcessResult resumed =
      Zel(temp, {"convert", "--resume", "catalog", "--output-dir", "out", "--jobs", "1"});
  ASSERT_EQ(resumed.exitCode, 0) << resumed.out << resumed.err;
  EXPECT_NE(resumed.out.find("zel: 2 of 2 packages converted, 0 failed (1 converted before and "
                             "kept); 1 run in"),
            std::string::npos)
      << resumed.out;
  const std::string after = ReadFileBytes(temp / "out/zel-report.jsonl");
  const std::string same = ReportLineOf(temp, after, "catalog/same");
  EXPECT_FALSE(same.empty()) << after;
  EXPECT_EQ(same, ReportLineOf(temp, before, "catalog/same")) << "kept as it was";
  const std::string changed = ReportLineOf(temp, after, "catalog/changed");
  EXPECT_NE(changed.find("\"result\":\"converted\""), std::string::npos) << changed;
  EXPECT_NE(changed, ReportLineOf(temp, before, "catalog/changed")) << "converted again";
  EXPECT_TRUE(fs::is_empty(temp / "tmp")) << "a temporary zip was left behind";
}
