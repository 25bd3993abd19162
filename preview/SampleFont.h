// The TrueType font of the sample texts, loaded once per process through FreeType into a cairo
// font face.
#pragma once

#include <cairo.h>

#include <string>

class CSampleFont {
 public:
  // The font file beside the program ("fonts/DejaVuSans.ttf" in its folder), else the system's
  // DejaVu Sans; empty when neither exists.
  static std::string FindFile(const std::string& programFolder);

  // The face of the font file, loaded on first use and kept for the life of the process (cairo
  // caches faces beyond their last reference, so one must never be freed under it); none with
  // a message when the file cannot be read or is no font.
  static cairo_font_face_t* Load(const std::string& path, std::string& error);
};
