// Advisory file locks on POSIX systems (flock: tied to the open file, dropped when the process
// dies).
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/FileLock.h"

CFileLock::~CFileLock() { Release(); }

bool CFileLock::Acquire(const std::string& path) {
  Release();
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      ::close(fd);
      return false;
    }
  }
  m_handle = fd;
  return true;
}

void CFileLock::Release() {
  if (m_handle < 0) return;
  ::close(static_cast<int>(m_handle));  // closing the only descriptor releases the lock
  m_handle = -1;
}
