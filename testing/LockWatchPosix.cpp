// Watching file locks from tests through /proc/locks.
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "testing/LockWatch.h"

std::string InodeOf(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return "";
  return std::to_string(status.st_ino);
}

bool SomeoneWaitsFor(const std::string& inode) {
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    if (line.find("->") == std::string::npos || line.find("FLOCK") == std::string::npos) continue;
    std::istringstream fields(line);
    std::string field;
    while (fields >> field) {
      // The file stands as major:minor:inode, so the field 08:01:1234 matches inode 1234; the
      // device numbers are not compared.
      size_t colon = field.rfind(':');
      if (colon != std::string::npos && field.substr(colon + 1) == inode) return true;
    }
  }
  return false;
}

void WaitUntilSomeoneWaitsOrDone(const std::string& path, const std::atomic<bool>& done) {
  // The inode is looked up once, before the wait, so the file must exist by now and must not be
  // replaced meanwhile. The loop tests done before each read of /proc/locks.
  std::string inode = InodeOf(path);
  while (!done && !SomeoneWaitsFor(inode)) std::this_thread::yield();
}
