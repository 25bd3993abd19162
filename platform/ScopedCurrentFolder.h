// Makes a folder the current folder of the process for one scope and puts the earlier one back
// on every way out.
#pragma once

#include <optional>
#include <string>

#include "platform/FileSystem.h"

class CScopedCurrentFolder {
 public:
  explicit CScopedCurrentFolder(const std::string& folder)
      : m_previous(FileSystem::CurrentFolder()) {
    m_entered = FileSystem::SetCurrentFolder(folder);
  }
  ~CScopedCurrentFolder() {
    if (m_previous) FileSystem::SetCurrentFolder(*m_previous);
  }
  CScopedCurrentFolder(const CScopedCurrentFolder&) = delete;
  CScopedCurrentFolder& operator=(const CScopedCurrentFolder&) = delete;

  bool Entered() const { return m_entered; }

 private:
  std::optional<std::string> m_previous;
  bool m_entered = false;
};
