// Test packages built in code: a zip written from a list of names and bytes, and a zip reader.
#pragma once

#include <zip.h>

#include <cstdint>
#include <string>
#include <vector>

struct ZipFixtureEntry {
  std::string name;
  std::string bytes;
  bool folder = false;              // external attributes 0x10 instead of 0x20
  uint32_t externalAttributes = 0;  // overrides the attribute word when not 0
  int method = 8;                   // 8 deflate, 0 stored
  uint16_t versionMadeBy = 0;       // "version made by"; 0x03xx marks a Unix writer
  uint32_t dosDateTime = 0;         // the MS-DOS date-time stored; 0 keeps the fixed time stamp
};

// Entry facts with the fixed time stamp every fixture uses (2024-05-17 10:30:00).
zip_fileinfo FixedTimeZipInfo(uint32_t externalAttributes);

// Writes the entries in order; false when the archive cannot be written.
bool WriteZipFixture(const std::string& path, const std::vector<ZipFixtureEntry>& entries);

struct ZipFixtureRead {
  std::string name;
  std::string bytes;
  int method = 0;
  uint32_t externalAttributes = 0;
  uint32_t dosDate = 0;
  uint32_t flags = 0;          // the general purpose bit flag of the central directory
  uint32_t versionMadeBy = 0;  // host in the high byte
};

// The bytes deflated by zlib as a raw stream at the level, with the default memory level.
std::string RawDeflated(const std::string& bytes, int level);

// Writes the entries by hand with every size and offset only in the zip64 extra fields (the
// 32-bit fields all 0xFFFFFFFF), in the order given; false when the file cannot be written.
bool WriteZipWithZip64FieldsOnly(const std::string& path,
                                 const std::vector<ZipFixtureEntry>& entries);

// Writes the entries as WriteZipFixture does, and then `copies` more central-directory records
// of the entry named `shared`, each under a name of digits as long as that name, all pointing at
// its one local header: entries that share one stretch of data, as unpacking bombs are made.
// False when the archive cannot be written or holds no such entry.
bool WriteZipSharingData(const std::string& path, const std::vector<ZipFixtureEntry>& entries,
                         const std::string& shared, int copies);

// Every entry of an archive, in central-directory order; empty when it cannot be read.
std::vector<ZipFixtureRead> ReadZipFixture(const std::string& path);
