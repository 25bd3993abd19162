// A small tmpfs mounted with mount(2) and detached on every way out.
#include "TmpfsMount.h"

#include <sys/mount.h>

#include <cerrno>
#include <cstring>

namespace {

std::string Options(uint64_t bytes) { return "size=" + std::to_string(bytes) + ",mode=0755"; }

}  // namespace

CTmpfsMount::CTmpfsMount(const std::string& folder, uint64_t bytes) : m_folder(folder) {
  if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, Options(bytes).c_str()) ==
      0) {
    m_mounted = true;
    return;
  }
  m_refusal = std::strerror(errno);
}

CTmpfsMount::~CTmpfsMount() {
  // A lazy unmount also succeeds while a killed run's leftover process still has a file open.
  if (m_mounted) ::umount2(m_folder.c_str(), MNT_DETACH);
}

bool CTmpfsMount::Resize(uint64_t bytes) {
  if (!m_mounted) return false;
  return ::mount("tmpfs", m_folder.c_str(), "tmpfs", MS_REMOUNT | MS_NOSUID | MS_NODEV,
                 Options(bytes).c_str()) == 0;
}
