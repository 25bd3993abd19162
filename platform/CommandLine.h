// The command line of a Windows program: the one text that the C runtime splits into the
// program's arguments again. Pure rules, the same on every system.
#pragma once

#include <string>
#include <string_view>

namespace CommandLine {

// Appends the argument to the line, after a space unless the line is empty, quoted where it
// must be so that the C runtime's splitting gives it back unchanged: backslashes stand as they
// are except before a quote (or the closing quote), where they are doubled.
template <typename Char>
void AppendArgument(std::basic_string<Char>& line, std::basic_string_view<Char> argument) {
  constexpr Char kQuote = '"';
  constexpr Char kBackslash = '\\';
  constexpr Char kSplitters[] = {' ', '\t', '\n', '\v', kQuote, 0};
  if (!line.empty()) line += Char(' ');
  if (!argument.empty() && argument.find_first_of(kSplitters) == argument.npos) {
    line += argument;
    return;
  }
  line += kQuote;
  size_t backslashes = 0;
  for (Char c : argument) {
    if (c == kBackslash) {
      ++backslashes;
      continue;
    }
    line.append(c == kQuote ? backslashes * 2 + 1 : backslashes, kBackslash);
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, kBackslash);
  line += kQuote;
}

}  // namespace CommandLine
