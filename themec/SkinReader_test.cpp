// Tests of the skin reader: round trips, and refusal of every truncated, flipped or
// structurally damaged file with a message instead of a crash.
#include "SkinReader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/Sha256.h"
#include "SkinFormat.h"
#include "SkinTestTrees.h"
#include "SkinWriter.h"
#include "platform/ScopedCurrentFolder.h"
#include "testing/TempFolder.h"

namespace {

using ::testing::HasSubstr;

// Feeds the reader files from two sources. The fixture writes a real skin with CSkinWriter and
// then reads it whole, cut short or with flipped bits; the other tests assemble files from the Put
// helpers, TreeIndex and Frame. Frame always stores the correct digest of the index it is given,
// so a hand-made file is refused for the damage it carries and not for a stale index digest. The
// cast to char keeps the low 8 bits of each shifted value, which gives low byte first.
void PutU32(std::string& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>(value >> shift);
}

void PutU64(std::string& out, uint64_t value) {
  for (int shift = 0; shift < 64; shift += 8) out += static_cast<char>(value >> shift);
}

void PutText(std::string& out, std::string_view text) {
  PutU32(out, static_cast<uint32_t>(text.size()));
  out += text;
}

// A complete file around image bytes and an index, with a correct footer and digest.
std::string Frame(std::string_view imageData, std::string_view index, uint32_t version = 1) {
  std::string bytes(SkinFormat::kMagic);
  PutU32(bytes, version);
  PutU32(bytes, 0);
  bytes += imageData;
  PutU64(bytes, bytes.size());
  std::string footerStart = bytes.substr(bytes.size() - 8);
  bytes.resize(bytes.size() - 8);
  // The index starts right after the image bytes: at 16 without images, at 19 for "abc".
  uint64_t indexOffset = bytes.size();
  bytes += index;
  std::string footer;
  PutU64(footer, indexOffset);
  PutU64(footer, index.size());
  auto digest = CSha256::Of(index);
  footer.append(digest->begin(), digest->end());
  footer += SkinFormat::kEndMagic;
  return bytes + footer;
}

// An index without images holding one table with the given raw entries.
std::string TreeIndex(uint32_t count, std::string_view entries) {
  std::string index;
  // The first number is the image count, the second the number of fields in the root.
  PutU32(index, 0);
  PutU32(index, count);
  index += entries;
  return index;
}

// An entry is the name, a kind byte (5 for an integer) and then the value, here 8 bytes.
std::string IntEntry(std::string_view name, uint64_t value) {
  std::string entry;
  PutText(entry, name);
  entry += '\x05';
  PutU64(entry, value);
  return entry;
}

class SkinReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_here.Entered());
    m_folder.WriteFile("res/images/a.png", "image a");
    m_folder.WriteFile("res/images/b.png", std::string(100000, 'b'));
    m_skin.images = {ImageEntry("./res/images/a.png"), ImageEntry("./res/images/b.png")};
    // Names are listed in ascending byte order, which the reader demands: capitals sort before
    // small letters, so "Sub" precedes "icon". The text needs its explicit length 3, or it would
    // end at the zero byte.
    m_skin.root.children = {Table("Main", {ImageField("back", m_skin, 1), BoolField("flag", true),
                                           IntField("low", INT64_MIN), RgbField("rgb", 9, 8, 7),
                                           TextField("text", std::string("t\0\xff", 3))}),
                            Table("Top", {Table("Sub", {IntField("n", 5)}),
                                          ImageField("icon", m_skin, 0), NoneField("none")})};
    std::string error;
    // Write fills in the offsets, sizes and digests of m_skin itself, so the round trip can be
    // compared with it.
    ASSERT_TRUE(CSkinWriter().Write(m_skin, m_folder / "t-skin.bar", error)) << error;
    m_bytes = ReadFileBytes(m_folder / "t-skin.bar");
  }

  CTempFolder m_folder;
  // Declared after m_folder because it is initialised from its path; it is therefore also
  // destroyed first. The "./res/..." image paths resolve against this folder.
  CScopedCurrentFolder m_here{m_folder.Path()};
  CSkin m_skin;
  std::string m_bytes;
};

