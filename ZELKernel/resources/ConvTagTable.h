// The conversion tags of one handset model: an ordered multimap from key to dotted script path.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

class CConvTagTable {
 public:
  // Keys in unsigned byte order (std::string compares bytes as unsigned char); equal keys keep
  // the order of their lines in the file.
  using Table = std::multimap<std::string, std::string>;

  // The colour number of a colour key (one that begins with decimal digits: the digits, capped at
  // the largest 32-bit number); none for the key of a resource.
  static std::optional<int32_t> ColorNumberOf(const std::string& key);

  // Adds the entries of the tag file to the table; false when the file cannot be opened.
  bool ReadFile(const std::string& path);
  // Adds the entries of tag file text (one entry per line, "key:tag").
  void ReadText(std::string_view text);

  int32_t CountTags(const std::string& key) const;
  // The tags of the key one after the other, in file order, starting again after the last.
  std::string NextTag(const std::string& key);

  const Table& Entries() const { return m_table; }
  void Clear();

 private:
  void ReadLine(std::string_view line);

  Table m_table;
  std::string m_lastKey;
  Table::const_iterator m_cursor = m_table.end();
};
