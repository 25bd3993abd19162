// Random bytes through the CNG system random source.
#include <windows.h>
#include <bcrypt.h>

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

}  // namespace RandomSource
