// Test packages built in code over minizip.
#include "testing/ZipFixture.h"

#include <unzip.h>
#include <zip.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Makes zip archives for tests in three ways and reads archives back. Ordinary ones go through
// minizip; one variant then takes such an archive apart and adds directory records that point at
// data already there; another is assembled field by field so that sizes and offsets stand only in
// zip64 fields. The hand-made parts build their little-endian records with CRecord and write the
// finished bytes in one go. Writers report failure as false, the reader as an empty list.
bool WriteText(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

// The time is fixed so that it does not vary from run to run.
zip_fileinfo FixedTimeZipInfo(uint32_t externalAttributes) {
  zip_fileinfo info;
  std::memset(&info, 0, sizeof info);
  info.tmz_date.tm_year = 2024;
  // Months count from 0 here, so 4 is May.
  info.tmz_date.tm_mon = 4;
  info.tmz_date.tm_mday = 17;
  info.tmz_date.tm_hour = 10;
  info.tmz_date.tm_min = 30;
  info.external_fa = externalAttributes;
  return info;
}

bool WriteZipFixture(const std::string& path, const std::vector<ZipFixtureEntry>& entries) {
  zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
  if (zip == nullptr) return false;
  bool ok = true;
  for (const auto& entry : entries) {
    // Attributes of 0 mean "not given" and are replaced by the MS-DOS bits: 0x10 for a folder,
    // 0x20 for a file.
    zip_fileinfo info = FixedTimeZipInfo(
        entry.externalAttributes != 0 ? entry.externalAttributes : (entry.folder ? 0x10u : 0x20u));
    // minizip stores a date-time given as it is, and encodes the fields above only without one.
    info.dosDate = entry.dosDateTime;
    int method = entry.folder ? 0 : entry.method;
    int level = method == 0 ? 0 : Z_DEFAULT_COMPRESSION;
    // The negative window size asks for raw deflate data without a zlib header, as zip entries
    // need.
    if (zipOpenNewFileInZip4(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                             method, level, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                             nullptr, 0, entry.versionMadeBy, 0) != ZIP_OK) {
      ok = false;
      // No entry is open at this point, so only the archive itself is left to close.
      break;
    }
    if (!entry.bytes.empty() &&
        zipWriteInFileInZip(zip, entry.bytes.data(), static_cast<unsigned>(entry.bytes.size())) !=
            ZIP_OK) {
      // No break here: the entry is open and must still be closed below.
      ok = false;
    }
    if (zipCloseFileInZip(zip) != ZIP_OK) ok = false;
  }
  // Closing writes the central directory, so it runs after failures too, and its own failure
  // counts.
  if (zipClose(zip, nullptr) != ZIP_OK) ok = false;
  return ok;
}

// An archive that cannot be opened and one without entries both give an empty list.
std::vector<ZipFixtureRead> ReadZipFixture(const std::string& path) {
  std::vector<ZipFixtureRead> result;
  unzFile zip = unzOpen(path.c_str());
  if (zip == nullptr) return result;
  for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
    unz_file_info info;
    char name[1024];
    if (unzGetCurrentFileInfo(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
      break;
    ZipFixtureRead entry;
    entry.name = name;
    entry.method = static_cast<int>(info.compression_method);
    entry.externalAttributes = static_cast<uint32_t>(info.external_fa);
    entry.dosDate = static_cast<uint32_t>(info.dosDate);
    entry.flags = static_cast<uint32_t>(info.flag);
    entry.versionMadeBy = static_cast<uint32_t>(info.version);
    // An entry whose data cannot be opened is still listed, with its header facts and no bytes.
    if (unzOpenCurrentFile(zip) == UNZ_OK) {
      char buffer[8192];
      int got;
      while ((got = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0)
        entry.bytes.append(buffer, got);
      unzCloseCurrentFile(zip);
    }
    result.push_back(std::move(entry));
  }
  unzClose(zip);
  return result;
}

namespace {

// Little-endian fields appended to a record.
class CRecord {
 public:
  CRecord& U16(uint32_t value) { return Put(value, 2); }
  CRecord& U32(uint32_t value) { return Put(value, 4); }
  CRecord& U64(uint64_t value) { return Put(value, 8); }
  // The fields that the local header and the central record share, from "version needed" on:
  // the sizes in the zip64 extra field only.
  CRecord& EntryFacts(int method, uint32_t crc, size_t nameSize, size_t extraSize) {
    // The date packs years since 1980, month and day: 44 * 512 + 5 * 32 + 17 = 0x58B1. The time
    // packs hours, minutes and half seconds: 10 * 2048 + 30 * 32 + 0 = 0x53C0.
    constexpr uint32_t kDate = 0x58B1, kTime = 0x53C0;  // 2024-05-17 10:30:00
    constexpr uint32_t kInZip64Field = 0xFFFFFFFF;
    // 45 stands for version 4.5 of the format, the first with zip64; the flags follow as 0.
    return U16(45)
        .U16(0)
        .U16(static_cast<uint32_t>(method))
        .U16(kTime)
        .U16(kDate)
        .U32(crc)
        .U32(kInZip64Field)
        .U32(kInZip64Field)
        .U16(static_cast<uint32_t>(nameSize))
        .U16(static_cast<uint32_t>(extraSize));
  }
  CRecord& Bytes(const std::string& bytes) {
    m_bytes += bytes;
    return *this;
  }
  const std::string& Text() const { return m_bytes; }

 private:
  CRecord& Put(uint64_t value, int size) {
    // The lowest byte goes first: 0x0102 in two bytes becomes 02 01. Higher bytes beyond the size
    // are dropped.
    for (int i = 0; i < size; ++i) m_bytes.push_back(static_cast<char>(value >> (8 * i)));
    return *this;
  }
  std::string m_bytes;
};

}  // namespace

// Copies the central record of the entry named by shared, changing only its name. Each copy keeps
// the same local header offset, so many listed entries lead to one piece of data.
bool WriteZipSharingData(const std::string& path, const std::vector<ZipFixtureEntry>& entries,
                         const std::string& shared, int copies) {
  if (!WriteZipFixture(path, entries)) return false;
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto little = [&](size_t at, int size) {
    uint64_t value = 0;
    // Starts at the highest byte: 34 12 gives 0x12 first, then 0x1234.
    for (int i = size - 1; i >= 0; --i)
      value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    return value;
  };
  // minizip writes no archive comment: the end record is the last 22 bytes.
  constexpr size_t kEndRecordSize = 22, kCentralRecordSize = 46;
  if (bytes.size() < kEndRecordSize) return false;
  size_t end = bytes.size() - kEndRecordSize;
  // In the end record, the directory's offset is at 16 and the total entry count at 10.
  size_t directory = little(end + 16, 4);
  size_t count = little(end + 10, 2);
  std::string record;
  for (size_t at = directory; at + kCentralRecordSize <= end && record.empty();) {
    size_t nameSize = little(at + 28, 2);
    // A record is its fixed part plus name, extra field and comment, whose lengths are at 28, 30
    // and 32.
    size_t size = kCentralRecordSize + nameSize + little(at + 30, 2) + little(at + 32, 2);
    if (bytes.compare(at + kCentralRecordSize, nameSize, shared) == 0 && nameSize == shared.size())
      record = bytes.substr(at, size);
    at += size;
  }
  if (record.empty()) return false;
  std::string added;
  for (int copy = 1; copy <= copies; ++copy) {
    std::string name = std::to_string(copy);
    // The copied record keeps its name length, so a new name must be exactly as long as the old
    // one. For "big.bin", copy 12 is named "0000012"; a number with more digits than that cannot
    // be used.
    if (name.size() > shared.size()) return false;
    name.insert(0, shared.size() - name.size(), '0');
    std::string copied = record;
    copied.replace(kCentralRecordSize, name.size(), name);
    added += copied;
  }
  CRecord endRecord;
  // Stored in 16 bits, so the total must stay within 65535.
  auto total = static_cast<uint32_t>(count + static_cast<size_t>(copies));
  endRecord.U32(0x06054b50)
      .U16(0)
      .U16(0)
      .U16(total)
      .U16(total)
      .U32(static_cast<uint32_t>(end - directory + added.size()))
      .U32(static_cast<uint32_t>(directory))
      .U16(0);
  // The new records take the place of the old end record, which keeps the directory in one piece;
  // the rewritten end record counts them in its total and size.
  return WriteText(path, bytes.substr(0, end) + added + endRecord.Text());
}

std::string RawDeflated(const std::string& bytes, int level) {
  z_stream stream{};
  deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY);
  // deflateBound gives room for the worst case, so a single deflate call with Z_FINISH can
  // complete; the text is cut to the true size afterwards.
  std::string out(deflateBound(&stream, bytes.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

bool WriteZipWithZip64FieldsOnly(const std::string& path,
                                 const std::vector<ZipFixtureEntry>& entries) {
  std::string body;
  std::string directory;
  for (const auto& entry : entries) {
    // Level 6 and the default memory level, as Python's zlib.compressobj(6, DEFLATED, -15).
    std::string packed = entry.method == 8 ? RawDeflated(entry.bytes, 6) : entry.bytes;
    uint32_t crc =
        static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(entry.bytes.data()),
                                    static_cast<uInt>(entry.bytes.size())));
    // Taken before the local header is added, so it is where this entry begins.
    uint64_t offset = body.size();
    CRecord localExtra;
    // Field 1 is the zip64 extra field; its 16 bytes are two 8-byte sizes, unpacked then packed.
    localExtra.U16(1).U16(16).U64(entry.bytes.size()).U64(packed.size());
    CRecord local;
    local.U32(0x04034b50)
        .EntryFacts(entry.method, crc, entry.name.size(), localExtra.Text().size())
        .Bytes(entry.name)
        .Bytes(localExtra.Text())
        .Bytes(packed);
    body += local.Text();
    CRecord extra;
    // The central form adds the local header's offset as a third number, hence 24 bytes.
    extra.U16(1).U16(24).U64(entry.bytes.size()).U64(packed.size()).U64(offset);
    CRecord central;
    // After the signature, 0x031E says made on Unix (3) by version 3.0 (30). The file mode 0644
    // sits in the upper half of the external attributes.
    central.U32(0x02014b50)
        .U16(0x031E)
        .EntryFacts(entry.method, crc, entry.name.size(), extra.Text().size())
        .U16(0)
        .U16(0)
        .U16(0)
        .U32(0644u << 16)
        .U32(0xFFFFFFFF)  // the local header's offset, in the zip64 extra field
        .Bytes(entry.name)
        .Bytes(extra.Text());
    directory += central.Text();
  }
  CRecord end;
  // A plain end record with the real counts and sizes; only the entries use zip64 fields.
  end.U32(0x06054b50)
      .U16(0)
      .U16(0)
      .U16(static_cast<uint32_t>(entries.size()))
      .U16(static_cast<uint32_t>(entries.size()))
      .U32(static_cast<uint32_t>(directory.size()))
      .U32(static_cast<uint32_t>(body.size()))
      .U16(0);
  return WriteText(path, body + directory + end.Text());
}
