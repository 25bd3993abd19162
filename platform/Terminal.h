// Whether the standard streams of this process are a terminal, and the terminal's set-up.
#pragma once

namespace Terminal {

// A person watches standard output (standard error) on a terminal; a pipe or a file is none.
bool OutputIsTerminal();
bool ErrorIsTerminal();

// Makes the terminals of standard output and standard error show what a program writes to
// them: UTF-8 text as its characters, and the control sequences that redraw a progress line
// ("\r", erase to the end of the line) as actions. A POSIX terminal does so already; a Windows
// console is switched to the UTF-8 code page and to virtual-terminal processing. A stream that
// is no terminal is left as it is.
void PrepareForText();

}  // namespace Terminal
