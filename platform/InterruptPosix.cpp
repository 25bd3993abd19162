// Catching SIGINT, SIGTERM and SIGHUP with a handler that only sets a flag; SIGPIPE with one that
// does nothing.
#include <signal.h>

#include <array>

#include "platform/Interrupt.h"

namespace {

constexpr std::array<int, 3> kSignals = {SIGINT, SIGTERM, SIGHUP};
volatile sig_atomic_t g_requested = 0;
std::array<struct sigaction, kSignals.size()> g_previous{};

void Remember(int) { g_requested = 1; }
void Nothing(int) {}

}  // namespace

CInterruptCatch::CInterruptCatch() {
  g_requested = 0;
  struct sigaction action {};
  action.sa_handler = Remember;
  sigemptyset(&action.sa_mask);
  // Calls that an interrupt breaks into are started again; the flag is read between them.
  action.sa_flags = SA_RESTART;
  for (size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i], &action, &g_previous[i]);
}

CInterruptCatch::~CInterruptCatch() {
  for (size_t i = 0; i < kSignals.size(); ++i) ::sigaction(kSignals[i], &g_previous[i], nullptr);
}

bool CInterruptCatch::Requested() const { return g_requested != 0; }

void IgnoreClosedPipes() {
  // Caught rather than ignored: an ignored signal stays ignored in the programs started later,
  // a caught one gets its default action back at their start.
  struct sigaction action {};
  action.sa_handler = Nothing;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGPIPE, &action, nullptr);
}
