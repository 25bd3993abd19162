// The fixture of the tests of unpacking zip archives: a package and a target folder in a
// temporary folder of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "input/ArchiveExtractor.h"
#include "platform/FileSystem.h"
#include "testing/TempFolder.h"
#include "testing/ZipFixture.h"

class ArchiveExtractorTest : public ::testing::Test {
 protected:
  std::string Package() const { return m_temp / "package.zip"; }
  std::string Target() const { return m_temp / "work/NTheme"; }
  std::string Extracted(const std::string& name) const { return Target() + "/" + name; }

  bool Unpack(const std::vector<ZipFixtureEntry>& entries) {
    EXPECT_TRUE(WriteZipFixture(Package(), entries));
    return CArchiveExtractor(Package()).ExtractAll(Target());
  }

  // Every path below the temporary folder, relative to it (listed through the platform, which
  // reads paths of any length).
  std::set<std::string> AllPaths() const {
    std::set<std::string> paths;
    AddPathsBelow("", paths);
    return paths;
  }

  CTempFolder m_temp;

 private:
  void AddPathsBelow(const std::string& relative, std::set<std::string>& paths) const {
    std::string folder = relative.empty() ? m_temp.Path() : m_temp / relative;
    for (const FileSystem::FolderEntry& entry :
         FileSystem::ListFolder(folder).value_or(std::vector<FileSystem::FolderEntry>{})) {
      std::string path = relative.empty() ? entry.name : relative + "/" + entry.name;
      paths.insert(path);
      if (entry.type == FileSystem::EntryType::Folder) AddPathsBelow(path, paths);
    }
  }
};

inline std::string Repeat(char c, size_t count) { return std::string(count, c); }
