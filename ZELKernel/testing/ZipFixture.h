// Test packages built in code: a zip written from a list of names and bytes, and a zip reader.
#pragma once

#include <zip.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct ZipFixtureEntry {
  std::string name;
  std::string bytes;
  bool folder = false;              // external attributes 0x10 instead of 0x20
  uint32_t externalAttributes = 0;  // overrides the attribute word when not 0
  int method = 8;                   // 8 deflate, 0 stored
  uint16_t versionMadeBy = 0;       // "version made by"; 0x03xx marks a Unix writer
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

// Writes the entries' files (and folders) into a staging folder beside the path and packs
// them with Info-ZIP's `zip -q -r` plus the extra options (e.g. "-fz"); false when zip fails.
bool WriteZipWithInfoZip(const std::string& path, const std::vector<ZipFixtureEntry>& entries,
                         const std::string& options = "");

// How the archive written by Python marks zip64 sizes.
enum class Zip64Marking {
  None,          // Python's zipfile, zip64 only where needed
  LocalHeaders,  // Python's zipfile with force_zip64: zip64 fields in the local headers
};

// The bytes deflated by zlib as a raw stream at the level, with the default memory level.
std::string RawDeflated(const std::string& bytes, int level);

// Writes the entries by hand with every size and offset only in the zip64 extra fields (the
// 32-bit fields all 0xFFFFFFFF), in the order given; false when the file cannot be written.
bool WriteZipWithZip64FieldsOnly(const std::string& path,
                                 const std::vector<ZipFixtureEntry>& entries);

// Writes the entries with Python (names ending in "/" are folders); false when python fails.
bool WriteZipWithPython(const std::string& path, const std::vector<ZipFixtureEntry>& entries,
                        Zip64Marking zip64 = Zip64Marking::None);

// Every entry of an archive, in central-directory order; empty when it cannot be read.
std::vector<ZipFixtureRead> ReadZipFixture(const std::string& path);

// A writer of the archives that another program makes, with its name.
struct ZipFixtureWriter {
  std::string name;
  std::function<bool(const std::string& path, const std::vector<ZipFixtureEntry>& entries)> write;
};

// The other programs' writers that this system's tests can run: Info-ZIP's zip (plain and with
// zip64 fields) and Python's zipfile on POSIX systems; none under wine, whose programs cannot
// start the Linux side's.
std::vector<ZipFixtureWriter> OtherProgramsZipWriters();
