// Tests that zip64-only sizes and offsets reach minizip as ordinary 32-bit fields.
#include "input/ArchiveStream.h"

#include <gtest/gtest.h>

#include "testing/TempFolder.h"
#include "testing/ZipFixture.h"

namespace {

// Drives the stream through its function table with open, seek and read calls of the kind minizip
// makes, without minizip itself. Two tests mend central records found by their signature and look
// at the fields or at the count of patched bytes. The third compares what is read with content it
// made itself, while one handle walks a list of places.
const std::string kCentralSignature("PK\x01\x02", 4);

// The little-endian 32-bit field at the offset of the central record, as minizip reads it.
uint32_t FieldAsRead(CArchiveStream& stream, uint64_t record, size_t field) {
  // Each call opens and closes a handle of its own; the patches belong to the stream and show in
  // the next one too.
  zlib_filefunc64_def* functions = stream.Functions();
  voidpf file = functions->zopen64_file(functions->opaque, stream.Path().c_str(),
                                        ZLIB_FILEFUNC_MODE_READ | ZLIB_FILEFUNC_MODE_EXISTING);
  EXPECT_NE(file, nullptr);
  unsigned char bytes[4] = {};
  functions->zseek64_file(functions->opaque, file, record + field, ZLIB_FILEFUNC_SEEK_SET);
  // Byte by byte, the way minizip reads header fields.
  for (unsigned char& byte : bytes) functions->zread_file(functions->opaque, file, &byte, 1);
  functions->zclose_file(functions->opaque, file);
  // The top byte is widened first, since 0xFF << 24 does not fit an int.
  return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

}  // namespace

TEST(ArchiveStream, ShowsZip64OnlyValuesInTheirFields) {
  CTempFolder temp;
  std::string path = temp / "zip64.zip";
  ASSERT_TRUE(WriteZipWithZip64FieldsOnly(
      path, {{"first.txt", "12345", false, 0, 0}, {"second.txt", "1234567890", false, 0, 0}}));
  std::string bytes = ReadFileBytes(path);
  size_t first = bytes.find(kCentralSignature);
  size_t second = bytes.find(kCentralSignature, first + 1);
  ASSERT_NE(second, std::string::npos);

  CArchiveStream stream(path);
  // Seen before mending, the marker proves that the later values come from the patches.
  EXPECT_EQ(FieldAsRead(stream, second, 24), 0xFFFFFFFFu);
  stream.MendCentralRecord(first);
  stream.MendCentralRecord(second);

  EXPECT_EQ(FieldAsRead(stream, first, 20), 5u);  // compressed size
  EXPECT_EQ(FieldAsRead(stream, first, 24), 5u);  // uncompressed size
  EXPECT_EQ(FieldAsRead(stream, first, 42), 0u);  // local header offset
  EXPECT_EQ(FieldAsRead(stream, second, 24), 10u);
  // The search starts at 1 to pass the first entry's header at 0 and find the second's.
  EXPECT_EQ(FieldAsRead(stream, second, 42), bytes.find("PK\x03\x04", 1));
  // The file itself is left as it was.
  EXPECT_EQ(ReadFileBytes(path), bytes);
}

TEST(ArchiveStream, LeavesOrdinaryRecordsAlone) {
  CTempFolder temp;
  std::string path = temp / "plain.zip";
  ASSERT_TRUE(WriteZipFixture(path, {{"a.txt", "aaaa"}, {"b.txt", "bbbbbbbb"}}));
  std::string bytes = ReadFileBytes(path);

  CArchiveStream stream(path);
  for (size_t at = bytes.find(kCentralSignature); at != std::string::npos;
       at = bytes.find(kCentralSignature, at + 1)) {
    stream.MendCentralRecord(at);
  }
  // A position past the end fails in ReadAt; at 3 there are bytes but no central signature, so
  // neither call leaves a patch.
  stream.MendCentralRecord(bytes.size() + 100);
  stream.MendCentralRecord(3);

  EXPECT_EQ(stream.PatchedByteCount(), 0u);
}

// Reads of every size from every kind of position give the file's bytes, however they meet the
// blocks the stream keeps: inside one, across two, far apart in turn, past the end, and larger
// than a block.
TEST(ArchiveStream, ReadsGiveTheFilesBytesWhereverTheyFall) {
  CTempFolder temp;
  std::string content;
  // The top byte of the product tells the blocks apart: 65536 places on, a byte is 121 or 122
  // higher modulo 256, so data from the next block cannot pass for this one's. The length of
  // 204923 leaves a fourth block of 8315 bytes.
  for (uint32_t i = 0; i < 200 * 1024 + 123; ++i)
    content.push_back(static_cast<char>((i * 2654435761u) >> 24));
  std::string path = temp.WriteFile("data.bin", content);
  const uint64_t size = content.size();
  const uint64_t block = 64 * 1024;

  struct Step {
    const char* label;
    int origin;
    uint64_t offset;
    size_t length;
  };
  // The order counts, as each step meets the blocks and the position left by the one before. After
  // the step across the first block's end, blocks 0 and 1 are held; the far step replaces 0, going
  // back replaces 1, and the third place replaces 3.
  const Step steps[] = {
      {"the first bytes", ZLIB_FILEFUNC_SEEK_SET, 0, 30},
      {"on from there", ZLIB_FILEFUNC_SEEK_CUR, 0, 100},
      {"across a block's end", ZLIB_FILEFUNC_SEEK_SET, block - 7, 20},
      {"far away", ZLIB_FILEFUNC_SEEK_SET, 3 * block + 5, 46},
      {"back to the first block", ZLIB_FILEFUNC_SEEK_SET, 10, 4},
      {"a third place", ZLIB_FILEFUNC_SEEK_SET, 2 * block + 1, 1},
      {"skipping ahead", ZLIB_FILEFUNC_SEEK_CUR, 1000, 3000},
      {"more than a block", ZLIB_FILEFUNC_SEEK_SET, 12345, 2 * block + 17},
      {"exactly a block", ZLIB_FILEFUNC_SEEK_SET, block, block},
      {"the end", ZLIB_FILEFUNC_SEEK_END, 0, 16},
      {"over the end", ZLIB_FILEFUNC_SEEK_SET, size - 10, 64},
      {"past the end", ZLIB_FILEFUNC_SEEK_SET, size + 5000, 8},
      {"the first bytes again", ZLIB_FILEFUNC_SEEK_SET, 0, 8},
  };
  CArchiveStream stream(path);
  zlib_filefunc64_def* functions = stream.Functions();
  voidpf file = functions->zopen64_file(functions->opaque, path.c_str(),
                                        ZLIB_FILEFUNC_MODE_READ | ZLIB_FILEFUNC_MODE_EXISTING);
  ASSERT_NE(file, nullptr);
  uint64_t expected = 0;
  for (const Step& step : steps) {
    ASSERT_EQ(functions->zseek64_file(functions->opaque, file, step.offset, step.origin), 0)
        << step.label;
    // Tracks the position independently of the stream; a relative step starts where the last read
    // stopped.
    if (step.origin == ZLIB_FILEFUNC_SEEK_SET) expected = step.offset;
    if (step.origin == ZLIB_FILEFUNC_SEEK_CUR) expected += step.offset;
    if (step.origin == ZLIB_FILEFUNC_SEEK_END) expected = size;
    ASSERT_EQ(functions->ztell64_file(functions->opaque, file), expected) << step.label;
    std::string got(step.length, '\0');
    uLong read = functions->zread_file(functions->opaque, file, got.data(),
                                       static_cast<uLong>(got.size()));
    got.resize(read);
    // substr throws for a start past the end, so such a step wants an empty string. From size - 10
    // it gives 10 bytes of the 64 asked for.
    std::string want = expected < size ? content.substr(expected, step.length) : "";
    EXPECT_EQ(got, want) << step.label;
    // Advances by the bytes got, not by those asked for.
    expected += read;
    EXPECT_EQ(functions->ztell64_file(functions->opaque, file), expected) << step.label;
  }
  EXPECT_EQ(functions->zerror_file(functions->opaque, file), 0);
  functions->zclose_file(functions->opaque, file);
}
