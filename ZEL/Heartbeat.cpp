// The heartbeat thread of the console program.
#include "Heartbeat.h"

#include "ConsoleLine.h"

void CHeartbeat::Start() {
  if (m_thread.joinable()) return;
  m_thread = std::thread([this] { Run(); });
}

void CHeartbeat::Stop() {
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_stop = 1;
  }
  m_wake.notify_all();
  if (m_thread.joinable()) m_thread.join();
}

void CHeartbeat::Run() {
  std::unique_lock<std::mutex> hold(m_mutex);
  while (m_stop == 0) {
    if (m_wake.wait_for(hold, m_interval, [this] { return m_stop != 0; })) return;
    // Printed under the lock, so that Stop cannot return while a line is being written.
    PrintConsoleLine("", LineProgress, 100);
  }
}
