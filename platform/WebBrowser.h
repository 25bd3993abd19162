// Opening an address in the user's web browser.
#pragma once

#include <string>

namespace WebBrowser {

// Opens the address in the user's web browser without waiting for it; false when no browser
// could be started.
bool Open(const std::string& url);

}  // namespace WebBrowser
