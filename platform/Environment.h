// Environment variables and the places where this platform keeps temporary files.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Environment {

// The value of a variable; none when it is unset or empty.
std::optional<std::string> Get(std::string_view name);

// Sets or removes a variable of this process, seen by Get and by the children it starts.
bool Set(std::string_view name, std::string_view value);
bool Unset(std::string_view name);

// The identity of the user running this process as text: the numeric user id on POSIX
// systems, the security identifier ("S-1-5-...") on Windows.
std::string UserId();

// The variables that may name the temporary folder, in the order they are asked.
std::vector<std::string> TempFolderVariables();

// The path of the temporary folder of the user running this process, for when none of the
// variables is set; TempBase makes it and decides whether it may be used.
std::string FallbackTempFolder();

}  // namespace Environment
