// Random bytes through getrandom(2); the browser through xdg-open.
#include <sys/random.h>

#include <cerrno>
#include <thread>

#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "platform/RandomSource.h"

namespace RandomSource {

std::optional<std::string> Bytes(size_t count) {
  std::string bytes(count, '\0');
  size_t filled = 0;
  while (filled < count) {
    ssize_t got = ::getrandom(bytes.data() + filled, count - filled, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return std::nullopt;
    filled += static_cast<size_t>(got);
  }
  return bytes;
}

bool OpenInBrowser(const std::string& url) {
  const std::string opener = "/usr/bin/xdg-open";
  if (!FileSystem::IsRegularFile(opener)) return false;
  // xdg-open may wait for the browser it starts; the caller goes on at once.
  std::thread([opener, url] { Process::RunAndWait(opener, {url}, "/", nullptr); }).detach();
  return true;
}

}  // namespace RandomSource
