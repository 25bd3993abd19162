// Tests that zip64-only sizes and offsets reach minizip as ordinary 32-bit fields.
#include "input/ArchiveStream.h"

#include <gtest/gtest.h>

#include "testing/TempFolder.h"
#include "testing/ZipFixture.h"

namespace {

const std::string kCentralSignature("PK\x01\x02", 4);
}  // namespace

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
  stream.MendCentralRecord(bytes.size() + 100);
  stream.MendCentralRecord(3);

  EXPECT_EQ(stream.PatchedByteCount(), 0u);
}
