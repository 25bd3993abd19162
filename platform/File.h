// An open file, closed by its destructor. Opening for writing never follows a symbolic link.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class CFile {
 public:
  CFile() = default;
  ~CFile();
  CFile(CFile&& other) noexcept;
  CFile& operator=(CFile&& other) noexcept;
  CFile(const CFile&) = delete;
  CFile& operator=(const CFile&) = delete;

  // An existing file, for reading.
  static CFile OpenForRead(const std::string& path);
  // A new or emptied file, for writing; fails when a link or a folder is at the path.
  static CFile CreateForWrite(const std::string& path);
  // Makes the bytes the whole content of the file at the path, as CreateForWrite and Write do.
  // A file there that holds data under no other name is written over in place and cut to the
  // new length, which spares removing it and making a new one.
  static bool WriteWhole(const std::string& path, std::string_view bytes);

  bool IsOpen() const { return m_handle >= 0; }
  // Bytes read, 0 at the end, -1 on error.
  long Read(void* buffer, size_t size);
  // True when every byte was written.
  bool Write(const void* buffer, size_t size);
  bool Write(const std::string& text) { return Write(text.data(), text.size()); }
  // Flushes to the system and closes; false when that failed.
  bool Close();

  // The platform handle, for handing the file to a child process.
  intptr_t NativeHandle() const { return m_handle; }

 private:
  explicit CFile(intptr_t handle) : m_handle(handle) {}
  intptr_t m_handle = -1;
};
