// Helpers of the tests of writing archives: how an entry name is marked.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "package/ArchiveWriter.h"
#include "testing/TempFolder.h"
#include "testing/ZipFixture.h"

inline constexpr uint32_t kUtf8Flag = 1u << 11;
inline constexpr uint32_t kNtfsHost = 10u << 8;

struct NameMarking {
  const char* label;
  std::string name;
  uint32_t flags;          // the general purpose bit flag expected
  uint32_t versionMadeBy;  // the "version made by" expected
};

// Packs a file of each name (holding its label) and checks each entry's name, flag, host,
// attribute word and bytes.
inline void ExpectNamesMarked(const std::vector<NameMarking>& cases) {
  CTempFolder folder;
  std::string package = folder / "out.zip";
  CArchiveWriter writer;
  ASSERT_TRUE(writer.Open(package, folder / "theme", false));
  for (const auto& c : cases) {
    folder.WriteFile("theme/" + c.name, c.label);
    ASSERT_TRUE(writer.AddFile(c.name, false)) << c.label;
  }
  ASSERT_TRUE(writer.Close());
  std::vector<ZipFixtureRead> read = ReadZipFixture(package);
  ASSERT_EQ(read.size(), cases.size());
  for (size_t i = 0; i < read.size(); ++i) {
    EXPECT_EQ(read[i].name, cases[i].name) << cases[i].label;
    EXPECT_EQ(read[i].flags, cases[i].flags) << cases[i].label;
    EXPECT_EQ(read[i].versionMadeBy, cases[i].versionMadeBy) << cases[i].label;
    EXPECT_EQ(read[i].externalAttributes, 0x20u) << cases[i].label;
    EXPECT_EQ(read[i].bytes, cases[i].label);
  }
}
