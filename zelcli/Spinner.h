// A spinner line on a terminal that turns with every heartbeat of a run.
#pragma once

#include <chrono>
#include <mutex>
#include <string>

class CSpinner {
 public:
  // Draws only when enabled and standard error is a terminal; never on a pipe or into a file.
  CSpinner(bool enabled, std::string label);
  // Erases the line.
  ~CSpinner();
  CSpinner(const CSpinner&) = delete;
  CSpinner& operator=(const CSpinner&) = delete;

  bool Shown() const { return m_shown; }
  // Turns the spinner one step and shows the seconds since it started.
  void Turn();
  // Erases the line, so that a message can be printed on a clean line.
  void Erase();

 private:
  bool m_shown;
  std::string m_label;
  std::chrono::steady_clock::time_point m_begin = std::chrono::steady_clock::now();
  std::mutex m_lock;
  unsigned m_step = 0;
  bool m_drawn = false;
};
