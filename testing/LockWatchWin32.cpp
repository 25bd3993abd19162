// Watching file locks from tests on Windows, which lists no one who waits for a lock: a while
// is given for the other side to block.
#include <chrono>
#include <thread>

#include "testing/LockWatch.h"

void WaitUntilSomeoneWaitsOrDone(const std::string&, const std::atomic<bool>& done) {
  constexpr auto kWhileToBlock = std::chrono::milliseconds(300);
  auto until = std::chrono::steady_clock::now() + kWhileToBlock;
  while (!done && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}
