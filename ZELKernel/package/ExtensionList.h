// Tests a file name's extension against a comma-separated list of extensions.
#pragma once

#include <string_view>

// True when the text after the last dot of the name equals one word of the list exactly
// (case-sensitive); a name without a dot matches nothing. Runs of commas separate as one.
bool HasListedExtension(std::string_view name, std::string_view list);
