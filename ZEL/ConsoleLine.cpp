// The tagged console lines of the console program.
#include "ConsoleLine.h"

#include <cstdio>
#include <mutex>

namespace {

// Builds a console line from a type prefix, a number and the text, and writes it under one lock
// shared by all callers in the process.
std::string_view PrefixOf(int type) {
  switch (type) {
    case LineError: return "ERRO:";
    case LineWarning: return "WARN:";
    case LineInfo: return "INFO:";
    case LineProgress: return "PROG:";
    case LineEnd: return "_END:";
    default: return "";
  }
}

std::mutex g_outputLock;

}  // namespace

std::string FormatConsoleLine(std::string_view text, int type, long long code) {
  std::string line(PrefixOf(type));
  line += std::to_string(code);
  line += ':';
  line += text;
  line += "\x0A\x0D";
  return line;
}

void PrintConsoleLine(std::string_view text, int type, long long code) {
  std::string line = FormatConsoleLine(text, type, code);
  // Formatting is done before locking; the lock covers both write and flush.
  std::lock_guard<std::mutex> hold(g_outputLock);
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}
