// The user's web browser through the shell's handler of the address.
#include <windows.h>
#include <shellapi.h>

#include "platform/WebBrowser.h"

namespace WebBrowser {

bool Open(const std::string& url) {
  HINSTANCE result = ::ShellExecuteA(nullptr, "open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  return reinterpret_cast<INT_PTR>(result) > 32;
}

}  // namespace WebBrowser
