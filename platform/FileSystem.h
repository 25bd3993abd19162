// Folders, existence tests, copies, removal and file times. No call here follows a symbolic
// link at the path it is given unless it says so.
#pragma once

#include <compare>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace FileSystem {

// Something (a file, a folder, a link, anything) is at the path.
bool Exists(const std::string& path);
// A real folder is at the path (a link to a folder is not one).
bool IsFolder(const std::string& path);
// A regular file is at the path (a link to a file is not one).
bool IsRegularFile(const std::string& path);
// A symbolic link is at the path.
bool IsSymbolicLink(const std::string& path);
// A regular file that no one may write is at the path, this process included: on POSIX systems
// one without any write permission bit that this process may not write either (a process with
// the privilege to write whatever the bits say, such as root's, finds no file write-protected);
// on Windows one with the read-only attribute that this process may not write either. A link
// is not one.
bool IsWriteProtectedFile(const std::string& path);
// The path is a folder owned by the user running this process.
bool IsOwnedByCurrentUser(const std::string& path);
// A real folder of the user running this process, closed to everyone else.
bool IsPrivateFolder(const std::string& path);

std::optional<std::string> CurrentFolder();
bool SetCurrentFolder(const std::string& path);

// The absolute form of the path, resolved against the current folder and with "." and ".."
// components removed; the path need not exist. Only the platform separator separates: a '\'
// in a POSIX file name is part of the name.
std::optional<std::string> FullPath(const std::string& path);

// Whether the path is the folder or lies below it, decided on the real folders (device and
// inode), with every symbolic link on the way resolved, a dangling one at the end included;
// the path itself need not exist. False when nothing is at the folder; none when the path
// cannot be resolved.
std::optional<bool> LiesWithin(const std::string& path, const std::string& folder);

// Whether the two paths name one file, by whatever names and links lead to it: the system's
// own identity of the files is compared, every link followed. False when either names nothing.
bool IsSameFile(const std::string& a, const std::string& b);

// What tells a file from every other one on the system, whatever names and links lead to it:
// the device (volume) and the file's number on it.
struct FileIdentity {
  uint64_t volume;
  uint64_t file;
  auto operator<=>(const FileIdentity&) const = default;
};
// The identity of the file the path leads to, every link followed; none when nothing is there.
// Two paths name one file exactly when their identities are equal, as IsSameFile says.
std::optional<FileIdentity> IdentityOf(const std::string& path);

// How RealPath takes the last name of a path.
enum class LastName {
  Kept,      // as written, not followed: a link there stays the link (a file to write, or one
             // whose own name matters)
  Followed,  // resolved like the rest
};
// The absolute path that the system means by the path: every link on the way is followed and
// every "." and ".." taken as the system takes it (on POSIX systems a ".." after a link leads
// out of the folder the link points to, not back to the link's own folder). A last name of
// "." or "..", or one followed by a separator, is always followed. Names past the last one
// that exists are kept as written. None when the path is empty or cannot be resolved (a loop
// of links, a ".." below a folder that does not exist).
std::optional<std::string> RealPath(const std::string& path, LastName last);

// Creates one folder; its parent must exist. Private folders are readable by their owner only.
bool CreateFolder(const std::string& path);
bool CreatePrivateFolder(const std::string& path);
// Creates a new private folder with a name no other folder in the parent has, made of the
// prefix and random characters; returns its path.
std::optional<std::string> CreateUniquePrivateFolder(const std::string& parent,
                                                     const std::string& prefix);
// Makes sure a real folder is at the path, creating missing parent folders first. False when
// the path is empty or something other than a folder (a file, a symbolic link) is in the way.
// Only the platform's separators part the path.
bool CreateFolderPath(const std::string& path);

enum class EntryType { File, Folder, Other };
struct FolderEntry {
  std::string name;
  EntryType type;
};
// The entries of a folder, without "." and "..", sorted by name in byte order (so that what is
// made from a listing is the same on every system); none when the folder cannot be read.
std::optional<std::vector<FolderEntry>> ListFolder(const std::string& path);

// Copies a file, replacing the destination without asking and keeping the permission bits and
// the last-write time.
// A symbolic link at the destination is never followed: the copy fails instead. A copy onto
// the source itself (under any spelling of its path) fails and leaves the file untouched.
bool CopyFile(const std::string& source, const std::string& destination);

// Gives the destination the content, permission bits and last-write time of a regular file
// that nothing writes into afterwards, as CopyFile does, but where the system allows it as
// another name of the source's file (a hard link): no second file is made and no byte is
// copied. Elsewhere (another file system, one without links, a source that is not a regular
// file) it is a copy. A file at the destination is replaced; a link or a folder there is left
// alone and the call fails. A destination that names the source's file already is left as it
// is, and the call succeeds.
bool CopyWithinTree(const std::string& source, const std::string& destination);

// Moves a file to the destination in one step, replacing a file there.
bool ReplaceFile(const std::string& source, const std::string& destination);
// Moves a file to a destination where nothing is, in one step; fails and changes nothing when
// anything (a file, a folder, a link, a dangling one too) is there, even one that came a
// moment before.
bool MoveToNewName(const std::string& source, const std::string& destination);

// Removes one file, link or empty folder.
bool Remove(const std::string& path);

// The system's text for why the last call of this layer in this thread failed.
std::string LastErrorText();

// A C stream on the file, mode as for std::fopen ("rb", "r+b", "wb"); on Windows opened through
// the wide call, so that any name reaches the file system. Null when it cannot be opened.
std::FILE* OpenStream(const std::string& path, const char* mode);

// Removes the path and everything below it; links are removed, never followed.
void RemoveTree(const std::string& path);

// Seconds since 1970-01-01 UTC of the last write.
std::optional<int64_t> LastWriteTime(const std::string& path);
// The moment an MS-DOS local date-time (date in the high 16 bits) names, in seconds since
// 1970-01-01 UTC, read in this process's time zone; none when the system cannot place it.
std::optional<int64_t> SecondsFromDos(uint32_t dosDateTime);
// Sets the last-write time to the moment SecondsFromDos gives for the MS-DOS date-time.
bool SetLastWriteTimeFromDos(const std::string& path, uint32_t dosDateTime);

struct LocalTime {
  int year;   // full year
  int month;  // 0 to 11
  int day;    // 1 to 31
  int hour;
  int minute;
  int second;
};
std::optional<LocalTime> ToLocalTime(int64_t secondsSinceEpoch);

// The attribute word stored for a file in zip entries: 0x20 for a regular file, 0x10 for a folder.
uint32_t FileAttributeWord(const std::string& path);

// The full path of the running executable.
std::optional<std::string> ExecutablePath();

}  // namespace FileSystem
