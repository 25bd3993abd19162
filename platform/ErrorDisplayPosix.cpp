// The "Error" message as one line on standard error.
#include <unistd.h>

#include <string>

#include "platform/ErrorDisplay.h"

namespace ErrorDisplay {
namespace {
Recorder g_recorder = nullptr;
}  // namespace

void SetRecorder(Recorder recorder) { g_recorder = recorder; }

void Show(std::string_view text) {
  if (g_recorder != nullptr) return g_recorder(text);
  std::string line = "Error: ";
  line += text;
  line += '\n';
  size_t done = 0;
  while (done < line.size()) {
    ssize_t written = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
    if (written <= 0) return;
    done += static_cast<size_t>(written);
  }
}

}  // namespace ErrorDisplay
