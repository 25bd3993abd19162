// The entries of a written package, their data read through and checked, never held whole.
#pragma once

#include <cstdint>
#include <map>
#include <string>

struct ZipEntryFacts {
  uint32_t crc32 = 0;
  uint64_t size = 0;
  // The data inflated to its declared size and matched its CRC-32.
  bool sound = false;

  bool operator==(const ZipEntryFacts&) const = default;
};

// Every entry by name; empty when the archive cannot be opened or its directory is broken.
std::map<std::string, ZipEntryFacts> ListZipEntries(const std::string& path);
