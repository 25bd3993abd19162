// The "Error" message as a message box.
#include <windows.h>

#include "platform/ErrorDisplay.h"
#include "platform/WidePath.h"

namespace ErrorDisplay {
namespace {
Recorder g_recorder = nullptr;
}  // namespace

void SetRecorder(Recorder recorder) { g_recorder = recorder; }

void Show(std::string_view text) {
  if (g_recorder != nullptr) return g_recorder(text);
  ::MessageBoxW(nullptr, WidePath::Wide(text).c_str(), L"Error", MB_OK | MB_ICONERROR);
}

}  // namespace ErrorDisplay
