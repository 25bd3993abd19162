// The rules an image path of a theme script must keep, and how it is found below the working
// folder.
#pragma once

#include <string>
#include <string_view>

namespace ImagePathRules {

// Why the path may not name an image (a text for a message); empty when it may.
// A path must be relative and stay below the working folder: no root, no drive, no ".." part.
std::string Problem(std::string_view path);

// The path to open, relative to the working folder, with '/' for either separator.
std::string OpenPath(std::string_view path);

// Why the file cannot be embedded (missing, not a regular file, reached through a symbolic
// link); empty when it can. Expects a path that passed Problem().
std::string FileProblem(std::string_view path);

}  // namespace ImagePathRules
