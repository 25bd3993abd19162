// The user's web browser through xdg-open, which follows the desktop's choice (or $BROWSER).
#include <thread>

#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "platform/WebBrowser.h"

namespace WebBrowser {

bool Open(const std::string& url) {
  const std::string opener = "/usr/bin/xdg-open";
  if (!FileSystem::IsRegularFile(opener)) return false;
  // xdg-open may wait for the browser it starts; the caller goes on at once.
  std::thread([opener, url] { Process::RunAndWait(opener, {url}, "/", nullptr); }).detach();
  return true;
}

}  // namespace WebBrowser
