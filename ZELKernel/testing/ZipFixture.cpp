// Test packages built in code over minizip.
#include "testing/ZipFixture.h"

#include <unzip.h>
#include <zip.h>

#include <cstring>

// Writes a list of entries into a new archive through minizip, and reads an archive back into a
// list that tests can compare. Minizip works on one current entry at a time, so each is opened,
// filled and closed before the next. The writer reports a failure by its result; the reader
// returns the entries gathered up to that point.
bool WriteZipFixture(const std::string& path, const std::vector<ZipFixtureEntry>& entries) {
  zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
  if (zip == nullptr) return false;
  bool ok = true;
  for (const auto& entry : entries) {
    zip_fileinfo info;
    std::memset(&info, 0, sizeof info);
    // Months count from 0, so 4 is May.
    info.tmz_date.tm_year = 2024;
    info.tmz_date.tm_mon = 4;
    info.tmz_date.tm_mday = 17;
    info.tmz_date.tm_hour = 10;
    info.tmz_date.tm_min = 30;
    // An entry cannot ask for an attribute word of 0, since 0 selects the default: 0x10 for a
    // folder, 0x20 for a file.
    info.external_fa = entry.externalAttributes != 0 ? entry.externalAttributes
                                                     : (entry.folder ? 0x10u : 0x20u);
    int method = entry.folder ? 0 : entry.method;
    if (zipOpenNewFileInZip(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                            method, method == 0 ? 0 : Z_DEFAULT_COMPRESSION) != ZIP_OK) {
      ok = false;
      // No entry is open after this failure, so there is nothing to write or close; zipClose below
      // still has to run to release the handle.
      break;
    }
    if (!entry.bytes.empty() &&
        zipWriteInFileInZip(zip, entry.bytes.data(), static_cast<unsigned>(entry.bytes.size())) !=
            ZIP_OK) {
      // No break here: the entry is open and still needs its close.
      ok = false;
    }
    if (zipCloseFileInZip(zip) != ZIP_OK) ok = false;
  }
  if (zipClose(zip, nullptr) != ZIP_OK) ok = false;
  return ok;
}

std::vector<ZipFixtureRead> ReadZipFixture(const std::string& path) {
  std::vector<ZipFixtureRead> result;
  unzFile zip = unzOpen(path.c_str());
  if (zip == nullptr) return result;
  for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
    unz_file_info info;
    char name[1024];
    if (unzGetCurrentFileInfo(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) break;
    ZipFixtureRead entry;
    entry.name = name;
    entry.method = static_cast<int>(info.compression_method);
    entry.externalAttributes = static_cast<uint32_t>(info.external_fa);
    entry.dosDate = static_cast<uint32_t>(info.dosDate);
    if (unzOpenCurrentFile(zip) == UNZ_OK) {
      char buffer[8192];
      int got;
      while ((got = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) entry.bytes.append(buffer, got);
      unzCloseCurrentFile(zip);
    }
    result.push_back(std::move(entry));
  }
  unzClose(zip);
  return result;
}
