// Random bytes through getrandom(2).
#include <sys/random.h>

#include <cerrno>

#include "platform/RandomSource.h"

namespace RandomSource {

std::optional<std::string> Bytes(size_t count) {
  std::string bytes(count, '\0');
  size_t filled = 0;
  // getrandom may deliver fewer bytes than asked, so each pass requests the remainder; a count of
  // 0 skips the loop and gives an empty string.
  while (filled < count) {
    ssize_t got = ::getrandom(bytes.data() + filled, count - filled, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return std::nullopt;
    filled += static_cast<size_t>(got);
  }
  return bytes;
}

}  // namespace RandomSource
