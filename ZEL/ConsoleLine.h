// The tagged console lines: prefix, code, ":", text, then line feed and carriage return; how
// they are written, and how a caller reads them back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum ConsoleLineType {
  LineError = 0,
  LineWarning = 1,
  LineInfo = 2,
  LineProgress = 3,
  LineEnd = 4,
  LinePlain = 5
};

// The whole line as it is written; a type outside 0 to 5 gets no prefix.
std::string FormatConsoleLine(std::string_view text, int type, long long code);

// Writes one line to standard output in one call, so that lines of two threads never mix.
void PrintConsoleLine(std::string_view text, int type, long long code);

// One console line as read back: its type (by its prefix; LinePlain for none), code and text.
struct ConsoleLine {
  ConsoleLineType type = LinePlain;
  int64_t code = 0;
  std::string text;
};

// Parses one line without its line end; none when it does not have the form PREFIX CODE ":".
std::optional<ConsoleLine> ParseConsoleLine(std::string_view line);
