// Tests of where the whole-entry inflater finds an entry's deflated bytes: past the local header
// that minizip checked, however long its extra field, and in archives with bytes before them.
#include "input/EntryInflater.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>

#include "input/ArchiveExtractor.h"
#include "testing/ContentSamples.h"
#include "testing/TempFolder.h"
#include "testing/ZipFixture.h"

namespace fs = std::filesystem;

namespace {

const std::string kLocalSignature("PK\x03\x04", 4);
const std::string kCentralSignature("PK\x01\x02", 4);

// Writes one deflated entry whose local header carries an extra field that its central record
// does not: its data begins later than the central record alone would tell.
bool WriteWithLocalExtraField(const std::string& path, const std::string& name,
                              const std::string& bytes, size_t extraLength) {
  zipFile archive = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
  if (archive == nullptr) return false;
  // An unknown extra record (id 0xCAFE), which readers pass over.
  std::string extra(4 + extraLength, 'x');
  extra[0] = '\xFE';
  extra[1] = '\xCA';
  extra[2] = static_cast<char>(extraLength & 0xFF);
  extra[3] = static_cast<char>(extraLength >> 8);
  zip_fileinfo info = FixedTimeZipInfo(0x20);
  bool written =
      zipOpenNewFileInZip(archive, name.c_str(), &info, extra.data(),
                          static_cast<uInt>(extra.size()), nullptr, 0, nullptr, Z_DEFLATED,
                          Z_DEFAULT_COMPRESSION) == ZIP_OK &&
      zipWriteInFileInZip(archive, bytes.data(), static_cast<unsigned>(bytes.size())) == ZIP_OK &&
      zipCloseFileInZip(archive) == ZIP_OK;
  return zipClose(archive, nullptr) == ZIP_OK && written;
}

// Overwrites a little-endian 32-bit field of every record with the signature.
void PatchRecords(std::string& archive, std::string_view signature, size_t field, uint32_t value) {
  for (size_t at = archive.find(signature); at != std::string::npos;
       at = archive.find(signature, at + 1)) {
    for (int i = 0; i < 4; ++i) archive[at + field + i] = static_cast<char>(value >> (8 * i));
  }
}

class EntryInflaterTest : public ::testing::Test {
 protected:
  std::string Package() const { return m_temp / "package.zip"; }
  std::string Target() const { return m_temp / "NTheme"; }

  // Unpacks the package whole (within the limit) and streamed; the bytes of the entry, or none
  // when the unpacking failed, for each way.
  std::vector<std::optional<std::string>> UnpackBothWays(const std::string& name) {
    std::vector<std::optional<std::string>> results;
    for (size_t limit : {CEntryInflater::kWholeEntryBytes, size_t{0}}) {
      fs::remove_all(Target());
      if (CArchiveExtractor(Package(), limit).ExtractAll(Target())) {
        results.emplace_back(ReadFileBytes(Target() + "/" + name));
      } else {
        results.emplace_back(std::nullopt);
      }
    }
    return results;
  }

  CTempFolder m_temp;
};

TEST_F(EntryInflaterTest, FindsTheDataPastALocalExtraFieldTheDirectoryDoesNotHave) {
  const std::string text = ContentSamples::Text(50000, 7);
  for (size_t extraLength : {size_t{0}, size_t{1}, size_t{300}, size_t{4000}}) {
    SCOPED_TRACE(extraLength);
    ASSERT_TRUE(WriteWithLocalExtraField(Package(), "text.txt", text, extraLength));
    for (const auto& result : UnpackBothWays("text.txt")) {
      ASSERT_TRUE(result.has_value());
      EXPECT_TRUE(*result == text);
    }
  }
}

TEST_F(EntryInflaterTest, FindsTheDataOfAnArchiveWithBytesBeforeIt) {
  const std::string text = ContentSamples::Text(20000, 8);
  const std::string noise = ContentSamples::Noise(20000, 9);
  ASSERT_TRUE(WriteZipFixture(Package(), {{"a.txt", text}, {"b.bin", noise}}));
  // A program stub in front, as self-extracting archives have; the offsets in the archive
  // do not count it.
  std::string archive = ReadFileBytes(Package());
  m_temp.WriteFile("package.zip", std::string(5000, '\x90') + archive);
  for (size_t limit : {CEntryInflater::kWholeEntryBytes, size_t{0}}) {
    fs::remove_all(Target());
    ASSERT_TRUE(CArchiveExtractor(Package(), limit).ExtractAll(Target()));
    EXPECT_TRUE(ReadFileBytes(Target() + "/a.txt") == text);
    EXPECT_TRUE(ReadFileBytes(Target() + "/b.bin") == noise);
  }
}

TEST_F(EntryInflaterTest, DataThatRunsPastTheEndOfTheFileIsRefused) {
  const std::string text = ContentSamples::Text(30000, 10);
  ASSERT_TRUE(WriteZipFixture(Package(), {{"a.txt", text}}));
  std::string archive = ReadFileBytes(Package());
  // The compressed size claims more bytes than the file holds.
  PatchRecords(archive, kCentralSignature, 20, static_cast<uint32_t>(archive.size() + 100));
  PatchRecords(archive, kLocalSignature, 18, static_cast<uint32_t>(archive.size() + 100));
  m_temp.WriteFile("package.zip", archive);
  for (const auto& result : UnpackBothWays("a.txt")) EXPECT_FALSE(result.has_value());
}

}  // namespace
