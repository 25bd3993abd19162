// Reads the tagged console lines of a ZEL run from its output, in pieces as they arrive.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ZEL/ConsoleLine.h"

class CConsoleLineReader {
 public:
  // Adds output as it came and returns the lines it completed. A line ends with a line feed; the
  // carriage return that the protocol puts after it is dropped wherever it falls.
  std::vector<ConsoleLine> Feed(std::string_view output);
  // Whatever followed the last complete line, once the output has ended.
  std::string_view Unfinished() const { return m_pending; }
  // Lines that had no protocol form, kept as they came.
  const std::vector<std::string>& Malformed() const { return m_malformed; }

 private:
  std::string m_pending;
  std::vector<std::string> m_malformed;
};
