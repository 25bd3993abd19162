// The fixture of the tests of the package creator: an output theme folder holding the files of
// a finished conversion, and a compiler in a folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "package/QThemeCreator.h"
#include "script/OutputTheme.h"
#include "testing/TempFolder.h"
#include "testing/ZipFixture.h"

// The files a finished conversion leaves in the output theme folder that belong in the package.
inline const std::map<std::string, std::string> kPackedFiles = {
    {"mybluetheme-skin.bar", std::string("BAR\0\x01\x02", 6)},
    {"mybluetheme-wallpaper.jpg", std::string("\xFF\xD8\xFF\xE0 jpeg", 9)},
    {"mybluetheme-wallpaper.cdf", std::string("\xFF\xFE<\0>\0", 6)},
    {"mybluetheme-skin-bar.cdf", std::string("\xFF\xFE", 2)},
    {"MyBlue.cdf", std::string("\xFF\xFE", 2)},
    {"readme.LUA", "upper case is not excluded"},
    {"noextension", "no dot"},
    {"a.lua.bak", "only the last dot counts"},
    {"left-from-an-earlier-run.png", "kept"},
};

// Files of the folder that stay out of the package.
inline const std::map<std::string, std::string> kLeftOutFiles = {
    {"theme.lua", "script"},     {"themec.lua", "compiler script"},  {"themec.exe", "compiler"},
    {"temp/Wall.JPG", "staged"}, {"res/images/a.png", "skin image"},
};

class QThemeCreatorTest : public ::testing::Test {
 protected:
  QThemeCreatorTest() {
    m_themeFolder = m_folder / "QTheme";
    for (const auto& [name, bytes] : kPackedFiles) m_folder.WriteFile("QTheme/" + name, bytes);
    for (const auto& [name, bytes] : kLeftOutFiles) m_folder.WriteFile("QTheme/" + name, bytes);
    std::filesystem::create_directories(m_folder / "out");
    m_compiler = m_folder.WriteFile("current/themec.exe", "#!/bin/sh\n");
    m_creator.SetCompilerPath(m_compiler);
    Target(m_folder / "out/MyBlue.zip");
  }

  void Target(const std::string& packagePath) { m_theme.SetOutputTarget(m_themeFolder, packagePath); }

  std::set<std::string> EntryNames(const std::string& package) {
    std::set<std::string> names;
    for (const auto& entry : ReadZipFixture(package)) names.insert(entry.name);
    return names;
  }

  static std::set<std::string> NamesOf(const std::map<std::string, std::string>& files) {
    std::set<std::string> names;
    for (const auto& [name, bytes] : files) names.insert(name);
    return names;
  }

  CTempFolder m_folder;
  std::string m_themeFolder;
  std::string m_compiler;
  COutputTheme m_theme;
  CQThemeCreator m_creator;
};
