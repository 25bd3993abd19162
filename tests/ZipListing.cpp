// The entries of a written package over minizip, read in pieces.
#include "ZipListing.h"

#include <unzip.h>

#include <vector>

namespace {

// minizip checks the CRC-32 when an entry read to its end is closed.
bool ReadThrough(unzFile zip, uint64_t expectedSize) {
  if (unzOpenCurrentFile(zip) != UNZ_OK) return false;
  std::vector<char> buffer(1 << 16);
  uint64_t total = 0;
  int got;
  while ((got = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0)
    total += static_cast<uint64_t>(got);
  bool closed = unzCloseCurrentFile(zip) == UNZ_OK;
  return got == 0 && closed && total == expectedSize;
}

}  // namespace

std::map<std::string, ZipEntryFacts> ListZipEntries(const std::string& path) {
  std::map<std::string, ZipEntryFacts> entries;
  unzFile zip = unzOpen64(path.c_str());
  if (zip == nullptr) return entries;
  int status = unzGoToFirstFile(zip);
  for (; status == UNZ_OK; status = unzGoToNextFile(zip)) {
    unz_file_info64 info;
    char name[1024];
    if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
      break;
    ZipEntryFacts facts;
    facts.crc32 = static_cast<uint32_t>(info.crc);
    facts.size = info.uncompressed_size;
    facts.sound = ReadThrough(zip, info.uncompressed_size);
    entries[name] = facts;
  }
  unzClose(zip);
  if (status != UNZ_END_OF_LIST_OF_FILE) entries.clear();
  return entries;
}
