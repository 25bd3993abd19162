// Folders, existence tests, copies, removal and file times on Windows, through the wide calls
// with "\\?\" paths. Nothing here follows a reparse point (a link or junction) it is given.
#include <windows.h>
#include <aclapi.h>
#include <bcrypt.h>
#include <sddl.h>
// windows.h names macros after the copy and replace calls below.
#undef CopyFile
#undef ReplaceFile

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/HostPath.h"
#include "platform/WidePath.h"

namespace FileSystem {
namespace {

using WidePath::ForCall;

constexpr DWORD kNoAttributes = INVALID_FILE_ATTRIBUTES;
constexpr int64_t kFileTimeOf1970 = 116444736000000000LL;  // 100 ns units since 1601
constexpr int64_t kFileTimeUnitsPerSecond = 10000000LL;

DWORD Attributes(const std::string& path) {
  if (path.empty()) return kNoAttributes;
  return ::GetFileAttributesW(ForCall(path).c_str());
}

bool IsReparsePoint(DWORD attributes) {
  return attributes != kNoAttributes && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Closes a handle on every way out.
class CHandle {
 public:
  explicit CHandle(HANDLE handle) : m_handle(handle) {}
  ~CHandle() {
    if (IsOpen()) ::CloseHandle(m_handle);
  }
  CHandle(const CHandle&) = delete;
  CHandle& operator=(const CHandle&) = delete;
  bool IsOpen() const { return m_handle != INVALID_HANDLE_VALUE && m_handle != nullptr; }
  HANDLE Get() const { return m_handle; }
  HANDLE Release() { return std::exchange(m_handle, INVALID_HANDLE_VALUE); }

 private:
  HANDLE m_handle;
};

// Opens the path itself (a reparse point included, never its target) to read its facts.
HANDLE OpenForFacts(const std::string& path, DWORD access) {
  return ::CreateFileW(ForCall(path).c_str(), access,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                       nullptr);
}

std::optional<BY_HANDLE_FILE_INFORMATION> Identity(const std::string& path) {
  CHandle file(OpenForFacts(path, 0));
  BY_HANDLE_FILE_INFORMATION facts{};
  if (!file.IsOpen() || !::GetFileInformationByHandle(file.Get(), &facts)) return std::nullopt;
  return facts;
}

bool SameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

int64_t SecondsOf(const FILETIME& time) {
  int64_t units = (static_cast<int64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  return (units - kFileTimeOf1970) / kFileTimeUnitsPerSecond;
}

FILETIME FileTimeOf(int64_t seconds) {
  int64_t units = seconds * kFileTimeUnitsPerSecond + kFileTimeOf1970;
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(units & 0xFFFFFFFF);
  time.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(units) >> 32);
  return time;
}

// The security identifier of the user running this process and of the default owner of what it
// creates (the Administrators group for an elevated process).
struct CUserSids {
  std::vector<BYTE> user;
  std::vector<BYTE> owner;
};

std::vector<BYTE> TokenFact(HANDLE token, TOKEN_INFORMATION_CLASS which) {
  DWORD size = 0;
  ::GetTokenInformation(token, which, nullptr, 0, &size);
  std::vector<BYTE> buffer(size);
  if (size == 0 || !::GetTokenInformation(token, which, buffer.data(), size, &size)) return {};
  return buffer;
}

CUserSids CurrentUserSids() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  CHandle owner(token);
  return {TokenFact(token, TokenUser), TokenFact(token, TokenOwner)};
}

PSID UserSid(const CUserSids& sids) {
  if (sids.user.empty()) return nullptr;
  return reinterpret_cast<const TOKEN_USER*>(sids.user.data())->User.Sid;
}

PSID OwnerSid(const CUserSids& sids) {
  if (sids.owner.empty()) return nullptr;
  return reinterpret_cast<const TOKEN_OWNER*>(sids.owner.data())->Owner;
}

struct LocalFreeDeleter {
  void operator()(void* memory) const { ::LocalFree(memory); }
};

// Folder entries in the system's order, "." and ".." left out; none when it cannot be read.
std::optional<std::vector<WIN32_FIND_DATAW>> FindEntries(const std::string& path) {
  std::wstring pattern = ForCall(path);
  if (pattern.empty()) return std::nullopt;
  if (pattern.back() != L'\\') pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return std::nullopt;
  std::vector<WIN32_FIND_DATAW> entries;
  do {
    std::wstring_view name = found.cFileName;
    if (name != L"." && name != L"..") entries.push_back(found);
  } while (::FindNextFileW(search, &found));
  bool complete = ::GetLastError() == ERROR_NO_MORE_FILES;
  ::FindClose(search);
  if (!complete) return std::nullopt;
  return entries;
}

void RemoveOne(const std::wstring& path, DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_READONLY)
    ::SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    ::RemoveDirectoryW(path.c_str());
  } else {
    ::DeleteFileW(path.c_str());
  }
}

