// Whether the standard streams are a console, and the console's set-up, on Windows.
#include <windows.h>

#include "platform/Terminal.h"

namespace Terminal {
namespace {

// A console handle is a character device whose console mode can be read; a file, a pipe or the
// NUL device (a character device too) is none.
bool IsConsole(DWORD stream) {
  HANDLE handle = ::GetStdHandle(stream);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  DWORD mode = 0;
  return ::GetFileType(handle) == FILE_TYPE_CHAR && ::GetConsoleMode(handle, &mode) != 0;
}

void ActOnControlSequences(DWORD stream) {
  if (!IsConsole(stream)) return;
  HANDLE handle = ::GetStdHandle(stream);
  DWORD mode = 0;
  if (::GetConsoleMode(handle, &mode) == 0) return;
  // A console older than Windows 10 refuses the mode; it then shows the sequences as text,
  // which costs the look of the progress line and nothing else.
  ::SetConsoleMode(handle, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

}  // namespace

bool OutputIsTerminal() { return IsConsole(STD_OUTPUT_HANDLE); }
bool ErrorIsTerminal() { return IsConsole(STD_ERROR_HANDLE); }

void PrepareForText() {
  // The code page belongs to the console, not to the process: it is set only when this
  // process writes to one.
  if (OutputIsTerminal() || ErrorIsTerminal()) ::SetConsoleOutputCP(CP_UTF8);
  ActOnControlSequences(STD_OUTPUT_HANDLE);
  ActOnControlSequences(STD_ERROR_HANDLE);
}

}  // namespace Terminal
