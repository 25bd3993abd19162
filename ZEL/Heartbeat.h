// The heartbeat thread: "PROG:100:" every second until it is stopped.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

class CHeartbeat {
 public:
  explicit CHeartbeat(std::chrono::milliseconds interval = std::chrono::milliseconds(1000))
      : m_interval(interval) {}
  ~CHeartbeat() { Stop(); }
  CHeartbeat(const CHeartbeat&) = delete;
  CHeartbeat& operator=(const CHeartbeat&) = delete;

  void Start();
  // Wakes the thread at once and waits for it; no line is printed after Stop returns.
  void Stop();

 private:
  void Run();

  std::chrono::milliseconds m_interval;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  int m_stop = 0;
  std::thread m_thread;
};
