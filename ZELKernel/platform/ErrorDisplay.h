// The "Error" message shown to a person.
#pragma once

#include <string_view>

namespace ErrorDisplay {

// Shows the text under the caption "Error" (here: one line "Error: TEXT" on standard error).
void Show(std::string_view text);

}  // namespace ErrorDisplay
