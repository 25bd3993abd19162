// Reads the messages file and words a message with its id and key.
#include "MessageTexts.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

// Loads the texts by key and words messages with them. Load only reads the bytes; Parse alone
// judges their form, and gives none rather than part of a file.
std::optional<CMessageTexts> CMessageTexts::Load(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return Parse(bytes.str());
}

std::optional<CMessageTexts> CMessageTexts::Parse(std::string_view json) {
  // With exceptions off, broken JSON gives a discarded value, which is no object and fails the
  // next test.
  nlohmann::json document = nlohmann::json::parse(json, nullptr, false);
  if (!document.is_object()) return std::nullopt;
  CMessageTexts texts;
  for (const auto& [key, text] : document.items()) {
    // One value that is not a string refuses the whole file.
    if (!text.is_string()) return std::nullopt;
    texts.m_texts.emplace(key, text.get<std::string>());
  }
  return texts;
}

std::string CMessageTexts::Text(std::string_view key) const {
  // The map's std::less<> compares a string_view directly, without building a string.
  auto found = m_texts.find(key);
  return found == m_texts.end() ? std::string(key) : found->second;
}

bool CMessageTexts::Has(std::string_view key) const { return m_texts.find(key) != m_texts.end(); }

std::string CMessageTexts::Describe(std::optional<int64_t> id, std::string_view key) const {
  std::string said = Text(key) + " (";
  if (id) said += std::to_string(*id) + " ";
  said += key;
  said += ")";
  return said;
}
