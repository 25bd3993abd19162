// Open files on Windows: wide calls with "\\?\" paths; handles are not inherited by children.
#include <windows.h>

#include <utility>

#include "platform/File.h"
#include "platform/WidePath.h"

namespace {

HANDLE HandleOf(intptr_t value) { return reinterpret_cast<HANDLE>(value); }
intptr_t ValueOf(HANDLE handle) { return reinterpret_cast<intptr_t>(handle); }

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

CFile::~CFile() { Close(); }

CFile::CFile(CFile&& other) noexcept : m_handle(std::exchange(other.m_handle, -1)) {}

CFile& CFile::operator=(CFile&& other) noexcept {
  if (this != &other) {
    Close();
    m_handle = std::exchange(other.m_handle, -1);
  }
  return *this;
}

CFile CFile::OpenForRead(const std::string& path) {
  if (path.empty()) return CFile();
  HANDLE handle = ::CreateFileW(WidePath::ForCall(path).c_str(), GENERIC_READ, kShareAll, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return CFile();
  return CFile(ValueOf(handle));
}

CFile CFile::CreateForWrite(const std::string& path) {
  if (path.empty()) return CFile();
  // The path itself is opened, a reparse point included, and refused unless it is a file.
  HANDLE handle =
      ::CreateFileW(WidePath::ForCall(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return CFile();
  CFile file(ValueOf(handle));
  BY_HANDLE_FILE_INFORMATION facts{};
  if (!::GetFileInformationByHandle(handle, &facts) ||
      (facts.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)))
    return CFile();
  if (facts.nFileSizeHigh == 0 && facts.nFileSizeLow == 0) return file;
  // A file holding data is removed and made anew rather than emptied, as on POSIX systems, so
  // that its other names (hard links) keep their content; where it cannot be removed, it is
  // emptied.
  file.Close();
  std::wstring wide = WidePath::ForCall(path);
  ::DeleteFileW(wide.c_str());
  handle = ::CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return CFile();
  file = CFile(ValueOf(handle));
  if (!::GetFileInformationByHandle(handle, &facts) ||
      (facts.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) ||
      !::SetEndOfFile(handle))
    return CFile();
  return file;
}

bool CFile::WriteWhole(const std::string& path, std::string_view bytes) {
  CFile file = CreateForWrite(path);
  bool written = file.Write(bytes.data(), bytes.size());
  return file.Close() && written;
}

long CFile::Read(void* buffer, size_t size) {
  if (!IsOpen()) return -1;
  DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
  DWORD got = 0;
  if (!::ReadFile(HandleOf(m_handle), buffer, chunk, &got, nullptr)) {
    return ::GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
  }
  return static_cast<long>(got);
}

bool CFile::Write(const void* buffer, size_t size) {
  if (!IsOpen()) return false;
  const char* bytes = static_cast<const char*>(buffer);
  while (size > 0) {
    DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD written = 0;
    if (!::WriteFile(HandleOf(m_handle), bytes, chunk, &written, nullptr) || written == 0)
      return false;
    bytes += written;
    size -= written;
  }
  return true;
}

bool CFile::Close() {
  if (!IsOpen()) return true;
  HANDLE handle = HandleOf(std::exchange(m_handle, -1));
  return ::CloseHandle(handle) != 0;
}
