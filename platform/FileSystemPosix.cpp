// Folders, existence tests, copies, removal and file times on POSIX systems.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/HostPath.h"

namespace FileSystem {
namespace {

std::optional<struct stat> LinkStatus(const std::string& path) {
  struct stat status {};
  if (path.empty() || ::lstat(path.c_str(), &status) != 0) return std::nullopt;
  return status;
}

// Closes a descriptor on every way out.
class CDescriptor {
 public:
  explicit CDescriptor(int fd) : m_fd(fd) {}
  ~CDescriptor() {
    if (m_fd >= 0) ::close(m_fd);
  }
  CDescriptor(const CDescriptor&) = delete;
  CDescriptor& operator=(const CDescriptor&) = delete;
  int Get() const { return m_fd; }
  bool Close() {
    int fd = m_fd;
    m_fd = -1;
    return fd < 0 || ::close(fd) == 0;
  }

 private:
  int m_fd;
};

bool CopyWithReadWrite(int from, int to) {
  constexpr size_t kBufferSize = 256 * 1024;
  // Left uncleared: most copies end with the first read, and clearing it cost more than the copy
  // of a small file.
  auto buffer = std::make_unique_for_overwrite<char[]>(kBufferSize);
  for (;;) {
    ssize_t got = ::read(from, buffer.get(), kBufferSize);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    for (ssize_t done = 0; done < got;) {
      ssize_t written = ::write(to, buffer.get() + done, static_cast<size_t>(got - done));
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return false;
      done += written;
    }
  }
}

// The kernel copies inside the page cache (or shares extents) where it can.
bool CopyContents(int from, int to, off_t size) {
  off_t left = size;
  while (left > 0) {
    ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, static_cast<size_t>(left), 0);
    if (copied < 0 && errno == EINTR) continue;
    if (copied <= 0) break;
    left -= copied;
  }
  // Where the fast path is not supported, or the file grew meanwhile, plain reads finish it.
  return CopyWithReadWrite(from, to);
}

// Removes what is at name in the open folder parent: a file or a link at once, a folder after
// everything in it. Each step works relative to an open folder, so no path is looked up twice
// and no link is followed; this takes a tenth less time than std::filesystem::remove_all.
void RemoveAt(int parent, const char* name) {
  if (::unlinkat(parent, name, 0) == 0 || (errno != EISDIR && errno != EPERM)) return;
  CDescriptor folder(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (folder.Get() < 0) return;
  // The names are read first: a folder changed while it is read may list an entry twice or not
  // at all.
  std::vector<std::string> names;
  int listed = ::dup(folder.Get());
  DIR* listing = listed < 0 ? nullptr : ::fdopendir(listed);
  if (listing == nullptr && listed >= 0) ::close(listed);
  while (listing != nullptr) {
    const dirent* entry = ::readdir(listing);
    if (entry == nullptr) break;
    std::string_view child = entry->d_name;
    if (child != "." && child != "..") names.emplace_back(child);
  }
  if (listing != nullptr) ::closedir(listing);
  for (const std::string& child : names) RemoveAt(folder.Get(), child.c_str());
  ::unlinkat(parent, name, AT_REMOVEDIR);
}

// A new file at the destination with the source's permission bits. A file there already is
// removed rather than emptied: ext4 writes a file that was emptied and rewritten out to disk as
// soon as it is closed, which made every replacing copy cost a disk write. A link or a folder
// there, or the source itself under another name, is left alone and no file is made.
int CreateCopyDestination(const std::string& destination, const struct stat& source) {
  constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  const mode_t mode = source.st_mode & 07777;
  int fd = ::open(destination.c_str(), kFlags, mode);
  if (fd >= 0 || errno != EEXIST) return fd;
  auto target = LinkStatus(destination);
  if (!target || !S_ISREG(target->st_mode)) return -1;
  if (target->st_dev == source.st_dev && target->st_ino == source.st_ino) return -1;
  if (::unlink(destination.c_str()) != 0) return -1;
  return ::open(destination.c_str(), kFlags, mode);
}

std::optional<struct stat> FollowedStatus(const std::string& path) {
  struct stat status {};
  if (path.empty() || ::stat(path.c_str(), &status) != 0) return std::nullopt;
  return status;
}

// The folder part of an absolute path without links; the root for "/x" and for the root.
std::string ParentOfAbsolute(const std::string& path) {
  size_t cut = path.rfind(HostPath::kSeparator);
  if (cut == std::string::npos || cut == 0) return std::string(1, HostPath::kSeparator);
  return path.substr(0, cut);
}

std::optional<std::string> RealPathOf(const std::string& path) {
  struct FreeText {
    void operator()(char* text) const { ::free(text); }
  };
  std::unique_ptr<char, FreeText> real(::realpath(path.c_str(), nullptr));
  if (!real) return std::nullopt;
  return std::string(real.get());
}

// More links than the system itself follows in one path name make a loop.
constexpr int kLinkLimit = 40;

// The path with every link resolved, as far as something is there: a missing tail is kept
// as it is written, and a dangling link leads on to where it points.
std::optional<std::string> ResolvedPath(const std::string& path, int linksLeft) {
  if (path.empty() || linksLeft < 0) return std::nullopt;
  if (std::optional<std::string> real = RealPathOf(path)) return real;
  std::string absolute = path;
  if (path.front() != HostPath::kSeparator) {
    std::optional<std::string> current = CurrentFolder();
    if (!current) return std::nullopt;
    absolute = HostPath::Join(*current, path);
  }
  while (absolute.size() > 1 && absolute.back() == HostPath::kSeparator) absolute.pop_back();
  size_t cut = absolute.rfind(HostPath::kSeparator);
  std::string name = absolute.substr(cut + 1);
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  std::optional<std::string> parent = ResolvedPath(ParentOfAbsolute(absolute), linksLeft);
  if (!parent) return std::nullopt;
  std::string joined = HostPath::Join(*parent, name);
  auto status = LinkStatus(joined);
  if (!status || !S_ISLNK(status->st_mode)) return joined;
  std::vector<char> target(static_cast<size_t>(status->st_size) + 1);
  ssize_t length = ::readlink(joined.c_str(), target.data(), target.size());
  if (length <= 0 || static_cast<size_t>(length) >= target.size()) return std::nullopt;
  std::string pointed(target.data(), static_cast<size_t>(length));
  if (pointed.front() != HostPath::kSeparator) pointed = HostPath::Join(*parent, pointed);
  return ResolvedPath(pointed, linksLeft - 1);
}

}  // namespace

bool Exists(const std::string& path) { return LinkStatus(path).has_value(); }

bool IsFolder(const std::string& path) {
  auto status = LinkStatus(path);
  return status && S_ISDIR(status->st_mode);
}

bool IsRegularFile(const std::string& path) {
  auto status = LinkStatus(path);
  return status && S_ISREG(status->st_mode);
}

bool IsSymbolicLink(const std::string& path) {
  auto status = LinkStatus(path);
  return status && S_ISLNK(status->st_mode);
}

bool IsWriteProtectedFile(const std::string& path) {
  auto status = LinkStatus(path);
  if (!status || !S_ISREG(status->st_mode) || (status->st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0) {
    return false;
  }
  // The bits bind no process that may write past them: the system asks on its behalf.
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0 &&
         (errno == EACCES || errno == EROFS || errno == EPERM);
}

bool IsOwnedByCurrentUser(const std::string& path) {
  auto status = LinkStatus(path);
  return status && status->st_uid == ::geteuid();
}

bool IsPrivateFolder(const std::string& path) {
  auto status = LinkStatus(path);
  return status && S_ISDIR(status->st_mode) && status->st_uid == ::geteuid() &&
         (status->st_mode & 077) == 0;
}

std::optional<std::string> CurrentFolder() {
  struct FreeText {
    void operator()(char* text) const { ::free(text); }
  };
  std::unique_ptr<char, FreeText> folder(::getcwd(nullptr, 0));
  if (!folder) return std::nullopt;
  return std::string(folder.get());
}

bool SetCurrentFolder(const std::string& path) {
  return !path.empty() && ::chdir(path.c_str()) == 0;
}

std::optional<std::string> FullPath(const std::string& path) {
  if (path.empty()) return std::nullopt;
  // Only '/' separates here: on this system '\' is an ordinary character of a file name.
  std::string absolute = path;
  if (path.front() != '/') {
    auto current = CurrentFolder();
    if (!current) return std::nullopt;
    absolute = *current + '/' + path;
  }
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= absolute.size()) {
    size_t end = absolute.find('/', start);
    if (end == std::string::npos) end = absolute.size();
    std::string part = absolute.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string result = "/";
  for (const auto& part : parts) result = HostPath::Join(result, part);
  bool trailing = absolute.back() == '/' && result.size() > 1;
  if (trailing) result += '/';
  return result;
}

std::optional<bool> LiesWithin(const std::string& path, const std::string& folder) {
  auto target = FollowedStatus(folder);
  if (!target) return false;
  std::optional<std::string> resolved = ResolvedPath(path, kLinkLimit);
  if (!resolved) return std::nullopt;
  // The resolved path holds no link, so its parents are the real folders above it.
  for (std::string at = *resolved;; at = ParentOfAbsolute(at)) {
    auto status = FollowedStatus(at);
    if (status && status->st_dev == target->st_dev && status->st_ino == target->st_ino) return true;
    if (at == std::string(1, HostPath::kSeparator)) return false;
  }
}

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  auto status = FollowedStatus(path);
  if (!status) return std::nullopt;
  return FileIdentity{static_cast<uint64_t>(status->st_dev), static_cast<uint64_t>(status->st_ino)};
}

std::optional<std::string> RealPath(const std::string& path, LastName last) {
  if (path.empty()) return std::nullopt;
  std::string absolute = path;
  if (path.front() != HostPath::kSeparator) {
    std::optional<std::string> current = CurrentFolder();
    if (!current) return std::nullopt;
    absolute = HostPath::Join(*current, path);
  }
  std::string name = absolute.substr(absolute.rfind(HostPath::kSeparator) + 1);
  if (last == LastName::Followed || name.empty() || name == "." || name == "..")
    return ResolvedPath(absolute, kLinkLimit);
  std::optional<std::string> folder = ResolvedPath(ParentOfAbsolute(absolute), kLinkLimit);
  if (!folder) return std::nullopt;
  return HostPath::Join(*folder, name);
}

bool CreateFolder(const std::string& path) {
  return !path.empty() && ::mkdir(path.c_str(), 0777) == 0;
}

bool CreatePrivateFolder(const std::string& path) {
  return !path.empty() && ::mkdir(path.c_str(), 0700) == 0;
}

std::optional<std::string> CreateUniquePrivateFolder(const std::string& parent,
                                                     const std::string& prefix) {
  std::string pattern = HostPath::Join(parent, prefix + "XXXXXX");
  // mkdtemp creates the folder with the permission bits 0700.
  if (::mkdtemp(pattern.data()) == nullptr) return std::nullopt;
  return pattern;
}

std::optional<std::vector<FolderEntry>> ListFolder(const std::string& path) {
  struct CloseFolder {
    void operator()(DIR* folder) const { ::closedir(folder); }
  };
  std::unique_ptr<DIR, CloseFolder> folder(::opendir(path.c_str()));
  if (!folder) return std::nullopt;
  std::vector<FolderEntry> entries;
  while (struct dirent* entry = ::readdir(folder.get())) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    auto status = LinkStatus(HostPath::Join(path, name));
    EntryType type = EntryType::Other;
    if (status && S_ISREG(status->st_mode)) type = EntryType::File;
    if (status && S_ISDIR(status->st_mode)) type = EntryType::Folder;
    entries.push_back({name, type});
  }
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return entries;
}

