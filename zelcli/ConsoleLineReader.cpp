// Reads the tagged console lines of a ZEL run.
#include "ConsoleLineReader.h"

#include <array>
#include <charconv>
#include <utility>

namespace {

// Turns output that arrives in arbitrary pieces into tagged lines. Feed gathers bytes until a line
// feed, then ParseConsoleLine strips a prefix found in this table and splits the rest at its first
// colon into code and text. Lines it refuses are kept apart.
constexpr std::array<std::pair<std::string_view, LineKind>, 5> kPrefixes{{
    {"ERRO:", LineKind::Error},
    {"WARN:", LineKind::Warning},
    {"INFO:", LineKind::Info},
    {"PROG:", LineKind::Progress},
    {"_END:", LineKind::End},
}};

}  // namespace

std::optional<ConsoleLine> ParseConsoleLine(std::string_view line) {
  ConsoleLine parsed;
  // Without a matching prefix nothing is removed and the kind stays Plain: "5:plain" gives code 5.
  for (const auto& [prefix, kind] : kPrefixes) {
    if (line.substr(0, prefix.size()) == prefix) {
      parsed.kind = kind;
      line.remove_prefix(prefix.size());
      break;
    }
  }
  size_t colon = line.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  std::string_view number = line.substr(0, colon);
  auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), parsed.code);
  // from_chars stops at the first character that is no digit, so "1x" is refused only by comparing
  // the end.
  if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
  parsed.text = std::string(line.substr(colon + 1));
  return parsed;
}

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
