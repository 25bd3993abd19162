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

bool Set(std::string_view name, std::string_view value) {
  return ::setenv(std::string(name).c_str(), std::string(value).c_str(), 1) == 0;
}

bool Unset(std::string_view name) { return ::unsetenv(std::string(name).c_str()) == 0; }

std::string UserId() { return std::to_string(::geteuid()); }

std::vector<std::string> TempFolderVariables() { return {"TEMP", "TMP", "TMPDIR"}; }

// One folder per user: a folder shared by all would be taken by whoever ran first.
std::string FallbackTempFolder() { return "/tmp/ZelTmp-" + UserId(); }

}  // namespace Environment
