// Environment variables and temporary folders on POSIX systems.
#include <unistd.h>

#include <cstdlib>

#include "platform/Environment.h"

namespace Environment {

std::optional<std::string> Get(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

std::vector<std::string> TempFolderVariables() { return {"TEMP", "TMP", "TMPDIR"}; }

// One folder per user: a folder shared by all would be taken by whoever ran first.
std::string FallbackTempFolder() { return "/tmp/ZelTmp-" + std::to_string(::geteuid()); }

}  // namespace Environment
