// Helpers shared by the file-system tests of every system.
#pragma once

#include <cstdint>
#include <filesystem>

// Puts the current folder back when the test leaves it.
class CCurrentFolderGuard {
 public:
  CCurrentFolderGuard() : m_saved(std::filesystem::current_path()) {}
  ~CCurrentFolderGuard() { std::filesystem::current_path(m_saved); }
  CCurrentFolderGuard(const CCurrentFolderGuard&) = delete;
  CCurrentFolderGuard& operator=(const CCurrentFolderGuard&) = delete;

 private:
  std::filesystem::path m_saved;
};

inline uint32_t DosDateTime(int year, int month, int day, int hour, int minute, int second) {
  uint32_t date = (static_cast<uint32_t>(year - 1980) << 9) | (static_cast<uint32_t>(month) << 5) |
                  static_cast<uint32_t>(day);
  uint32_t time = (static_cast<uint32_t>(hour) << 11) | (static_cast<uint32_t>(minute) << 5) |
                  static_cast<uint32_t>(second / 2);
  return (date << 16) | time;
}