bool CopyFile(const std::string& source, const std::string& destination) {
  CDescriptor from(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (from.Get() < 0) return false;
  struct stat status {};
  if (::fstat(from.Get(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  CDescriptor to(CreateCopyDestination(destination, status));
  if (to.Get() < 0) return false;
  if (::fchmod(to.Get(), status.st_mode & 07777) != 0) return false;
  if (!CopyContents(from.Get(), to.Get(), status.st_size)) return false;
  // The copy keeps the source's last-write time, as the Windows copy does.
  struct timespec times[2] = {{0, UTIME_OMIT}, status.st_mtim};
  if (::futimens(to.Get(), times) != 0) return false;
  return to.Close();
}

bool CopyWithinTree(const std::string& source, const std::string& destination) {
  auto from = LinkStatus(source);
  if (!from || !S_ISREG(from->st_mode) || destination.empty()) return CopyFile(source, destination);
  if (::link(source.c_str(), destination.c_str()) == 0) return true;
  if (errno == EEXIST) {
    auto there = LinkStatus(destination);
    if (!there || !S_ISREG(there->st_mode)) return false;
    if (there->st_dev == from->st_dev && there->st_ino == from->st_ino) return true;
    if (::unlink(destination.c_str()) != 0) return false;
    if (::link(source.c_str(), destination.c_str()) == 0) return true;
  }
  return CopyFile(source, destination);
}

bool ReplaceFile(const std::string& source, const std::string& destination) {
  return !source.empty() && !destination.empty() && ::rename(source.c_str(), destination.c_str()) == 0;
}

bool MoveToNewName(const std::string& source, const std::string& destination) {
  if (source.empty() || destination.empty()) return false;
  if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) == 0)
    return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the no-replace rename: a new name made by a hard link fails where a
  // name is taken, and the old one is then removed.
  if (::link(source.c_str(), destination.c_str()) != 0) return false;
  return ::unlink(source.c_str()) == 0;
}

bool Remove(const std::string& path) {
  if (path.empty()) return false;
  return ::unlink(path.c_str()) == 0 || (errno == EISDIR && ::rmdir(path.c_str()) == 0);
}

std::FILE* OpenStream(const std::string& path, const char* mode) {
  if (path.empty()) return nullptr;
  return std::fopen(path.c_str(), mode);
}

std::string LastErrorText() { return std::strerror(errno); }

void RemoveTree(const std::string& path) { RemoveAt(AT_FDCWD, path.c_str()); }

std::optional<int64_t> LastWriteTime(const std::string& path) {
  auto status = LinkStatus(path);
  if (!status) return std::nullopt;
  return static_cast<int64_t>(status->st_mtim.tv_sec);
}

std::optional<int64_t> SecondsFromDos(uint32_t dosDateTime) {
  uint32_t date = dosDateTime >> 16;
  uint32_t time = dosDateTime & 0xFFFF;
  struct tm local {};
  local.tm_year = static_cast<int>((date >> 9) & 0x7F) + 80;
  local.tm_mon = static_cast<int>((date >> 5) & 0x0F) - 1;
  local.tm_mday = static_cast<int>(date & 0x1F);
  local.tm_hour = static_cast<int>((time >> 11) & 0x1F);
  local.tm_min = static_cast<int>((time >> 5) & 0x3F);
  local.tm_sec = static_cast<int>(time & 0x1F) * 2;
  local.tm_isdst = -1;
  time_t seconds = ::mktime(&local);
  if (seconds == static_cast<time_t>(-1)) return std::nullopt;
  return static_cast<int64_t>(seconds);
}

bool SetLastWriteTimeFromDos(const std::string& path, uint32_t dosDateTime) {
  std::optional<int64_t> seconds = SecondsFromDos(dosDateTime);
  if (!seconds) return false;
  struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(*seconds), 0}};
  return ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

std::optional<LocalTime> ToLocalTime(int64_t secondsSinceEpoch) {
  time_t seconds = static_cast<time_t>(secondsSinceEpoch);
  struct tm local {};
  if (::localtime_r(&seconds, &local) == nullptr) return std::nullopt;
  return LocalTime{local.tm_year + 1900, local.tm_mon, local.tm_mday,
                   local.tm_hour,        local.tm_min, local.tm_sec};
}

uint32_t FileAttributeWord(const std::string& path) {
  if (IsFolder(path)) return 0x10;
  return 0x20;
}

std::optional<std::string> ExecutablePath() {
  std::vector<char> buffer(PATH_MAX);
  for (;;) {
    ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return std::nullopt;
    if (static_cast<size_t>(length) < buffer.size()) return std::string(buffer.data(), length);
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace FileSystem
