// The conversion tags of one handset model: reading tag files and walking the tags of a key.
#include "resources/ConvTagTable.h"

#include <cstdint>

#include "platform/File.h"

namespace {

constexpr std::string_view kBlanks = " \t\n\v\f\r";

std::string_view Trim(std::string_view text) {
  size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

// The next token between runs of ':' the way a tokenizer cuts it; empty at the end.
std::string_view NextToken(std::string_view& rest) {
  size_t start = rest.find_first_not_of(':');
  if (start == std::string_view::npos) {
    rest = {};
    return {};
  }
  size_t end = rest.find(':', start);
  std::string_view token = rest.substr(start, end == std::string_view::npos ? end : end - start);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
  return token;
}

}  // namespace

bool CConvTagTable::ReadFile(const std::string& path) {
  CFile file = CFile::OpenForRead(path);
  if (!file.IsOpen()) return false;
  std::string text;
  char buffer[64 * 1024];
  long got;
  while ((got = file.Read(buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<size_t>(got));
  // A read error (a folder at the path, a failing disk) is not the end of the file: a table cut
  // short would leave the skin without the model's images and colours.
  if (got < 0) return false;
  ReadText(text);
  return true;
}

void CConvTagTable::ReadText(std::string_view text) {
  while (!text.empty()) {
    size_t end = text.find('\n');
    ReadLine(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
}

void CConvTagTable::ReadLine(std::string_view line) {
  line = Trim(line);
  if (line.empty() || line.front() == '#') return;
  std::string_view key = Trim(NextToken(line));
  std::string_view tag = Trim(NextToken(line));
  if (key.empty() || tag.empty()) return;
  m_table.emplace(std::string(key), std::string(tag));  // placed behind equal keys
}

int32_t CConvTagTable::CountTags(const std::string& key) const {
  return static_cast<int32_t>(m_table.count(key));
}

std::string CConvTagTable::NextTag(const std::string& key) {
  // Equal keys are neighbours, so the cursor is still inside the key's run exactly when it
  // points at an entry of that key.
  bool cursorInRun = key == m_lastKey && m_cursor != m_table.end() && m_cursor->first == key;
  if (!cursorInRun) {
    m_cursor = m_table.lower_bound(key);
    if (m_cursor == m_table.end() || m_cursor->first != key) return {};
  }
  std::string tag = m_cursor->second;
  ++m_cursor;
  m_lastKey = key;
  return tag;
}

void CConvTagTable::Clear() {
  m_table.clear();
  m_lastKey.clear();
  m_cursor = m_table.end();
}

// Numbers past the 32-bit range stay at its end, where no colour lies.
std::optional<int32_t> CConvTagTable::ColorNumberOf(const std::string& key) {
  if (key.empty() || key[0] < '0' || key[0] > '9') return std::nullopt;
  long long number = 0;
  for (char c : key) {
    if (c < '0' || c > '9') break;
    number = number * 10 + (c - '0');
    if (number > INT32_MAX) return INT32_MAX;
  }
  return static_cast<int32_t>(number);
}
