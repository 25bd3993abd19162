// A converted theme package read whole from its zip bytes: every entry's name and bytes, with
// bounds on entry count and sizes and each entry's CRC checked.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class COutputPackage {
 public:
  struct Entry {
    std::string name;
    std::string bytes;
    uint64_t compressedSize = 0;
  };

  static constexpr size_t kMaxEntries = 4096;
  static constexpr uint64_t kMaxEntrySize = 64ull << 20;
  static constexpr uint64_t kMaxTotalSize = 256ull << 20;
  static constexpr size_t kMaxNameLength = 1024;

  // Reads every entry; false with a message when the bytes are no zip, an entry is damaged or
  // a bound is passed.
  bool Read(std::string_view zipBytes, std::string& error);

  const std::vector<Entry>& Entries() const { return m_entries; }
  // The compiled skin: the one entry named "*-skin.bar"; none when there is none or several.
  const Entry* Skin(std::string& error) const;

 private:
  std::vector<Entry> m_entries;
};
