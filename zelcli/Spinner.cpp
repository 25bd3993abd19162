// A spinner line on a terminal.
#include "Spinner.h"

#include <cstdio>
#include <string_view>

#include "platform/Terminal.h"

namespace {
// Redraws one status line in place on standard error. Turn and Erase share m_lock, so calls from
// several threads do not mix their output, and m_drawn lets Erase write only when a line is there.
constexpr std::string_view kSteps = "|/-\\";
}

CSpinner::CSpinner(bool enabled, std::string label)
    : m_shown(enabled && Terminal::ErrorIsTerminal()), m_label(std::move(label)) {
  Turn();
}

CSpinner::~CSpinner() { Erase(); }

void CSpinner::Turn() {
  if (!m_shown) return;
  std::lock_guard<std::mutex> guard(m_lock);
  auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - m_begin)
          .count();
  // Appended piece by piece: g++ 12 at -O3 warns wrongly (-Wrestrict) about literal + string.
  std::string line(1, '\r');
  // The steps repeat: m_step 5 gives 5 % 4 = 1, the slash.
  line += kSteps[m_step++ % kSteps.size()];
  line += ' ';
  line += m_label;
  line += ' ';
  line += std::to_string(seconds);
  // The escape sequence clears the rest of the row, so no longer text shows behind this one.
  line += " s\x1b[K";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  m_drawn = true;
}

void CSpinner::Erase() {
  std::lock_guard<std::mutex> guard(m_lock);
  if (!m_drawn) return;
  std::fputs("\r\x1b[K", stderr);
  std::fflush(stderr);
  m_drawn = false;
}
