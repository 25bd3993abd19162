// Packages for hostile and heavy end-to-end runs, over minizip and raw archive bytes.
#include "HostilePackages.h"

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include "testing/TempFolder.h"
#include "testing/ZipFixture.h"

namespace {

// The signatures are little-endian numbers: 0x02014b50 lies in a file as the bytes 50 4b 01 02.
// ReadArchiveLayout therefore compares one through ReadLittle and searches for the other through
// Little32.
constexpr uint32_t kCentralRecordSignature = 0x02014b50;
constexpr uint32_t kEndRecordSignature = 0x06054b50;
// The fixed parts of the records. Names, extra fields and comments come on top, so a step to the
// next record must add their lengths.
constexpr size_t kEndRecordSize = 22;
constexpr size_t kCentralRecordSize = 46;
constexpr size_t kLocalHeaderSize = 30;

// Builds the number from its highest byte down: bytes 34 12 with width 2 give 0x12, then 0x1234.
// The caller checks that at + width lies within the bytes; width is at most 4.
uint32_t ReadLittle(const std::string& bytes, uint64_t at, int width) {
  uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i) {
    // Without the unsigned cast a byte such as 0x80 could be sign-extended and set all the higher
    // bits.
    value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<uint64_t>(i)]);
  }
  return value;
}

// Run-length matching finds the one long match that zeros are made of at a fraction of the
// cost of the default search, and packs them just as tight.
bool AddZeros(zipFile zip, const ZerosEntry& entry) {
  zip_fileinfo info = FixedTimeZipInfo(0x20);
  // Negative window bits ask for raw deflate data, the form a zip entry holds, without a zlib
  // header.
  if (zipOpenNewFileInZip4(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                           Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_RLE,
                           nullptr, 0, 0, 0) != ZIP_OK) {
    return false;
  }
  // One MiB of zeros is written over and over, so memory does not grow with the size of the entry.
  const std::vector<char> chunk(1 << 20, '\0');
  bool ok = true;
  for (uint64_t left = entry.size; left > 0 && ok;) {
    // The minimum is taken in 64 bits before narrowing, so a size above 4 GiB is not cut. An entry
    // of 2.5 MiB goes out as 1, 1 and 0.5 MiB.
    auto piece = static_cast<unsigned>(std::min<uint64_t>(left, chunk.size()));
    ok = zipWriteInFileInZip(zip, chunk.data(), piece) == ZIP_OK;
    left -= piece;
  }
  // The close stands first so that it runs even after a failed write.
  return zipCloseFileInZip(zip) == ZIP_OK && ok;
}

bool AddEntry(zipFile zip, const ZipFixtureEntry& entry) {
  zip_fileinfo info = FixedTimeZipInfo(0x20);
  if (entry.externalAttributes != 0) info.external_fa = entry.externalAttributes;
  // Comes after the attributes of the entry, so for a folder the DOS directory bit replaces them.
  if (entry.folder) info.external_fa = 0x10;
  int method = entry.folder ? 0 : entry.method;
  int level = method == 0 ? 0 : Z_DEFAULT_COMPRESSION;
  if (zipOpenNewFileInZip4(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                           level, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                           entry.versionMadeBy, 0) != ZIP_OK) {
    return false;
  }
  // An entry without bytes is opened and closed with no write between.
  bool ok = entry.bytes.empty() ||
            zipWriteInFileInZip(zip, entry.bytes.data(),
                                static_cast<unsigned>(entry.bytes.size())) == ZIP_OK;
  return zipCloseFileInZip(zip) == ZIP_OK && ok;
}

}  // namespace

std::string ExamplePackagePath(const std::string& example) {
  return std::string(ZEL_E2E_EXAMPLES) + "/" + example + ".zip";
}

