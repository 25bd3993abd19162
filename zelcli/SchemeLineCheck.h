// Finds the colour lines of a skin scheme that break the form the converter reads: four whole
// numbers separated by spaces, red, green and blue from 0 to 255, then the flag.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Finding.h"
#include "input/SkinScheme.h"

namespace SchemeLineCheck {

// The findings of the scheme's text, each at its line of the file (named as the package names
// it) and the column where the line breaks the form; what the converter read from each line is
// taken from the scheme it read.
std::vector<Finding> Check(std::string_view text, const std::string& file,
                           const SkinScheme& scheme);

}  // namespace SchemeLineCheck
