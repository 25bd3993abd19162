// Random bytes through the CNG system random source; the browser through the shell.
#include <windows.h>
#include <bcrypt.h>
#include <shellapi.h>

#include "platform/RandomSource.h"

namespace RandomSource {

std::optional<std::string> Bytes(size_t count) {
  std::string bytes(count, '\0');
  if (count == 0) return bytes;
  NTSTATUS status = ::BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(bytes.data()),
                                      static_cast<ULONG>(count), BCRYPT_USE_SYSTEM_PREFERRED_RNG);
  if (status < 0) return std::nullopt;
  return bytes;
}

bool OpenInBrowser(const std::string& url) {
  HINSTANCE result = ::ShellExecuteA(nullptr, "open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  return reinterpret_cast<INT_PTR>(result) > 32;
}

}  // namespace RandomSource
