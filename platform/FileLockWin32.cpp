// Exclusive file locks on Windows (LockFileEx: tied to the handle, dropped when the process
// dies); the handle is not inherited by children.
#include <windows.h>

#include "platform/FileLock.h"
#include "platform/WidePath.h"

CFileLock::~CFileLock() { Release(); }

bool CFileLock::Acquire(const std::string& path) {
  Release();
  if (path.empty()) return false;
  HANDLE handle = ::CreateFileW(WidePath::ForCall(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                                nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION facts{};
  OVERLAPPED whole{};
  bool locked = ::GetFileInformationByHandle(handle, &facts) &&
                !(facts.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
                ::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole);
  if (!locked) {
    ::CloseHandle(handle);
    return false;
  }
  m_handle = reinterpret_cast<intptr_t>(handle);
  return true;
}

void CFileLock::Release() {
  if (m_handle < 0) return;
  // Closing the only handle releases the lock.
  ::CloseHandle(reinterpret_cast<HANDLE>(m_handle));
  m_handle = -1;
}