std::vector<ZipFixtureEntry> ExampleEntries(const std::string& example) {
  std::vector<ZipFixtureEntry> entries;
  for (const auto& read : ReadZipFixture(ExamplePackagePath(example))) {
    // Name, bytes and folder mark are carried over; method and attributes keep the defaults of a
    // new entry, whatever the example used.
    ZipFixtureEntry entry;
    entry.name = read.name;
    entry.bytes = read.bytes;
    entry.folder = !read.name.empty() && read.name.back() == '/';
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::string EntryBytes(const std::vector<ZipFixtureEntry>& entries, std::string_view name) {
  for (const auto& entry : entries) {
    if (entry.name == name) return entry.bytes;
  }
  return std::string();
}

void SetEntry(std::vector<ZipFixtureEntry>& entries, const std::string& name,
              const std::string& bytes) {
  for (auto& entry : entries) {
    // The first entry of the name is changed; a later one of the same name stays as it is.
    if (entry.name != name) continue;
    entry.bytes = bytes;
    return;
  }
  ZipFixtureEntry entry;
  entry.name = name;
  entry.bytes = bytes;
  entries.push_back(std::move(entry));
}

bool RenameEntry(std::vector<ZipFixtureEntry>& entries, std::string_view name,
                 const std::string& newName) {
  for (auto& entry : entries) {
    if (entry.name != name) continue;
    entry.name = newName;
    return true;
  }
  return false;
}

bool ReplaceInEntry(std::vector<ZipFixtureEntry>& entries, std::string_view name,
                    std::string_view text, std::string_view replacement) {
  for (auto& entry : entries) {
    if (entry.name != name) continue;
    bool found = false;
    // The search goes on behind the replacement, so one that contains the text, as "</theme>" put
    // back after new lines, is not matched again. The text must not be empty, for that is found at
    // every position.
    for (size_t at = entry.bytes.find(text); at != std::string::npos;
         at = entry.bytes.find(text, at + replacement.size())) {
      entry.bytes.replace(at, text.size(), replacement);
      found = true;
    }
    return found;
  }
  return false;
}

bool WritePackage(const std::string& path, const std::vector<ZipFixtureEntry>& entries,
                  const std::vector<ZerosEntry>& zeros) {
  std::set<std::string> taken;
  for (const auto& entry : zeros) taken.insert(entry.name);
  // Creates the file anew, so a package left at the path by an earlier case is replaced.
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  if (zip == nullptr) return false;
  bool ok = true;
  for (const auto& entry : entries) {
    if (ok && taken.count(entry.name) == 0) ok = AddEntry(zip, entry);
  }
  for (const auto& entry : zeros) {
    if (ok) ok = AddZeros(zip, entry);
  }
  // Closing writes the central directory and end record and releases the handle, so it also runs
  // when an entry failed.
  return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// The pointer leads into the entries of this layout and holds while they are neither changed nor
// destroyed.
const ArchiveLayout::Entry* ArchiveLayout::Find(std::string_view name) const {
  for (const auto& entry : entries) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

ArchiveLayout ReadArchiveLayout(const std::string& path) {
  ArchiveLayout layout;
  std::string bytes = ReadFileBytes(path);
  if (bytes.size() < kEndRecordSize) return layout;
  // Searched from the back, because the end record is the last one and entry data may hold the
  // same four bytes.
  size_t end = bytes.rfind(Little32(kEndRecordSignature));
  if (end == std::string::npos || end + kEndRecordSize > bytes.size()) return layout;
  layout.endRecord = end;
  layout.centralDirectory = ReadLittle(bytes, end + 16, 4);
  // The entry count is a two-byte field, so it reaches 65,535 at most.
  uint32_t count = ReadLittle(bytes, end + 10, 2);
  uint64_t at = layout.centralDirectory;
  for (uint32_t i = 0; i < count; ++i) {
    // A bad record gives up the whole layout, so callers never get a partial list.
    if (at + kCentralRecordSize > bytes.size()) return ArchiveLayout{};
    if (ReadLittle(bytes, at, 4) != kCentralRecordSignature) return ArchiveLayout{};
    ArchiveLayout::Entry entry;
    entry.centralRecord = at;
    entry.compressedSize = ReadLittle(bytes, at + 20, 4);
    uint32_t nameLength = ReadLittle(bytes, at + 28, 2);
    uint32_t extraLength = ReadLittle(bytes, at + 30, 2);
    uint32_t commentLength = ReadLittle(bytes, at + 32, 2);
    entry.localHeader = ReadLittle(bytes, at + 42, 4);
    entry.name = bytes.substr(at + kCentralRecordSize, nameLength);
    if (entry.localHeader + kLocalHeaderSize > bytes.size()) return ArchiveLayout{};
    // The lengths come from the local header, since its extra field may differ from the central
    // one. A header at 0 with a 10-byte name and no extra field puts the data at 40.
    entry.data = entry.localHeader + kLocalHeaderSize +
                 ReadLittle(bytes, entry.localHeader + 26, 2) +
                 ReadLittle(bytes, entry.localHeader + 28, 2);
    layout.entries.push_back(entry);
    at += kCentralRecordSize + nameLength + extraLength + commentLength;
  }
  return layout;
}

bool OverwriteBytes(const std::string& path, uint64_t offset, const std::string& bytes) {
  std::error_code error;
  uint64_t size = std::filesystem::file_size(path, error);
  // Checked first, because a write past the end would make the file grow: 4 bytes at 98 in a file
  // of 100 are refused.
  if (error || offset + bytes.size() > size) return false;
  // Opened for reading too, since opening for output alone would empty the file.
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(static_cast<std::streamoff>(offset));
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

bool FlipByte(const std::string& path, uint64_t offset) {
  std::string bytes = ReadFileBytes(path);
  if (offset >= bytes.size()) return false;
  // Inverting always gives a different byte, such as 0x50 to 0xAF, so the damage cannot be without
  // effect on the file.
  return OverwriteBytes(path, offset, std::string(1, static_cast<char>(~bytes[offset])));
}

bool TruncateFile(const std::string& path, uint64_t size) {
  std::error_code error;
  std::filesystem::resize_file(path, size, error);
  return !error;
}

std::string Little16(uint16_t value) {
  // Braces make a string of two characters; parentheses would take the first value as a repeat
  // count.
  return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

std::string Little32(uint32_t value) {
  // The low half goes first: 0x06054b50 becomes 50 4b 05 06.
  return Little16(static_cast<uint16_t>(value & 0xFFFF)) +
         Little16(static_cast<uint16_t>(value >> 16));
}

std::string Noise(size_t size, uint32_t seed) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(generator() & 0xFF);
  return bytes;
}
