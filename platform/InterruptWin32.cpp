// Catching Ctrl+C, Ctrl+Break and the closing of the console on Windows; closed pipes need
// nothing there.
#include <windows.h>

#include <atomic>

#include "platform/Interrupt.h"

namespace {

std::atomic<bool> g_requested{false};
// Set once the catch is gone, so that a console that is being closed waits no longer.
std::atomic<bool> g_released{false};

// How long the handler of a closing console holds the process for the work to end cleanly;
// Windows itself ends the process some seconds after the close whatever the handler does.
constexpr DWORD kCloseGraceMilliseconds = 4500;

BOOL WINAPI Remember(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      g_requested = true;
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: {
      // The process ends as soon as this handler returns: it returns when the work has ended
      // (the catch was released) or when the grace is over.
      g_requested = true;
      for (DWORD waited = 0; !g_released && waited < kCloseGraceMilliseconds; waited += 50)
        ::Sleep(50);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

CInterruptCatch::CInterruptCatch() {
  g_requested = false;
  g_released = false;
  ::SetConsoleCtrlHandler(Remember, TRUE);
}

CInterruptCatch::~CInterruptCatch() {
  ::SetConsoleCtrlHandler(Remember, FALSE);
  g_released = true;
}

bool CInterruptCatch::Requested() const { return g_requested; }

// A write to a pipe whose reader has gone already fails there (ERROR_NO_DATA) and nothing ends
// the process.
void IgnoreClosedPipes() {}
