// An exclusive advisory lock on a file, held until destruction and released by the system
// when the process dies; not inherited by child processes.
#pragma once

#include <cstdint>
#include <string>

class CFileLock {
 public:
  CFileLock() = default;
  ~CFileLock();
  CFileLock(const CFileLock&) = delete;
  CFileLock& operator=(const CFileLock&) = delete;

  // Waits until the lock on the file (created when missing) is held; false when it cannot be.
  bool Acquire(const std::string& path);
  bool IsHeld() const { return m_handle >= 0; }
  void Release();

 private:
  intptr_t m_handle = -1;
};
