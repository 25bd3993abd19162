// Theme script texts shared by the compiler's tests.
#pragma once

#include <string>
#include <string_view>

// The ten header lines every kernel script starts with.
inline constexpr std::string_view kScriptHeader =
    "WidgetProps.major_version = 0x8001;\n"
    "WidgetProps.minor_version = 0x8002;\n"
    "WidgetProps.phone_model   = 0x8003;\n"
    "\n"
    "Theme.ThemeInfo = {\n"
    "Properties = {\n"
    "major_version = 1;\n"
    "minor_version  = 0;\n"
    "phone_model =   1;\n"
    "};\n"
    "};\n";

// A script body after the header, as the kernel writes it.
inline constexpr std::string_view kScriptBody =
    "IdleScreen.Background = {\n"
    "image = Image.from(\"./res/images/idle.png\");\n"
    "Clock = {\n"
    "color = Color.rgb(255,0,0);\n"
    "\n"
    "};\n"
    "\n"
    "};\n"
    "MainMenu.List = {\n"
    "text = Color.none;\n"
    "\n"
    "};\n";

// The text with every line feed written as carriage return and line feed, as the kernel does.
inline std::string Crlf(std::string_view text) {
  std::string result;
  for (char c : text) {
    if (c == '\n') result += '\r';
    result += c;
  }
  return result;
}

inline std::string KernelScript() {
  return Crlf(std::string(kScriptHeader) + std::string(kScriptBody));
}
