// Tests of the wide paths that the Win32 calls take: every form of path keeps its names as they
// are, a trailing "." or " " included.
#include "platform/WidePath.h"

#include <gtest/gtest.h>

#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/ScopedCurrentFolder.h"
#include "testing/TempFolder.h"

namespace {

// The file's bytes, read through the platform layer (the C runtime's calls would strip the dot).
std::string ReadThroughLayer(const std::string& path) {
  CFile file = CFile::OpenForRead(path);
  std::string bytes(256, '\0');
  long got = file.IsOpen() ? file.Read(bytes.data(), bytes.size()) : -1;
  return got < 0 ? std::string() : bytes.substr(0, static_cast<size_t>(got));
}

struct FormCase {
  const char* label;
  std::string path;  // names "name." in the test's folder, the current folder
};

std::vector<FormCase> FormsOf(const std::string& folder, const std::string& name) {
  std::string drive = folder.substr(0, 2);  // "Z:"
  std::string rooted = folder.substr(2);     // "\tmp\..."
  return {
      {"absolute", folder + "\\" + name},
      {"relative", name},
      {"dot-relative", ".\\" + name},
      {"rooted", rooted + "\\" + name},
      {"rooted with slashes", rooted + "/" + name},
      {"drive-relative", drive + name},
      {"drive-relative with a dot folder", drive + ".\\" + name},
  };
}

TEST(WidePath, EveryFormKeepsATrailingDotOrSpace) {
  CTempFolder temp;
  std::string folder = *FileSystem::FullPath(temp.Path());
  ASSERT_GE(folder.size(), 3u);
  ASSERT_EQ(folder[1], ':') << folder;
  CScopedCurrentFolder here(folder);
  for (const std::string name : {"name.", "name ", "pin-graph.", "\xE4\xB8\xBB\xE9\xA2\x98."}) {
    for (const FormCase& c : FormsOf(folder, name)) {
      EXPECT_EQ(WidePath::Absolute(c.path), folder + "\\" + name) << c.label << ": " << c.path;
      EXPECT_EQ(WidePath::ForCall(c.path), WidePath::Wide("\\\\?\\" + folder + "\\" + name))
          << c.label;
    }
  }
}

// The file made through each form is the one the absolute form names, and the folder lists it
// under its own name.
TEST(WidePath, AFileMadeThroughAnyFormHasItsOwnName) {
  CTempFolder temp;
  std::string folder = *FileSystem::FullPath(temp.Path());
  CScopedCurrentFolder here(folder);
  for (const FormCase& c : FormsOf(folder, "content.")) {
    CFile file = CFile::CreateForWrite(c.path);
    ASSERT_TRUE(file.IsOpen()) << c.label;
    ASSERT_TRUE(file.Write(std::string(c.label)));
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(ReadThroughLayer(folder + "\\content."), c.label) << c.label;
    auto listing = FileSystem::ListFolder(folder);
    ASSERT_TRUE(listing.has_value());
    ASSERT_EQ(listing->size(), 1u) << c.label;
    EXPECT_EQ(listing->front().name, "content.") << c.label;
  }
  EXPECT_TRUE(FileSystem::Remove(folder + "\\content."));
}

}  // namespace
