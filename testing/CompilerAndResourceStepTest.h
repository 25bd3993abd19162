// The fixture of the tests of the converter's resource step and compiler step: a folder with
// the tag files and a stand-in compiler as the current folder, and a work tree of its own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "kernel/ThemeConverter.h"
#include "platform/FileSystem.h"
#include "platform/HostPath.h"
#include "testing/ScopedEnvironment.h"
#include "testing/StandIn.h"
#include "testing/TempFolder.h"
#include "testing/ZipFixture.h"

// The helpers live in a namespace of their own: other fixtures of the same test program
// have helpers of the same names.
namespace CompilerAndResourceStep {

// A stand-in for the theme compiler: prints where it runs (into the log), copies the script to
// the -o path as the skin, then prints what it was given, each argument as "[ARG]".
inline std::string CopyingCompiler() {
  return StandInBytes({"pwd", "err", "to stderr", "same", "$1", "-o", "copy", "$3", "$2", "args",
                       "$@"});
}

// What the copying compiler writes into the log, run in the folder on the skin and the script.
inline std::string CopyingCompilerLog(const std::string& folder, const std::string& skin,
                                      const std::string& script) {
  return folder + "\nto stderr\n[-o]\n[" + skin + "]\n[" + script + "]\n";
}

inline std::string FailingCompiler() {
  return StandInBytes({"err", "theme.lua:3: unexpected symbol", "exit", "1"});
}

inline const char* const kTags =
    "idle_background : Idle.Screen.back.Image\n"
    "menu_icon : Menu.Icons.mail.Image\n"
    "7 : Idle.Screen.text\n";

inline std::string ConfigSpc(const std::vector<std::pair<std::string, std::string>>& resources) {
  std::string spc =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<theme>\n<model name=\"M1\"/>\n"
      "<txt label=\"Title:\" value=\"My Blue Theme\"/>\n"
      "<set name=\"theme_type\" value=\"standard\"/>\n";
  for (const auto& [key, file] : resources) {
    spc += "<res key=\"" + key + "\" file=\"" + file + "\"/>\n";
  }
  return spc + "</theme>\n";
}

inline const char* const kSkinScheme = "Blue\n2\n3\n4\n5\n6\n10 20 30 1\n";

// Runs a test in a folder that holds the tag files and the compiler, with the work tree below
// a temporary folder of its own; the earlier current folder comes back at the end.
class CompilerAndResourceStepTest : public ::testing::Test {
 protected:
  CompilerAndResourceStepTest() : m_savedFolder(FileSystem::CurrentFolder()) {
    UseTempBase(m_base.Path());
    m_tools.WriteFile("convtags/convtag_M1.zel", kTags);
    WriteProgram(m_tools, "themec.exe", CopyingCompiler());
    m_tools.WriteFile("themec.lua", "-- companion\n");
    FileSystem::SetCurrentFolder(m_tools.Path());
  }
  ~CompilerAndResourceStepTest() override {
    if (m_savedFolder) FileSystem::SetCurrentFolder(*m_savedFolder);
  }

  void UseTempBase(const std::string& base) {
    m_environment.Set("TEMP", base);
    m_environment.Unset("TMP");
    m_environment.Unset("TMPDIR");
  }

  // A package with the skin scheme, a wallpaper, a skin image, an icon in a sub-folder and a
  // resource that no tag names.
  std::string MakePackage(std::vector<ZipFixtureEntry> extra = {},
                          std::vector<std::pair<std::string, std::string>> extraResources = {}) {
    std::vector<std::pair<std::string, std::string>> resources = {{"text_colors", "skin.col"},
                                                                  {"Idle_Wallpaper", "wall.jpg"},
                                                                  {"idle_background", "bg.png"},
                                                                  {"menu_icon", "icons/mail.png"},
                                                                  {"unknown_key", "other.bin"}};
    resources.insert(resources.end(), extraResources.begin(), extraResources.end());
    std::vector<ZipFixtureEntry> entries = {{"config.spc", ConfigSpc(resources)},
                                            {"skin.col", kSkinScheme},
                                            {"wall.jpg", "JPEG wall"},
                                            {"bg.png", "PNG background"},
                                            {"icons/mail.png", "PNG mail"},
                                            {"other.bin", "other"}};
    entries.insert(entries.end(), extra.begin(), extra.end());
    std::string path = m_packages / "theme.nth";
    EXPECT_TRUE(WriteZipFixture(path, entries));
    return path;
  }

  // Loads the package and runs the pipeline; the converter stays for a look at its error.
  bool Convert(CThemeConverter& converter, const std::string& package) {
    EXPECT_EQ(converter.SetInputPackage(package), 1) << converter.GetErrorText();
    converter.SetOutputFileName(m_packages / "out/theme.zip");
    std::filesystem::create_directories(m_packages / "out");
    return converter.ConvertTheme(false);
  }

  std::string LogText() const { return ReadFileBytes(m_base / "ZEL_log.txt"); }
  std::string QTheme() const { return m_base / "ZEL-Temp/QTheme"; }
  // A file of the output theme folder, as the converter names it.
  std::string InQTheme(const std::string& name) const { return HostPath::Join(QTheme(), name); }

  CTempFolder m_base;
  CTempFolder m_tools;
  CTempFolder m_packages;
  CScopedEnvironment m_environment;
  std::optional<std::string> m_savedFolder;
};

}  // namespace CompilerAndResourceStep
