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
#include "testing/ScopedEnvironment.h"
#include "testing/TempFolder.h"
#include "testing/ZipFixture.h"

// The helpers live in a namespace of their own: other fixtures of the same test program
// have helpers of the same names.
namespace CompilerAndResourceStep {

// A stand-in for the theme compiler: prints where it runs and what it was given (into the
// log), then copies the script to the -o path as the skin.
inline const char* const kCopyingCompiler =
    "#!/bin/sh\n"
    "echo \"cwd=$(pwd)\"\n"
    "for a in \"$@\"; do echo \"arg=$a\"; done\n"
    "echo \"to stderr\" >&2\n"
    "[ \"$1\" = -o ] || exit 2\n"
    "cp \"$3\" \"$2\"\n";

inline const char* const kFailingCompiler =
    "#!/bin/sh\n"
    "echo \"theme.lua:3: unexpected symbol\" >&2\n"
    "exit 1\n";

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

// Makes an executable file.
inline void WriteProgram(const CTempFolder& folder, const std::string& relative,
                         const std::string& text) {
  std::string path = folder.WriteFile(relative, text);
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

// Runs a test in a folder that holds the tag files and the compiler, with the work tree below
// a temporary folder of its own; the earlier current folder comes back at the end.
class CompilerAndResourceStepTest : public ::testing::Test {
 protected:
  CompilerAndResourceStepTest() : m_savedFolder(FileSystem::CurrentFolder()) {
    UseTempBase(m_base.Path());
    m_tools.WriteFile("convtags/convtag_M1.zel", kTags);
    WriteProgram(m_tools, "themec.exe", kCopyingCompiler);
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

  CTempFolder m_base;
  CTempFolder m_tools;
  CTempFolder m_packages;
  CScopedEnvironment m_environment;
  std::optional<std::string> m_savedFolder;
};

}  // namespace CompilerAndResourceStep
