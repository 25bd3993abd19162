// The other zip reader under wine, where no program of the Linux side can be started from the
// tests: minizip's reader.
#include <unzip.h>

#include "testing/ExternalZipCheck.h"
#include "testing/TempFolder.h"

namespace ExternalZipCheck {
namespace {

// Closes the archive on every way out.
class CUnzip {
 public:
  explicit CUnzip(const std::string& path) : m_zip(unzOpen64(path.c_str())) {}
  ~CUnzip() {
    if (m_zip != nullptr) unzClose(m_zip);
  }
  CUnzip(const CUnzip&) = delete;
  CUnzip& operator=(const CUnzip&) = delete;
  unzFile Get() const { return m_zip; }

 private:
  unzFile m_zip;
};

// The current entry's facts and bytes; false when its data cannot be read or fails its CRC-32.
bool ReadEntry(unzFile zip, Entry& entry) {
  unz_file_info64 info;
  if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
    return false;
  entry.name.resize(info.size_filename);
  entry.extra.resize(info.size_file_extra);
  entry.comment.resize(info.size_file_comment);
  if (unzGetCurrentFileInfo64(zip, &info, entry.name.data(), info.size_filename + 1,
                              entry.extra.data(), info.size_file_extra, entry.comment.data(),
                              info.size_file_comment + 1) != UNZ_OK)
    return false;
  entry.method = static_cast<int>(info.compression_method);
  entry.externalAttributes = static_cast<uint32_t>(info.external_fa);
  entry.internalAttributes = static_cast<uint32_t>(info.internal_fa);
  const tm_unz& date = info.tmu_date;
  entry.dateTime = {static_cast<int>(date.tm_year), static_cast<int>(date.tm_mon) + 1,
                    static_cast<int>(date.tm_mday), static_cast<int>(date.tm_hour),
                    static_cast<int>(date.tm_min),  static_cast<int>(date.tm_sec)};
  if (unzOpenCurrentFile(zip) != UNZ_OK) return false;
  char buffer[65536];
  int got = 0;
  while ((got = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) entry.bytes.append(buffer, got);
  // Closing after the whole entry was read checks its CRC-32.
  return unzCloseCurrentFile(zip) == UNZ_OK && got == 0;
}

// An archive of no entries is its end record alone, which minizip's reader refuses to open.
bool IsEmptyArchive(const std::string& path) {
  const std::string bytes = ReadFileBytes(path);
  return bytes.size() == 22 && bytes.starts_with("PK\x05\x06") &&
         bytes.find_first_not_of('\0', 4) == std::string::npos;
}

}  // namespace

Archive ReadEntries(const std::string& path) {
  Archive archive;
  if (IsEmptyArchive(path)) {
    archive.opened = archive.crcsGood = true;
    return archive;
  }
  CUnzip zip(path);
  unz_global_info64 global;
  if (zip.Get() == nullptr || unzGetGlobalInfo64(zip.Get(), &global) != UNZ_OK) return archive;
  archive.comment.resize(global.size_comment);
  if (global.size_comment > 0 &&
      unzGetGlobalComment(zip.Get(), archive.comment.data(), global.size_comment + 1) < 0)
    return archive;
  archive.crcsGood = true;
  // minizip finds no first entry in an archive that has none.
  if (global.number_entry == 0) {
    archive.opened = true;
    return archive;
  }
  int status = unzGoToFirstFile(zip.Get());
  for (; status == UNZ_OK; status = unzGoToNextFile(zip.Get())) {
    Entry entry;
    if (!ReadEntry(zip.Get(), entry)) archive.crcsGood = false;
    archive.entries.push_back(std::move(entry));
  }
  archive.opened = status == UNZ_END_OF_LIST_OF_FILE;
  return archive;
}

int TestStatus(const std::string& path) {
  Archive archive = ReadEntries(path);
  return archive.opened && archive.crcsGood ? 0 : 1;
}

}  // namespace ExternalZipCheck
