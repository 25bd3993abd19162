// Opening an address in the user's web browser.
#pragma once

#include <string>

namespace WebBrowser {

// Opens the address in the user's web browser without waiting for the browser; false when no
// browser could be started, or when what opens it said within a moment that it failed. On
// POSIX systems that is xdg-open, given two seconds; one still running then is ended when
// this process ends (the browser it started is not), and its waiting thread is joined then.
bool Open(const std::string& url);

}  // namespace WebBrowser
