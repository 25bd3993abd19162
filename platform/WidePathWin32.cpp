// UTF-8 and UTF-16 conversion and absolute "\\?\" paths for the wide Win32 calls.
#include <windows.h>

#include <vector>

#include "platform/HostPath.h"
#include "platform/TextCodec.h"
#include "platform/WidePath.h"

namespace WidePath {
namespace {

bool IsLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }
bool IsSlash(wchar_t c) { return c == L'\\' || c == L'/'; }

std::wstring CurrentFolderWide() {
  DWORD size = ::GetCurrentDirectoryW(0, nullptr);
  if (size == 0) return {};
  std::wstring folder(size, L'\0');
  DWORD length = ::GetCurrentDirectoryW(size, folder.data());
  if (length == 0 || length >= size) return {};
  folder.resize(length);
  return folder;
}

// The current folder of the drive, as the system keeps it for the drive-relative form "C:x";
// only the drive is resolved, so no name of the path passes through the system's own
// resolution, which strips a trailing "." or " " from names.
std::wstring DriveFolder(wchar_t drive) {
  std::wstring driveOnly{drive, L':'};
  DWORD size = ::GetFullPathNameW(driveOnly.c_str(), 0, nullptr, nullptr);
  if (size == 0) return {};
  std::wstring full(size, L'\0');
  DWORD length = ::GetFullPathNameW(driveOnly.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return {};
  full.resize(length);
  return full;
}

// Splits an absolute path into its root ("C:\" or "\\server\share\") and the rest.
size_t RootLength(const std::wstring& path) {
  if (path.size() >= 3 && IsLetter(path[0]) && path[1] == L':' && IsSlash(path[2])) return 3;
  if (path.size() >= 2 && IsSlash(path[0]) && IsSlash(path[1])) {
    size_t slashes = 0;
    for (size_t i = 2; i < path.size(); ++i) {
      if (IsSlash(path[i]) && ++slashes == 2) return i + 1;
    }
    return path.size();
  }
  return 0;
}

// The names of the path from the position on, with "." and ".." resolved.
std::vector<std::wstring> NamesOf(const std::wstring& path, size_t from) {
  std::vector<std::wstring> names;
  size_t start = from;
  while (start <= path.size()) {
    size_t end = start;
    while (end < path.size() && !IsSlash(path[end])) ++end;
    std::wstring name = path.substr(start, end - start);
    if (name == L"..") {
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != L".") {
      names.push_back(name);
    }
    start = end + 1;
  }
  return names;
}

// The name as the system's own resolution leaves it.
std::wstring WithoutTrailingDotsAndSpaces(std::wstring name) {
  while (!name.empty() && (name.back() == L'.' || name.back() == L' ')) name.pop_back();
  return name;
}

// The system's absolute form of a rooted path ("\x"), which decides its drive or share (wine,
// for one, takes an existing "/x" for a path of its Unix side, on the drive it maps there), with
// the names that the system stripped of their trailing dots and spaces given back as written.
std::wstring RootedFullPath(const std::wstring& path) {
  DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return {};
  std::wstring full(size, L'\0');
  DWORD length = ::GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return {};
  full.resize(length);
  size_t root = RootLength(full);
  if (root == 0) return {};
  std::vector<std::wstring> written = NamesOf(path, 0);
  std::vector<std::wstring> resolved = NamesOf(full, root);
  for (size_t i = written.size(), j = resolved.size();
       i > 0 && j > 0 && WithoutTrailingDotsAndSpaces(written[i - 1]) == resolved[j - 1]; --i, --j)
    resolved[j - 1] = written[i - 1];
  std::wstring result = full.substr(0, root);
  for (size_t i = 0; i < resolved.size(); ++i) {
    if (i > 0) result += L'\\';
    result += resolved[i];
  }
  return result;
}

std::wstring AbsoluteWide(std::string_view path) {
  std::wstring wide = Wide(path);
  if (wide.rfind(L"\\\\?\\", 0) == 0) return wide;
  size_t root = RootLength(wide);
  if (root == 0) {
    bool rooted = !wide.empty() && IsSlash(wide[0]);
    bool driveRelative = wide.size() >= 2 && IsLetter(wide[0]) && wide[1] == L':';
    if (driveRelative) {
      std::wstring folder = DriveFolder(wide[0]);
      if (folder.empty()) return {};
      wide = folder + L'\\' + wide.substr(2);
    } else if (rooted) {
      wide = RootedFullPath(wide);
    } else {
      std::wstring current = CurrentFolderWide();
      if (current.empty()) return {};
      wide = current + L'\\' + wide;
    }
    root = RootLength(wide);
    if (root == 0) return {};
  }
  std::wstring result = wide.substr(0, root);
  for (wchar_t& c : result) {
    if (c == L'/') c = L'\\';
  }
  if (result.back() != L'\\') result += L'\\';
  std::vector<std::wstring> parts = NamesOf(wide, root);
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) result += L'\\';
    result += parts[i];
  }
  return result;
}

}  // namespace

std::wstring Wide(std::string_view utf8) {
  std::u16string units = TextCodec::ToUtf16(utf8);
  return std::wstring(units.begin(), units.end());
}

std::string Utf8(std::wstring_view wide) {
  if (wide.empty()) return {};
  int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr,
                                   0, nullptr, nullptr);
  std::string text(static_cast<size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), size,
                        nullptr, nullptr);
  return text;
}

std::wstring ForCall(std::string_view path) {
  if (path.empty()) return {};
  std::wstring absolute = AbsoluteWide(path);
  if (absolute.empty() || absolute.rfind(L"\\\\?\\", 0) == 0) return absolute;
  if (absolute.size() >= 2 && absolute[0] == L'\\' && absolute[1] == L'\\')
    return L"\\\\?\\UNC\\" + absolute.substr(2);
  return L"\\\\?\\" + absolute;
}

std::string Absolute(std::string_view path) {
  if (path.empty()) return {};
  return Utf8(AbsoluteWide(path));
}

}  // namespace WidePath
