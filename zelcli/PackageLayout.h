// Why a package cannot be read, where the reason is a near miss of the layout the converter
// reads: an encrypted archive, a folder zipped whole, a description file or skin scheme named
// in another letter case, a description file that is not well-formed or not in its encoding.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Finding.h"
#include "input/SpcReader.h"

namespace PackageLayout {

// The archive's encrypted entries, one finding for all; none when no entry is encrypted or the
// archive cannot be opened at all.
std::vector<Finding> EncryptedEntries(const std::string& package);

// For a package without "config.spc" at its top, given every file of the package (relative
// paths with '/'): a folder that holds it, or a file of a near name.
std::vector<Finding> MissingDescription(const std::vector<std::string>& files);

// For a description file the reader refused: the first byte its encoding cannot decode, or
// else the parser's words at the parser's place.
std::vector<Finding> IllFormedDescription(std::string_view document,
                                          const SpcParseProblem& problem);

}  // namespace PackageLayout
