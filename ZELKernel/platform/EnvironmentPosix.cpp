// Environment variables and temporary folders on POSIX systems.
#include <cstdlib>

#include "platform/Environment.h"

namespace Environment {

std::optional<std::string> Get(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

std::vector<std::string> TempFolderVariables() { return {"TEMP", "TMP", "TMPDIR"}; }

std::string FallbackTempFolder() { return "/tmp/ZelTmp"; }

}  // namespace Environment
