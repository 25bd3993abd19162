// Inputs of the micro-benchmarks, built in code: tag file text, skin schemes, description files.
#pragma once

#include <string>

#include "testing/TempFolder.h"

class CInputTheme;

namespace BenchFixtures {

// The dotted script path of image field number i: 50 screens of widgets, one field each.
std::string ImageTag(int i);
// The dotted script path of colour field number i.
std::string ColorTag(int i);
// The key of skin image number i.
std::string ImageKey(int i);

// Tag file text with tags image tags (two per key) and colours colour tags (one per colour).
std::string TagFileText(int images, int colours);
// A skin scheme whose header is followed by that many colour lines.
std::string SkinSchemeText(int colours);

// Writes "config.spc" declaring the skin scheme and images skin image files, and the scheme
// with that many colours, then reads them into the input theme.
void ReadInputTheme(const CTempFolder& folder, int images, int colours, CInputTheme& theme);

}  // namespace BenchFixtures