void RemoveBelow(const std::string& path, DWORD attributes) {
  // A reparse point goes as it is: a folder link or junction is never entered.
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !IsReparsePoint(attributes)) {
    if (auto entries = FindEntries(path)) {
      for (const auto& entry : *entries)
        RemoveBelow(HostPath::Join(path, WidePath::Utf8(entry.cFileName)), entry.dwFileAttributes);
    }
  }
  RemoveOne(ForCall(path), attributes);
}

// True when every entry of the folder's access list that grants anything names the user, the
// default owner of what the user creates, the system or the administrators.
bool GrantsOnlyUs(PACL list, const CUserSids& sids) {
  if (list == nullptr) return false;  // no list at all grants everyone everything
  PSID user = UserSid(sids);
  PSID defaultOwner = OwnerSid(sids);
  BYTE systemSid[SECURITY_MAX_SID_SIZE];
  BYTE adminsSid[SECURITY_MAX_SID_SIZE];
  DWORD systemSize = sizeof systemSid;
  DWORD adminsSize = sizeof adminsSid;
  if (!::CreateWellKnownSid(WinLocalSystemSid, nullptr, systemSid, &systemSize) ||
      !::CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, adminsSid, &adminsSize))
    return false;
  for (DWORD i = 0; i < list->AceCount; ++i) {
    void* entry = nullptr;
    if (!::GetAce(list, i, &entry)) return false;
    auto header = static_cast<ACE_HEADER*>(entry);
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    PSID granted = &static_cast<ACCESS_ALLOWED_ACE*>(entry)->SidStart;
    bool ours = (user != nullptr && ::EqualSid(granted, user)) ||
                (defaultOwner != nullptr && ::EqualSid(granted, defaultOwner)) ||
                ::EqualSid(granted, systemSid) || ::EqualSid(granted, adminsSid);
    if (!ours) return false;
  }
  return true;
}

// The final path of what the path names, every link and junction on the way resolved; empty
// when nothing can be opened there.
std::wstring FinalPath(const std::wstring& path) {
  CHandle file(::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.IsOpen()) return {};
  std::wstring final(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = ::GetFinalPathNameByHandleW(file.Get(), final.data(),
                                               static_cast<DWORD>(final.size()), 0);
    if (length == 0) return {};
    if (length < final.size()) {
      final.resize(length);
      return final;
    }
    final.resize(length + 1);
  }
}

// The resolved form of a path that need not exist: the final path of its nearest existing
// folder with the missing rest appended.
std::wstring ResolvedPath(const std::string& path) {
  std::wstring full = ForCall(path);
  std::wstring rest;
  while (!full.empty()) {
    std::wstring final = FinalPath(full);
    if (!final.empty()) return final + rest;
    size_t cut = full.find_last_of(L'\\');
    if (cut == std::wstring::npos || cut < 7) return {};  // past "\\?\C:\"
    rest = full.substr(cut) + rest;
    full.resize(cut);
  }
  return {};
}

