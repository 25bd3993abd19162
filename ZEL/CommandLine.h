// The options of a run, read from the arguments after the two paths.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct RunOptions {
  bool heartbeat = false;   // "-p"
  bool removeWork = false;  // "-c"
  std::string logValue;     // the value of "-l"; it has no effect
};

// The options, or none at the first argument that is no option (and no value of "-l").
std::optional<RunOptions> ParseOptions(const std::vector<std::string>& options);
