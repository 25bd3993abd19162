// Drawing the progress bar of a catalog run over one terminal line.
#include "CatalogProgress.h"

#include <cstdio>

#include "platform/Terminal.h"

namespace {

constexpr size_t kBarWidth = 24;

// Rounds to the nearest second before splitting, so 59.6 gives "1:00" and not "0:60"; 3725 gives
// "1:02:05".
std::string Duration(double seconds) {
  long whole = static_cast<long>(seconds + 0.5);
  char text[32];
  if (whole >= 3600) {
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
  } else {
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
  }
  return text;
}

}  // namespace

CCatalogProgress::CCatalogProgress(bool wanted, size_t total)
    : m_drawing(wanted && Terminal::ErrorIsTerminal()), m_total(total) {}

CCatalogProgress::~CCatalogProgress() {
  if (m_drawing) std::fputs("\r\033[K", stderr);
}

// The carriage return puts each drawing over the last one, and the closing escape erases what a
// longer line left behind. No line feed is written, so the bar stays on one row.
void CCatalogProgress::Draw(size_t done, size_t failed, double seconds) {
  if (!m_drawing) return;
  std::string line(1, '\r');
  line += Line(done, failed, m_total, seconds);
  line += "\033[K";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

std::string CCatalogProgress::Line(size_t done, size_t failed, size_t total, double seconds) {
  // 50 of 200 fill 50 * 24 / 200 = 6 places. An empty total counts as full, which avoids a
  // division by zero. done must not exceed total, or the unsigned count of dashes below would
  // wrap.
  size_t filled = total == 0 ? kBarWidth : done * kBarWidth / total;
  // Appended piece by piece: g++ 12 at -O3 warns wrongly (-Wrestrict) about literal + string.
  std::string line(1, '[');
  line.append(filled, '#');
  line.append(kBarWidth - filled, '-');
  line += ']';
  char counts[96];
  std::snprintf(counts, sizeof counts, " %zu/%zu  %zu failed", done, total, failed);
  line += counts;
  // Without a finished package the rate would be zero, and the time left is divided by it.
  if (done == 0 || seconds <= 0) return line + "  -/s  -:-- left";
  double rate = done / seconds;
  char speed[32];
  std::snprintf(speed, sizeof speed, "  %.1f/s  ", rate);
  // The rate is the average since the start: 50 of 200 in 4 seconds is 12.5/s, and the other 150
  // need 12 seconds.
  return line + speed + Duration((total - done) / rate) + " left";
}