bool SameText(const std::wstring& a, const std::wstring& b) {
  return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

bool Exists(const std::string& path) { return Attributes(path) != kNoAttributes; }

bool IsFolder(const std::string& path) {
  DWORD attributes = Attributes(path);
  return attributes != kNoAttributes && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         !IsReparsePoint(attributes);
}

bool IsRegularFile(const std::string& path) {
  DWORD attributes = Attributes(path);
  return attributes != kNoAttributes && !(attributes & FILE_ATTRIBUTE_DIRECTORY) &&
         !IsReparsePoint(attributes);
}

bool IsSymbolicLink(const std::string& path) { return IsReparsePoint(Attributes(path)); }

bool IsWriteProtectedFile(const std::string& path) {
  DWORD attributes = Attributes(path);
  if (!IsRegularFile(path) || (attributes & FILE_ATTRIBUTE_READONLY) == 0) return false;
  // The attribute binds no process that may write past it (wine run by root is one): the
  // system is asked whether this process may open it for writing.
  HANDLE handle = ::CreateFileW(ForCall(path).c_str(), FILE_WRITE_DATA,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle != INVALID_HANDLE_VALUE) {
    ::CloseHandle(handle);
    return false;
  }
  return ::GetLastError() == ERROR_ACCESS_DENIED;
}

bool IsOwnedByCurrentUser(const std::string& path) {
  if (!IsFolder(path)) return false;
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  DWORD result = ::GetNamedSecurityInfoW(ForCall(path).c_str(), SE_FILE_OBJECT,
                                         OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                                         nullptr, &descriptor);
  if (result != ERROR_SUCCESS) return false;
  std::unique_ptr<void, LocalFreeDeleter> release(descriptor);
  CUserSids sids = CurrentUserSids();
  PSID user = UserSid(sids);
  PSID defaultOwner = OwnerSid(sids);
  return owner != nullptr && ((user != nullptr && ::EqualSid(owner, user)) ||
                              (defaultOwner != nullptr && ::EqualSid(owner, defaultOwner)));
}

bool IsPrivateFolder(const std::string& path) {
  if (!IsOwnedByCurrentUser(path)) return false;
  PACL list = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  DWORD result = ::GetNamedSecurityInfoW(ForCall(path).c_str(), SE_FILE_OBJECT,
                                         DACL_SECURITY_INFORMATION, nullptr, nullptr, &list,
                                         nullptr, &descriptor);
  if (result != ERROR_SUCCESS) return false;
  std::unique_ptr<void, LocalFreeDeleter> release(descriptor);
  return GrantsOnlyUs(list, CurrentUserSids());
}

std::optional<std::string> CurrentFolder() {
  DWORD size = ::GetCurrentDirectoryW(0, nullptr);
  if (size == 0) return std::nullopt;
  std::wstring folder(size, L'\0');
  DWORD length = ::GetCurrentDirectoryW(size, folder.data());
  if (length == 0 || length >= size) return std::nullopt;
  folder.resize(length);
  return WidePath::Utf8(folder);
}

bool SetCurrentFolder(const std::string& path) {
  return !path.empty() && ::SetCurrentDirectoryW(WidePath::Wide(path).c_str());
}

std::optional<std::string> FullPath(const std::string& path) {
  std::string absolute = WidePath::Absolute(path);
  if (absolute.empty()) return std::nullopt;
  return absolute;
}

std::optional<bool> LiesWithin(const std::string& path, const std::string& folder) {
  if (!IsFolder(folder) && !IsSymbolicLink(folder)) return false;
  std::wstring inner = FinalPath(ForCall(folder));
  if (inner.empty()) return false;
  std::wstring outer = ResolvedPath(path);
  if (outer.empty()) return std::nullopt;
  if (outer.size() == inner.size()) return SameText(outer, inner);
  return outer.size() > inner.size() && outer[inner.size()] == L'\\' &&
         SameText(outer.substr(0, inner.size()), inner);
}

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  // Opened through its links and junctions, to the file they lead to.
  CHandle file(::CreateFileW(ForCall(path).c_str(), 0,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION facts{};
  if (!file.IsOpen() || !::GetFileInformationByHandle(file.Get(), &facts)) return std::nullopt;
  return FileIdentity{facts.dwVolumeSerialNumber,
                      (static_cast<uint64_t>(facts.nFileIndexHigh) << 32) | facts.nFileIndexLow};
}

std::optional<std::string> RealPath(const std::string& path, LastName last) {
  // Windows itself takes "." and ".." by the text of the path, before any link is followed, as
  // Absolute does.
  std::string absolute = WidePath::Absolute(path);
  if (path.empty() || absolute.empty()) return std::nullopt;
  size_t cut = absolute.find_last_of('\\');
  bool named = cut != std::string::npos && cut >= 2 && cut + 1 < absolute.size();
  if (last == LastName::Kept && named && !HostPath::IsSeparator(path.back())) {
    // The folder of "C:\x" is "C:\", not the drive's current folder "C:".
    std::optional<std::string> folder =
        RealPath(absolute.substr(0, cut == 2 ? 3 : cut), LastName::Followed);
    if (!folder) return std::nullopt;
    return HostPath::Join(*folder, absolute.substr(cut + 1));
  }
  std::string resolved = WidePath::Utf8(ResolvedPath(absolute));
  if (resolved.empty()) return std::nullopt;
  // The final path comes as "\\?\C:\..." or "\\?\UNC\server\share\...".
  if (resolved.starts_with("\\\\?\\UNC\\")) return "\\\\" + resolved.substr(8);
  if (resolved.starts_with("\\\\?\\")) return resolved.substr(4);
  return resolved;
}

bool CreateFolder(const std::string& path) {
  return !path.empty() && ::CreateDirectoryW(ForCall(path).c_str(), nullptr);
}

bool CreatePrivateFolder(const std::string& path) {
  if (path.empty()) return false;
  // Full access for the current user and the system, inherited by everything below; no entry
  // inherited from the parent.
  CUserSids sids = CurrentUserSids();
  PSID user = UserSid(sids);
  LPWSTR userText = nullptr;
  if (user == nullptr || !::ConvertSidToStringSidW(user, &userText)) return false;
  std::unique_ptr<void, LocalFreeDeleter> releaseText(userText);
  std::wstring rules = L"D:P(A;OICI;FA;;;" + std::wstring(userText) + L")(A;OICI;FA;;;SY)";
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(rules.c_str(), SDDL_REVISION_1,
                                                             &descriptor, nullptr))
    return false;
  std::unique_ptr<void, LocalFreeDeleter> releaseDescriptor(descriptor);
  SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE};
  return ::CreateDirectoryW(ForCall(path).c_str(), &security);
}

