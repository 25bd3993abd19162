// Reads the tagged console lines of a ZEL run, a line at a time as its output arrives.
#include "ConsoleLineReader.h"

#include <optional>
#include <utility>

std::vector<ConsoleLine> CConsoleLineReader::Feed(std::string_view output) {
  std::vector<ConsoleLine> lines;
  for (char byte : output) {
    // It follows the line feed, so keeping it would put it before the next line's prefix.
    if (byte == '\r') continue;
    if (byte != '\n') {
      m_pending += byte;
      continue;
    }
    if (std::optional<ConsoleLine> line = ParseConsoleLine(m_pending))
      lines.push_back(std::move(*line));
    else
      m_malformed.push_back(m_pending);
    m_pending.clear();
  }
  return lines;
}
