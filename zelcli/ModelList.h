// The handset models of a folder of tag files.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ModelList {

// The models whose tag files lie in the folder, sorted; none when the folder cannot be listed.
std::optional<std::vector<std::string>> In(const std::string& convTagFolder);

}  // namespace ModelList
