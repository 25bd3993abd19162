// Open files on POSIX systems.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "platform/File.h"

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
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  return CFile(fd);
}

CFile CFile::CreateForWrite(const std::string& path) {
  constexpr int kFlags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC;
  CFile file(::open(path.c_str(), kFlags, 0666));
  struct stat status {};
  if (!file.IsOpen() || ::fstat(static_cast<int>(file.m_handle), &status) != 0) return CFile();
  if (status.st_size == 0) return file;
  // A file holding data is removed rather than emptied: ext4 writes a file that was emptied and
  // rewritten out to disk as soon as it is closed, which made every replaced file cost a disk
  // write. Where it cannot be removed, it is emptied.
  file.Close();
  ::unlink(path.c_str());
  return CFile(::open(path.c_str(), kFlags | O_TRUNC, 0666));
}

bool CFile::WriteWhole(const std::string& path, std::string_view bytes) {
  constexpr int kFlags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC;
  CFile file(::open(path.c_str(), kFlags, 0666));
  struct stat status {};
  if (!file.IsOpen() || ::fstat(static_cast<int>(file.m_handle), &status) != 0) return false;
  if (status.st_size == 0 || !S_ISREG(status.st_mode) || status.st_nlink != 1) {
    file.Close();
    file = CreateForWrite(path);
    bool written = file.Write(bytes.data(), bytes.size());
    return file.Close() && written;
  }
  // Written over from its start, then cut: a file emptied first is written out to disk by ext4
  // as soon as it is closed.
  bool written = file.Write(bytes.data(), bytes.size()) &&
                 ::ftruncate(static_cast<int>(file.m_handle), static_cast<off_t>(bytes.size())) == 0;
  return file.Close() && written;
}

long CFile::Read(void* buffer, size_t size) {
  if (!IsOpen()) return -1;
  for (;;) {
    ssize_t got = ::read(static_cast<int>(m_handle), buffer, size);
    if (got < 0 && errno == EINTR) continue;
    return static_cast<long>(got);
  }
}

bool CFile::Write(const void* buffer, size_t size) {
  if (!IsOpen()) return false;
  const char* bytes = static_cast<const char*>(buffer);
  while (size > 0) {
    ssize_t written = ::write(static_cast<int>(m_handle), bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

bool CFile::Close() {
  if (!IsOpen()) return true;
  int fd = static_cast<int>(std::exchange(m_handle, -1));
  return ::close(fd) == 0;
}
