// The options of a run: compared whole, exactly and case-sensitively.
#include "CommandLine.h"

// Walks the options once from left to right, setting fields in the result, and gives up at the
// first unknown one.
std::optional<RunOptions> ParseOptions(const std::vector<std::string>& options) {
  RunOptions result;
  for (size_t i = 0; i < options.size(); ++i) {
    const std::string& option = options[i];
    if (option == "-p") {
      result.heartbeat = true;
    } else if (option == "-c") {
      result.removeWork = true;
    } else if (option == "-l") {
      // A trailing "-l" is accepted and leaves logValue empty.
      if (i + 1 < options.size()) result.logValue = options[++i];
    } else {
      return std::nullopt;
    }
  }
  return result;
}
