// Test packages built in code: a zip written from a list of names and bytes, and a zip reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ZipFixtureEntry {
  std::string name;
  std::string bytes;
  bool folder = false;               // external attributes 0x10 instead of 0x20
  uint32_t externalAttributes = 0;   // overrides the attribute word when not 0
  int method = 8;                    // 8 deflate, 0 stored
};

// Writes the entries in order; false when the archive cannot be written.
bool WriteZipFixture(const std::string& path, const std::vector<ZipFixtureEntry>& entries);

struct ZipFixtureRead {
  std::string name;
  std::string bytes;
  int method = 0;
  uint32_t externalAttributes = 0;
  uint32_t dosDate = 0;
};

// Every entry of an archive, in central-directory order; empty when it cannot be read.
std::vector<ZipFixtureRead> ReadZipFixture(const std::string& path);