TEST_F(SkinReaderTest, ReadsBackWhatWasWritten) {
  CSkin read;
  std::string error;
  ASSERT_TRUE(ReadSkin(m_bytes, read, error)) << error;
  ExpectSameSkin(read, m_skin);
  EXPECT_EQ(read.images[1].sha256, *CSha256::Of(std::string(100000, 'b')));
}

// Starts at length 0, the empty input, and also checks that a refused file leaves no fields
// behind.
TEST_F(SkinReaderTest, EveryTruncationIsRefused) {
  for (size_t length = 0; length < m_bytes.size(); ++length) {
    CSkin read;
    std::string error;
    EXPECT_FALSE(ReadSkin(std::string_view(m_bytes).substr(0, length), read, error)) << length;
    EXPECT_FALSE(error.empty()) << length;
    EXPECT_TRUE(read.root.children.empty()) << length;
  }
}

TEST_F(SkinReaderTest, EveryChangedByteIsRefused) {
  // Visits each of the first 200 and about the last 2000 bytes, which cover the header, the index
  // and the footer. Between them lies mostly the image of 100000 equal bytes, where steps of 97
  // keep the run short.
  for (size_t at = 0; at < m_bytes.size(); at += at < 200 || at > m_bytes.size() - 2000 ? 1 : 97) {
    // Flips the lowest and the highest bit, one at a time.
    for (uint8_t flip : {0x01, 0x80}) {
      std::string damaged = m_bytes;
      damaged[at] = static_cast<char>(damaged[at] ^ flip);
      CSkin read;
      std::string error;
      EXPECT_FALSE(ReadSkin(damaged, read, error)) << "byte " << at << " flip " << int(flip);
      EXPECT_FALSE(error.empty()) << at;
    }
  }
}

