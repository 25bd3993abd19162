// The tagged console lines of the console program, written and read with one table of prefixes.
#include "ConsoleLine.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <mutex>
#include <utility>

namespace {

// The prefix of every type that has one; LinePlain and unknown types have none.
constexpr std::array<std::pair<ConsoleLineType, std::string_view>, 5> kPrefixes{{
    {LineError, "ERRO:"},
    {LineWarning, "WARN:"},
    {LineInfo, "INFO:"},
    {LineProgress, "PROG:"},
    {LineEnd, "_END:"},
}};

// Takes an int because callers may pass a number outside the enum; such a type falls through the
// table to the empty prefix, just as LinePlain does.
std::string_view PrefixOf(int type) {
  for (const auto& [known, prefix] : kPrefixes) {
    if (known == type) return prefix;
  }
  return "";
}

std::mutex g_outputLock;

}  // namespace

std::string FormatConsoleLine(std::string_view text, int type, long long code) {
  std::string line(PrefixOf(type));
  line += std::to_string(code);
  line += ':';
  line += text;
  // The line feed comes first, so 'w' with LineWarning and code 1 becomes "WARN:1:w\n\r".
  line += "\x0A\x0D";
  return line;
}

void PrintConsoleLine(std::string_view text, int type, long long code) {
  std::string line = FormatConsoleLine(text, type, code);
  // The line is already built here, so the lock covers just the write and the flush.
  std::lock_guard<std::mutex> hold(g_outputLock);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

std::optional<ConsoleLine> ParseConsoleLine(std::string_view line) {
  ConsoleLine parsed;
  for (const auto& [type, prefix] : kPrefixes) {
    if (line.starts_with(prefix)) {
      parsed.type = type;
      line.remove_prefix(prefix.size());
      break;
    }
  }
  // Only the first colon splits: "-3:a: b % c" gives code -3 and text "a: b % c".
  size_t colon = line.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  std::string_view number = line.substr(0, colon);
  auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), parsed.code);
  // from_chars stops at the first character that is no digit, so "1x" would pass as 1 without the
  // check of end; a code beyond 64 bits sets error.
  if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
  parsed.text = std::string(line.substr(colon + 1));
  return parsed;
}
