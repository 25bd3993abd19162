// Whether the standard streams are a terminal, on POSIX systems.
#include <unistd.h>

#include "platform/Terminal.h"

namespace Terminal {

bool OutputIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }
bool ErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

}  // namespace Terminal
