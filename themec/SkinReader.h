// Reads a skin file back into a skin tree, trusting nothing: every offset, length, kind, order
// and digest is checked, so any byte string gives either a skin or a message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Skin.h"

// The whole check and read, without files, for --dump and for fuzzing.
bool ReadSkin(std::string_view bytes, CSkin& skin, std::string& error);

class CSkinReader {
 public:
  explicit CSkinReader(std::string_view bytes) : m_bytes(bytes) {}

  bool Read(CSkin& skin, std::string& error);

 private:
  bool ReadFrame(uint64_t& indexOffset, uint64_t& indexSize);
  bool ReadImages(CSkin& skin, uint64_t indexOffset);
  bool ReadTable(CSkin::Node& table, const CSkin& skin, const std::string& path, int depth);
  bool ReadValue(CSkin::Node& node, const CSkin& skin, const std::string& path, int depth);
  bool CheckDigests(const CSkin& skin, uint64_t indexOffset, uint64_t indexSize);

  bool TakeU8(uint8_t& value);
  bool TakeU32(uint32_t& value);
  bool TakeU64(uint64_t& value);
  bool TakeBytes(size_t count, std::string_view& bytes);
  bool TakeText(std::string_view& text);
  bool Truncated();
  bool Damaged(const std::string& what);

  std::string_view m_bytes;
  size_t m_position = 0;
  size_t m_end = 0;  // reads stop here: the end of the index
  std::string m_error;
};
