// The environment variables that zel changes for one run of ZEL.
#include "RunVariables.h"

#include "input/NewestEntryTime.h"
#include "package/SourceDateEpoch.h"
#include "platform/Environment.h"

std::map<std::string, std::string> RunVariables(const std::string& temp, const std::string& input) {
  std::map<std::string, std::string> variables = {{"TEMP", temp}};
  if (Environment::Get(SourceDateEpoch::kVariable)) return variables;
  if (std::optional<int64_t> newest = NewestEntryTime(input))
    variables[std::string(SourceDateEpoch::kVariable)] = std::to_string(*newest);
  return variables;
}
