// Tests of the skin writer: the layout, streamed images, determinism, and whole-or-nothing output.
#include "SkinWriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

#include "platform/Sha256.h"
#include "SkinFormat.h"
#include "SkinTestTrees.h"
#include "SkinWriter_test.h"
#include "platform/ScopedCurrentFolder.h"
#include "testing/TempFolder.h"

namespace {

using ::testing::HasSubstr;
namespace fs = std::filesystem;

// Writes a small skin of two images below a temporary folder and compares the file read back with
// positions worked out from the fixture's own data. SetUp makes the images, the tree that uses
// them and the output folder; most tests then call Write and look at the bytes, the filled-in
// image fields or the folder listing. ReadU64 takes the numbers out of the footer. The failure
// cases go through ExpectFailuresLeaveNothing, which builds its own skin.
uint64_t ReadU64(const std::string& bytes, size_t at) {
  uint64_t value = 0;
  // Goes from the last byte down, so the first byte ends up lowest: 10 01 followed by six zeros
  // gives 0x0110, or 272. at() throws if the bytes run out.
  for (size_t i = 8; i-- > 0;) value = (value << 8) | static_cast<uint8_t>(bytes.at(at + i));
  return value;
}


class SkinWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The image paths below are relative, so nothing works unless the temporary folder is the
    // working folder.
    ASSERT_TRUE(m_here.Entered());
    m_folder.WriteFile("res/images/a.png", m_a);
    m_folder.WriteFile("res/images/b.png", m_b);
    // One path starts with "./" and the other has backslashes; the writer must find both files.
    m_skin.images = {ImageEntry("./res/images/a.png"), ImageEntry("res\\images\\b.png")};
    // The tree uses image 1 before image 0, while the file must hold the images in the order of
    // the list.
    m_skin.root.children = {
        Table("Main", {ImageField("back", m_skin, 1), RgbField("color", 1, 2, 3)}),
        Table("Top", {ImageField("icon", m_skin, 0), NoneField("text")})};
    fs::create_directory(m_folder / "out");
  }

  CTempFolder m_folder;
  // Must stay below m_folder: it is initialised from that folder's path, and is destroyed before
  // the folder is.
  CScopedCurrentFolder m_here{m_folder.Path()};
  std::string m_a = "first image";
  // Three full chunks and 17 bytes, 196625 in all, so the image neither fits in one chunk nor ends
  // on a chunk boundary.
  std::string m_b = std::string(3 * CSkinWriter::kChunkSize + 17, 'b');
  CSkin m_skin;
};

TEST_F(SkinWriterTest, WritesHeaderImagesIndexAndFooter) {
  std::string error;
  ASSERT_TRUE(CSkinWriter().Write(m_skin, m_folder / "out/t-skin.bar", error)) << error;
  std::string bytes = ReadFileBytes(m_folder / "out/t-skin.bar");
  ASSERT_GT(bytes.size(), SkinFormat::kHeaderSize + SkinFormat::kFooterSize);

  EXPECT_EQ(bytes.substr(0, 8), SkinFormat::kMagic);
  // The length is given because the literal holds zero bytes, at the first of which the string
  // would otherwise end.
  EXPECT_EQ(bytes.substr(8, 8), std::string("\x01\0\0\0\0\0\0\0", 8));
  EXPECT_EQ(bytes.substr(16, m_a.size()), m_a);
  EXPECT_EQ(bytes.substr(16 + m_a.size(), m_b.size()), m_b);

  std::string footer = bytes.substr(bytes.size() - SkinFormat::kFooterSize);
  uint64_t indexOffset = ReadU64(footer, 0);
  uint64_t indexSize = ReadU64(footer, 8);
  // 16 + 11 + 196625 = 196652: the index follows the last image with no padding.
  EXPECT_EQ(indexOffset, 16 + m_a.size() + m_b.size());
  EXPECT_EQ(indexOffset + indexSize + SkinFormat::kFooterSize, bytes.size());
  // Encoded after Write, which has filled in the offsets, sizes and digests in m_skin.
  EXPECT_EQ(bytes.substr(indexOffset, indexSize), CSkinWriter::EncodeIndex(m_skin));
  auto indexDigest = CSha256::Of(bytes.substr(indexOffset, indexSize));
  EXPECT_EQ(footer.substr(16, 32), std::string(indexDigest->begin(), indexDigest->end()));
  EXPECT_EQ(footer.substr(48), SkinFormat::kEndMagic);
}

TEST_F(SkinWriterTest, FillsInTheOffsetSizeAndDigestOfEveryImage) {
  std::string error;
  ASSERT_TRUE(CSkinWriter().Write(m_skin, m_folder / "out/t-skin.bar", error)) << error;
  EXPECT_EQ(m_skin.images[0].offset, 16u);
  EXPECT_EQ(m_skin.images[0].size, m_a.size());
  EXPECT_EQ(m_skin.images[0].sha256, *CSha256::Of(m_a));
  EXPECT_EQ(m_skin.images[1].offset, 16u + m_a.size());
  EXPECT_EQ(m_skin.images[1].size, m_b.size());
  EXPECT_EQ(m_skin.images[1].sha256, *CSha256::Of(m_b));
}

TEST_F(SkinWriterTest, TheSameSkinGivesTheSameBytes) {
  std::string error;
  // Copied before the first Write fills in m_skin, so both writes start from the same state.
  CSkin copy = m_skin;
  ASSERT_TRUE(CSkinWriter().Write(m_skin, m_folder / "out/one-skin.bar", error)) << error;
  ASSERT_TRUE(CSkinWriter().Write(copy, m_folder / "out/two-skin.bar", error)) << error;
  EXPECT_EQ(ReadFileBytes(m_folder / "out/one-skin.bar"),
            ReadFileBytes(m_folder / "out/two-skin.bar"));
}

TEST_F(SkinWriterTest, LeavesOnlyTheSkinInTheOutputFolder) {
  std::string error;
  ASSERT_TRUE(CSkinWriter().Write(m_skin, m_folder / "out/t-skin.bar", error)) << error;
  // The temporary sub-folder must be gone too, not just the file in it.
  EXPECT_EQ(Listing(m_folder / "out"), (std::set<std::string>{"t-skin.bar"}));
}

TEST_F(SkinWriterTest, ReplacesAnEarlierFile) {
  m_folder.WriteFile("out/t-skin.bar", "old");
  std::string error;
  ASSERT_TRUE(CSkinWriter().Write(m_skin, m_folder / "out/t-skin.bar", error)) << error;
  EXPECT_EQ(ReadFileBytes(m_folder / "out/t-skin.bar").substr(0, 8), SkinFormat::kMagic);
}

TEST(SkinWriter, AFailureLeavesNothingBehind) {
  ExpectFailuresLeaveNothing({
      {"missing image", [](const std::string& at) { fs::remove(at + "/res/images/b.png"); },
       "\"res\\images\\b.png\" (field a test field): the image file does not exist"},
      {"image replaced by a folder",
       [](const std::string& at) {
         fs::remove(at + "/res/images/b.png");
         fs::create_directory(at + "/res/images/b.png");
       },
       "not a regular file"},
  });
}

TEST_F(SkinWriterTest, AMissingOutputFolderIsReported) {
  std::string error;
  EXPECT_FALSE(CSkinWriter().Write(m_skin, m_folder / "nowhere/t-skin.bar", error));
  EXPECT_THAT(error, HasSubstr("nowhere"));
  // The writer must not create the missing folder on its way to failing.
  EXPECT_FALSE(fs::exists(m_folder / "nowhere"));
}

}  // namespace
