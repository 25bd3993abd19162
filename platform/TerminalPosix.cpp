// Whether the standard streams are a terminal, on POSIX systems.
#include <unistd.h>

#include "platform/Terminal.h"

namespace Terminal {

bool OutputIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }
bool ErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

// A POSIX terminal shows the bytes it is given in its own character set, which the locale of
// the person's session names, and acts on the control sequences itself.
void PrepareForText() {}

}  // namespace Terminal
