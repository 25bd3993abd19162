// Tests of the package reader: entries come back whole, the skin is found, and damaged or
// unbounded packages are refused.
#include "OutputPackage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "testing/TempFolder.h"
#include "testing/ZipFixture.h"

namespace {

using ::testing::HasSubstr;

// Checks the package reader against zips built in memory: each test lists entries, this helper
// writes them as a zip in a temporary folder and returns the file's bytes, and Read takes them
// from there. The tests cover whole entries, the choice of the skin, damaged bytes and the bound
// on the entry count. Failures are matched by a part of their message, so rewording the reader's
// messages can break them.
std::string Zip(const std::vector<ZipFixtureEntry>& entries) {
  CTempFolder folder;
  EXPECT_TRUE(WriteZipFixture(folder / "p.zip", entries));
  return ReadFileBytes(folder / "p.zip");
}

TEST(OutputPackage, ReadsEveryEntryWhole) {
  const std::string big(200000, 'x');
  COutputPackage package;
  std::string error;
  ASSERT_TRUE(
      package.Read(Zip({{"a-skin.bar", "skin"}, {"b.cdf", big, false, 0, 0}, {"e", ""}}), error))
      << error;
  ASSERT_EQ(package.Entries().size(), 3u);
  EXPECT_EQ(package.Entries()[1].bytes, big);
  EXPECT_EQ(package.Entries()[1].compressedSize, big.size()) << "stored";
  EXPECT_TRUE(package.Entries()[2].bytes.empty());
  const COutputPackage::Entry* skin = package.Skin(error);
  ASSERT_NE(skin, nullptr);
  EXPECT_EQ(skin->name, "a-skin.bar");
}

TEST(OutputPackage, FindsExactlyOneSkin) {
  struct Case {
    std::vector<ZipFixtureEntry> entries;
    const char* message;
  } cases[] = {
      {{{"theme.cdf", "x"}, {"theme-skin-bar.cdf", "x"}}, "holds no skin"},
      {{{"a-skin.bar", "x"}, {"b-skin.bar", "y"}}, "two skins"},
  };
  // Read must succeed in both cases: a missing or second skin is reported by Skin alone, not by
  // the reading of the entries.
  for (const Case& c : cases) {
    COutputPackage package;
    std::string error;
    ASSERT_TRUE(package.Read(Zip(c.entries), error)) << error;
    EXPECT_EQ(package.Skin(error), nullptr);
    EXPECT_THAT(error, HasSubstr(c.message));
  }
}

TEST(OutputPackage, RefusesDamagedPackages) {
  const std::string good = Zip({{"a-skin.bar", std::string(1000, 's'), false, 0, 0}});
  std::string flipped = good;
  // The entry is stored, so its data follows the 30-byte local header and the 10-byte name;
  // without an extra field, offset 100 is byte 60 of the data, and the flip turns an 's' into an
  // 'r'.
  flipped[100] ^= 0x01;  // inside the stored data: the CRC no longer matches
  struct Case {
    const char* name;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"empty", "", "not a zip"},
      {"text", "not a zip at all", "not a zip"},
      {"cut", good.substr(0, good.size() / 2), "not a zip"},
      {"flipped data byte", flipped, "is damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    COutputPackage package;
    std::string error;
    EXPECT_FALSE(package.Read(c.bytes, error));
    EXPECT_THAT(error, HasSubstr(c.message));
    // A failed Read leaves no entries behind, even when the damage lies in an entry's data and not
    // in the zip's structure.
    EXPECT_TRUE(package.Entries().empty());
  }
}

}  // namespace

namespace {

TEST(OutputPackage, RefusesMoreEntriesThanItsBound) {
  std::vector<ZipFixtureEntry> entries;
  // The <= makes 4097 entries, one above the bound; their empty data keeps the size bounds out of
  // play.
  for (size_t i = 0; i <= COutputPackage::kMaxEntries; ++i) {
    // Appended rather than added: g++ 12 at -O3 takes "e" + a number for an overlapping copy.
    std::string name = "e";
    name += std::to_string(i);
    entries.push_back({name, "", false, 0, 0});
  }
  COutputPackage package;
  std::string error;
  EXPECT_FALSE(package.Read(Zip(entries), error));
  EXPECT_THAT(error, HasSubstr("more than 4096 entries"));
  // Exactly 4096 entries are still accepted, which pins the bound from its other side.
  entries.pop_back();
  EXPECT_TRUE(package.Read(Zip(entries), error)) << error;
}

}  // namespace
