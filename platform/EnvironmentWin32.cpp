// Environment variables (read wide, given as UTF-8) and temporary folders on Windows.
#include <windows.h>
#include <sddl.h>

#include <vector>

#include "platform/Environment.h"
#include "platform/WidePath.h"

namespace Environment {

std::optional<std::string> Get(std::string_view name) {
  std::wstring wideName = WidePath::Wide(name);
  DWORD size = ::GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
  if (size <= 1) return std::nullopt;
  std::wstring value(size, L'\0');
  DWORD length = ::GetEnvironmentVariableW(wideName.c_str(), value.data(), size);
  if (length == 0 || length >= size) return std::nullopt;
  value.resize(length);
  return WidePath::Utf8(value);
}

bool Set(std::string_view name, std::string_view value) {
  return ::SetEnvironmentVariableW(WidePath::Wide(name).c_str(), WidePath::Wide(value).c_str()) != 0;
}

bool Unset(std::string_view name) {
  return ::SetEnvironmentVariableW(WidePath::Wide(name).c_str(), nullptr) != 0;
}

std::string UserId() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  DWORD size = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<BYTE> buffer(size);
  std::string id;
  LPWSTR text = nullptr;
  if (size > 0 && ::GetTokenInformation(token, TokenUser, buffer.data(), size, &size) &&
      ::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
    id = WidePath::Utf8(text);
    ::LocalFree(text);
  }
  ::CloseHandle(token);
  return id;
}

std::vector<std::string> TempFolderVariables() { return {"TEMP", "TMP"}; }

std::string FallbackTempFolder() { return "C:\\ZelTmp"; }

}  // namespace Environment
