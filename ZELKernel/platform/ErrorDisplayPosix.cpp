// The "Error" message as one line on standard error.
#include <unistd.h>

#include <string>

#include "platform/ErrorDisplay.h"

namespace ErrorDisplay {

void Show(std::string_view text) {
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
