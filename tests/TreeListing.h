// What lies below a folder, to compare it before and after a run and to search it.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

// Every path below the folder, relative to it, with its kind and, for a regular file, its size
// and a digest of its bytes; links are described by their target, never followed. The paths
// of the skipped list (relative to the folder) are left out with everything below them.
std::map<std::string, std::string> DescribeTree(const std::string& folder,
                                                const std::vector<std::string>& skipped = {});

// The paths below the folder that are symbolic links.
std::vector<std::string> SymbolicLinksBelow(const std::string& folder);

// The regular files below the folder whose bytes hold the text, as it is or in UTF-16LE.
std::vector<std::string> FilesHolding(const std::string& folder, std::string_view text);

// The text in UTF-16LE, as descriptor files hold it (ASCII text only).
std::string Utf16Le(std::string_view ascii);
