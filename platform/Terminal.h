// Whether the standard streams of this process are a terminal.
#pragma once

namespace Terminal {

// A person watches standard output (standard error) on a terminal; a pipe or a file is none.
bool OutputIsTerminal();
bool ErrorIsTerminal();

}  // namespace Terminal
