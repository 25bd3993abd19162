// The user's web browser through xdg-open, which follows the desktop's choice (or $BROWSER).
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/ChildProcess.h"
#include "platform/WebBrowser.h"

namespace {

// One start of the opener, with the thread that waits for its end.
struct Opening {
  CChildProcess child;
  std::thread waiter;
  std::mutex lock;
  std::condition_variable ended;
  std::optional<std::optional<int>> exitCode;  // set once the wait has returned
};

// The openers that still ran after the short wait (xdg-open may wait for the browser it
// started). When the process ends they are killed and their waiting threads joined; the
// browser itself, which they started, is not theirs to end.
class COpenings {
 public:
  ~COpenings() {
    std::lock_guard<std::mutex> guard(m_lock);
    for (std::unique_ptr<Opening>& opening : m_running) {
      opening->child.Kill();
      if (opening->waiter.joinable()) opening->waiter.join();
    }
  }
  void Keep(std::unique_ptr<Opening> opening) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_running.push_back(std::move(opening));
  }

 private:
  std::mutex m_lock;
  std::vector<std::unique_ptr<Opening>> m_running;
};

COpenings& Openings() {
  static COpenings openings;
  return openings;
}

// How long the opener is given to say that it failed.
constexpr std::chrono::seconds kOpenerWait{2};

}  // namespace

namespace WebBrowser {

bool Open(const std::string& url) {
  COpenings& openings = Openings();  // made before the thread, so destroyed after it is joined
  auto opening = std::make_unique<Opening>();
  ChildRequest request;
  request.program = "/usr/bin/xdg-open";
  request.arguments = {url};
  request.workFolder = std::string(1, '/');
  if (!opening->child.Start(request)) return false;
  Opening* started = opening.get();
  started->waiter = std::thread([started] {
    std::optional<int> code = started->child.Wait();
    std::lock_guard<std::mutex> guard(started->lock);
    started->exitCode = code;
    started->ended.notify_all();
  });
  std::unique_lock<std::mutex> guard(started->lock);
  if (!started->ended.wait_for(guard, kOpenerWait,
                               [started] { return started->exitCode.has_value(); })) {
    // Still running: it started, and is left to its work until this process ends.
    guard.unlock();
    openings.Keep(std::move(opening));
    return true;
  }
  const bool opened = *started->exitCode == 0;
  guard.unlock();
  started->waiter.join();
  return opened;
}

}  // namespace WebBrowser