std::optional<std::string> CreateUniquePrivateFolder(const std::string& parent,
                                                     const std::string& prefix) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[8];
    if (::BCryptGenRandom(nullptr, random, sizeof random, BCRYPT_USE_SYSTEM_PREFERRED_RNG) < 0)
      return std::nullopt;
    std::string name = prefix;
    for (unsigned char byte : random) name += kLetters[byte % (sizeof kLetters - 1)];
    std::string path = HostPath::Join(parent, name);
    if (CreatePrivateFolder(path)) return path;
    if (::GetLastError() != ERROR_ALREADY_EXISTS) return std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::vector<FolderEntry>> ListFolder(const std::string& path) {
  auto found = FindEntries(path);
  if (!found) return std::nullopt;
  std::vector<FolderEntry> entries;
  entries.reserve(found->size());
  for (const auto& entry : *found) {
    DWORD attributes = entry.dwFileAttributes;
    EntryType type = EntryType::File;
    if (IsReparsePoint(attributes)) {
      type = EntryType::Other;
    } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
      type = EntryType::Folder;
    }
    entries.push_back({WidePath::Utf8(entry.cFileName), type});
  }
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  return entries;
}

bool CopyFile(const std::string& source, const std::string& destination) {
  CHandle from(::CreateFileW(ForCall(source).c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  BY_HANDLE_FILE_INFORMATION facts{};
  if (!from.IsOpen() || !::GetFileInformationByHandle(from.Get(), &facts) ||
      (facts.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
    return false;
  DWORD target = Attributes(destination);
  if (target != kNoAttributes) {
    if (IsReparsePoint(target) || (target & FILE_ATTRIBUTE_DIRECTORY)) return false;
    auto existing = Identity(destination);
    if (!existing || SameFile(facts, *existing)) return false;
    // The file there is removed rather than written over, so that its other names (hard links)
    // keep their content; a read-only one goes like any other.
    if (target & FILE_ATTRIBUTE_READONLY)
      ::SetFileAttributesW(ForCall(destination).c_str(), target & ~FILE_ATTRIBUTE_READONLY);
    if (!::DeleteFileW(ForCall(destination).c_str())) return false;
  }
  // A new file with the source's attributes (read-only set once the bytes are in).
  DWORD attributes = facts.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY;
  CHandle to(::CreateFileW(ForCall(destination).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes, nullptr));
  if (!to.IsOpen()) return false;
  constexpr DWORD kBufferSize = 256 * 1024;
  auto buffer = std::make_unique_for_overwrite<char[]>(kBufferSize);
  bool copied = true;
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(from.Get(), buffer.get(), kBufferSize, &got, nullptr)) {
      copied = false;
      break;
    }
    if (got == 0) break;
    for (DWORD done = 0; done < got;) {
      DWORD written = 0;
      if (!::WriteFile(to.Get(), buffer.get() + done, got - done, &written, nullptr) || written == 0) {
        copied = false;
        break;
      }
      done += written;
    }
    if (!copied) break;
  }
  // The copy keeps the source's creation and last-write times.
  copied = copied && ::SetFileTime(to.Get(), &facts.ftCreationTime, nullptr, &facts.ftLastWriteTime);
  if (!copied) {
    ::CloseHandle(to.Release());
    ::DeleteFileW(ForCall(destination).c_str());
    return false;
  }
  if (!::CloseHandle(to.Release())) return false;
  if (facts.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
    ::SetFileAttributesW(ForCall(destination).c_str(), facts.dwFileAttributes);
  return true;
}

bool CopyWithinTree(const std::string& source, const std::string& destination) {
  DWORD kind = Attributes(source);
  if (kind == kNoAttributes || IsReparsePoint(kind) || (kind & FILE_ATTRIBUTE_DIRECTORY) ||
      destination.empty())
    return CopyFile(source, destination);
  if (::CreateHardLinkW(ForCall(destination).c_str(), ForCall(source).c_str(), nullptr))
    return true;
  DWORD target = Attributes(destination);
  if (target != kNoAttributes) {
    if (IsReparsePoint(target) || (target & FILE_ATTRIBUTE_DIRECTORY)) return false;
    auto from = Identity(source);
    auto existing = Identity(destination);
    if (!from || !existing) return false;
    if (SameFile(*from, *existing)) return true;
    if (target & FILE_ATTRIBUTE_READONLY)
      ::SetFileAttributesW(ForCall(destination).c_str(), target & ~FILE_ATTRIBUTE_READONLY);
    if (!::DeleteFileW(ForCall(destination).c_str())) return false;
    if (::CreateHardLinkW(ForCall(destination).c_str(), ForCall(source).c_str(), nullptr))
      return true;
  }
  return CopyFile(source, destination);
}

bool ReplaceFile(const std::string& source, const std::string& destination) {
  if (source.empty() || destination.empty()) return false;
  return ::MoveFileExW(ForCall(source).c_str(), ForCall(destination).c_str(),
                       MOVEFILE_REPLACE_EXISTING) != 0;
}

bool MoveToNewName(const std::string& source, const std::string& destination) {
  if (source.empty() || destination.empty()) return false;
  return ::MoveFileExW(ForCall(source).c_str(), ForCall(destination).c_str(), 0) != 0;
}

bool Remove(const std::string& path) {
  DWORD attributes = Attributes(path);
  if (attributes == kNoAttributes) return false;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return ::RemoveDirectoryW(ForCall(path).c_str()) != 0;
  return ::DeleteFileW(ForCall(path).c_str()) != 0;
}

std::FILE* OpenStream(const std::string& path, const char* mode) {
  if (path.empty() || mode == nullptr) return nullptr;
  return ::_wfopen(ForCall(path).c_str(), WidePath::Wide(mode).c_str());
}

std::string LastErrorText() {
  DWORD code = ::GetLastError();
  wchar_t* text = nullptr;
  DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message;
  if (length > 0 && text != nullptr) {
    std::wstring_view view(text, length);
    while (!view.empty() && (view.back() == L'\n' || view.back() == L'\r' || view.back() == L' '))
      view.remove_suffix(1);
    message = WidePath::Utf8(view);
  }
  if (text != nullptr) ::LocalFree(text);
  if (message.empty()) message = "error " + std::to_string(code);
  return message;
}

void RemoveTree(const std::string& path) {
  DWORD attributes = Attributes(path);
  if (attributes == kNoAttributes) return;
  RemoveBelow(path, attributes);
}

std::optional<int64_t> LastWriteTime(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA facts{};
  if (path.empty() ||
      !::GetFileAttributesExW(ForCall(path).c_str(), GetFileExInfoStandard, &facts))
    return std::nullopt;
  return SecondsOf(facts.ftLastWriteTime);
}

std::optional<int64_t> SecondsFromDos(uint32_t dosDateTime) {
  uint32_t date = dosDateTime >> 16;
  uint32_t time = dosDateTime & 0xFFFF;
  SYSTEMTIME local{};
  local.wYear = static_cast<WORD>(((date >> 9) & 0x7F) + 1980);
  local.wMonth = static_cast<WORD>((date >> 5) & 0x0F);
  local.wDay = static_cast<WORD>(date & 0x1F);
  local.wHour = static_cast<WORD>((time >> 11) & 0x1F);
  local.wMinute = static_cast<WORD>((time >> 5) & 0x3F);
  local.wSecond = static_cast<WORD>((time & 0x1F) * 2);
  SYSTEMTIME universal{};
  FILETIME stamp{};
  if (!::TzSpecificLocalTimeToSystemTime(nullptr, &local, &universal) ||
      !::SystemTimeToFileTime(&universal, &stamp))
    return std::nullopt;
  return SecondsOf(stamp);
}

bool SetLastWriteTimeFromDos(const std::string& path, uint32_t dosDateTime) {
  std::optional<int64_t> seconds = SecondsFromDos(dosDateTime);
  if (!seconds) return false;
  FILETIME stamp = FileTimeOf(*seconds);
  CHandle file(OpenForFacts(path, FILE_WRITE_ATTRIBUTES));
  return file.IsOpen() && ::SetFileTime(file.Get(), &stamp, nullptr, &stamp);
}

std::optional<LocalTime> ToLocalTime(int64_t secondsSinceEpoch) {
  FILETIME stamp = FileTimeOf(secondsSinceEpoch);
  SYSTEMTIME universal{};
  SYSTEMTIME local{};
  if (!::FileTimeToSystemTime(&stamp, &universal) ||
      !::SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local))
    return std::nullopt;
  return LocalTime{local.wYear, local.wMonth - 1, local.wDay,
                   local.wHour, local.wMinute,    local.wSecond};
}

uint32_t FileAttributeWord(const std::string& path) {
  DWORD attributes = Attributes(path);
  if (attributes == kNoAttributes) return FILE_ATTRIBUTE_ARCHIVE;
  return attributes;
}

std::optional<std::string> ExecutablePath() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return std::nullopt;
    if (length < buffer.size()) {
      buffer.resize(length);
      return WidePath::Utf8(buffer);
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace FileSystem
