// The "Error" message shown to a person.
#pragma once

#include <string_view>

namespace ErrorDisplay {

// Shows the text under the caption "Error": one line "Error: TEXT" on standard error on POSIX
// systems, a message box on Windows.
void Show(std::string_view text);

// While a recorder is set, Show hands it the text and shows nothing (for tests, where a message
// box would wait for a click). Null restores showing.
using Recorder = void (*)(std::string_view text);
void SetRecorder(Recorder recorder);

}  // namespace ErrorDisplay
