// Packages for hostile and heavy end-to-end runs: an example package taken apart, changed and
// written again, entries of zeros streamed in, and bytes of a written archive changed in place.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "testing/ZipFixture.h"

// The example package of that name, as the build made it.
std::string ExamplePackagePath(const std::string& example);

// Every entry of the example package, in its order, each to be deflated again.
std::vector<ZipFixtureEntry> ExampleEntries(const std::string& example);

// The bytes of the named entry; empty when there is none.
std::string EntryBytes(const std::vector<ZipFixtureEntry>& entries, std::string_view name);
// Replaces the bytes of the named entry, or adds it at the end when there is none.
void SetEntry(std::vector<ZipFixtureEntry>& entries, const std::string& name,
              const std::string& bytes);
// Gives the named entry a new name, keeping its place and bytes; false when there is none.
bool RenameEntry(std::vector<ZipFixtureEntry>& entries, std::string_view name,
                 const std::string& newName);
// Replaces every occurrence of the text in the entry's bytes; false when it does not occur.
bool ReplaceInEntry(std::vector<ZipFixtureEntry>& entries, std::string_view name,
                    std::string_view text, std::string_view replacement);

// An entry of that many zero bytes, deflated while it is written: it is never held in memory.
struct ZerosEntry {
  std::string name;
  uint64_t size = 0;
};

// Writes the entries and then the zeros entries; an entry of the list whose name a zeros entry
// takes is left out. False when the archive cannot be written.
bool WritePackage(const std::string& path, const std::vector<ZipFixtureEntry>& entries,
                  const std::vector<ZerosEntry>& zeros = {});

// Where the parts of an archive lie, read from its end record and central directory.
struct ArchiveLayout {
  uint64_t centralDirectory = 0;  // offset of the first central-directory record
  uint64_t endRecord = 0;         // offset of the end-of-central-directory record
  struct Entry {
    std::string name;
    uint64_t centralRecord = 0;  // offset of its central-directory record
    uint64_t localHeader = 0;
    uint64_t data = 0;  // offset of its stored or compressed data
    uint64_t compressedSize = 0;
  };
  std::vector<Entry> entries;
  const Entry* Find(std::string_view name) const;
};

// The layout of an archive without zip64 records; empty entries when it cannot be read.
ArchiveLayout ReadArchiveLayout(const std::string& path);

// Changes bytes of a file in place; false when the file is too short.
bool OverwriteBytes(const std::string& path, uint64_t offset, const std::string& bytes);
// Inverts every bit of the byte at the offset.
bool FlipByte(const std::string& path, uint64_t offset);
// Cuts the file down to the size.
bool TruncateFile(const std::string& path, uint64_t size);

// Bytes that do not compress, the same for the same seed.
std::string Noise(size_t size, uint32_t seed = 1);

// Little-endian encodings, to write into an archive.
std::string Little16(uint16_t value);
std::string Little32(uint32_t value);
