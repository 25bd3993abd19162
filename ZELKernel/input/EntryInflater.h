// Inflates a deflated entry whole with libdeflate, several times as fast as zlib streaming, where
// the build has it; the extractor streams other entries through minizip.
#pragma once

#include <unzip.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

struct ArchiveEntryInfo;
class CArchiveStream;

class CEntryInflater {
 public:
  // Entries up to this size (deflated and inflated) are held whole, twice: the memory stays
  // the same for any package.
  static constexpr size_t kWholeEntryBytes = 16 * 1024 * 1024;

  explicit CEntryInflater(size_t wholeEntryBytes = kWholeEntryBytes);
  ~CEntryInflater();
  CEntryInflater(const CEntryInflater&) = delete;
  CEntryInflater& operator=(const CEntryInflater&) = delete;

  // True when the build has libdeflate and the entry is deflated, not encrypted, and within
  // the limit.
  bool Takes(const ArchiveEntryInfo& info) const;
  // Reads the current entry's deflated bytes from the archive's stream, where minizip finds
  // them, inflates them and checks their size and CRC-32 against the entry's; the inflated
  // bytes, or none when anything fails.
  std::optional<std::string_view> Inflate(unzFile archive, CArchiveStream& stream,
                                          const ArchiveEntryInfo& info);

 private:
  struct Engine;
  size_t m_limit;
  std::unique_ptr<Engine> m_engine;
};
