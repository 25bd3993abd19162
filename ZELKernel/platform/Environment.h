// Environment variables and the places where this platform keeps temporary files.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Environment {

// The value of a variable; none when it is unset or empty.
std::optional<std::string> Get(std::string_view name);

// The variables that may name the temporary folder, in the order they are asked.
std::vector<std::string> TempFolderVariables();

// The temporary folder of the user running this process, used when no variable names one;
// created on first use.
std::string FallbackTempFolder();

}  // namespace Environment