TEST(SkinReader, DamageWithACorrectDigestIsStillRefused) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string expected;
  };
  std::string deep;
  // Builds kMaxDepth + 1 tables inside each other, one more than allowed below the root. Each
  // announces one field except the innermost, which is empty.
  for (int i = 0; i <= SkinFormat::kMaxDepth; ++i) {
    PutText(deep, "T");
    deep += '\x01';
    PutU32(deep, i == SkinFormat::kMaxDepth ? 0 : 1);
  }
  std::string imageIndex;
  PutU32(imageIndex, 1);
  PutText(imageIndex, "./a.png");
  // Offset 16 is the first byte after the header, and size 3 fits the data "abc".
  PutU64(imageIndex, 16);
  PutU64(imageIndex, 3);
  auto digest = CSha256::Of("abc");
  imageIndex.append(digest->begin(), digest->end());
  std::string twoImages = imageIndex;
  // Byte 0 is the low byte of the image count, so this turns 1 into 2.
  twoImages[0] = 2;
  PutText(twoImages, "./a.png");
  // The second image starts at 16 + 3 = 19 and is empty, so its place is valid and the repeated
  // path is what gets it refused.
  PutU64(twoImages, 19);
  PutU64(twoImages, 0);
  twoImages.append(digest->begin(), digest->end());
  // Holds a name alone; the cases append a kind byte and a value to it.
  std::string field;
  PutText(field, "f");

  // The four zero bytes after an image index are a root table without fields. With "ab" the index
  // starts at 18, too early for the 3-byte image; with "abcd" it starts at 20, while the images
  // end at 19. The name length 0x7fffffff is split from "abc" because the hex escape would swallow
  // those letters.
  const std::vector<Case> cases = {
      {"names out of order", Frame("", TreeIndex(2, IntEntry("b", 1) + IntEntry("a", 2))),
       "not in strictly ascending order"},
      {"a name twice", Frame("", TreeIndex(2, IntEntry("a", 1) + IntEntry("a", 2))),
       "not in strictly ascending order"},
      {"empty name", Frame("", TreeIndex(1, IntEntry("", 1))), "has no name"},
      {"dotted name", Frame("", TreeIndex(1, IntEntry("a.b", 1))), "holds a dot"},
      {"unknown kind", Frame("", TreeIndex(1, field + '\x09')), "unknown kind 9"},
      {"kind zero", Frame("", TreeIndex(1, field + '\x00')), "unknown kind 0"},
      {"boolean two", Frame("", TreeIndex(1, field + "\x07\x02")), "neither 0 nor 1"},
      {"image index out of range",
       Frame("", TreeIndex(1, field + std::string("\x02\x00\x00\x00\x00", 5))), "names no image"},
      {"too deep", Frame("", TreeIndex(1, deep)), "nested too deep"},
      {"count beyond the data", Frame("", TreeIndex(0xffffffff, IntEntry("a", 1))), "ends early"},
      {"name longer than the data",
       Frame("", TreeIndex(1,
                           "\xff\xff\xff\x7f"
                           "abc")),
       "ends early"},
      {"bytes after the tree", Frame("", TreeIndex(0, "x")), "bytes follow the tree"},
      {"image data not matching", Frame("abd", imageIndex + std::string(4, '\0')),
       "do not match their digest"},
      {"image data too short", Frame("ab", imageIndex + std::string(4, '\0')),
       "outside the image data"},
      {"image data too long", Frame("abcd", imageIndex + std::string(4, '\0')),
       "do not fill the space"},
      {"image paths twice", Frame("abc", twoImages + std::string(4, '\0')),
       "image paths are not in strictly ascending order"},
      {"other version", Frame("", TreeIndex(0, ""), 2), "version 2 is not supported"},
      {"not a skin", std::string(100, 'x'), "not a skin file"},
      {"empty", std::string(), "too short"},
  };
  for (const auto& c : cases) {
    CSkin read;
    std::string error;
    EXPECT_FALSE(ReadSkin(c.bytes, read, error)) << c.name;
    // Matching the message shows that the intended check refused the file, and not an earlier one.
    EXPECT_THAT(error, HasSubstr(c.expected)) << c.name;
  }
}

// Spells out the bytes of the six kinds that need no image, independently of the writer, so a
// mistake shared by writer and reader would show here.
TEST(SkinReader, AHandMadeFileOfEveryKindIsRead) {
  // -5 travels as its two's complement, FFFFFFFFFFFFFFFB, and must come back negative.
  std::string entries = IntEntry("a", static_cast<uint64_t>(-5));
  PutText(entries, "b");
  entries += "\x03\x01\x02\x03";
  PutText(entries, "c");
  // This kind has no value, so the next name follows at once.
  entries += '\x04';
  PutText(entries, "d");
  entries += '\x06';
  PutText(entries, "text");
  PutText(entries, "e");
  entries += "\x07\x01";
  PutText(entries, "f");
  entries += '\x01';
  // A nested table begins with its own field count; 0 makes it empty.
  PutU32(entries, 0);
  CSkin read;
  std::string error;
  ASSERT_TRUE(ReadSkin(Frame("", TreeIndex(6, entries)), read, error)) << error;
  ASSERT_EQ(read.root.children.size(), 6u);
  EXPECT_EQ(read.Find("a")->integer, -5);
  EXPECT_EQ(read.Find("b")->rgb, (std::array<uint8_t, 3>{1, 2, 3}));
  EXPECT_EQ(read.Find("c")->kind, CSkin::Kind::None);
  EXPECT_EQ(read.Find("d")->text, "text");
  EXPECT_EQ(read.Find("e")->integer, 1);
  EXPECT_EQ(read.Find("f")->kind, CSkin::Kind::Table);
}

}  // namespace
