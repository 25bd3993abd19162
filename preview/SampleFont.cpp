// Loads the sample-text font from its bytes with FreeType, never through fontconfig, so the
// same file gives the same glyphs on every machine.
#include "SampleFont.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <mutex>

#include "platform/BoundedFile.h"
#include "platform/FileSystem.h"
#include "platform/HostPath.h"

namespace {

constexpr size_t kMaxFontBytes = 32u << 20;
constexpr const char* kSystemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct LoadedFont {
  std::string bytes;  // FreeType reads the face from here for as long as it lives
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  cairo_font_face_t* cairoFace = nullptr;
  std::string error;
};

LoadedFont LoadFont(const std::string& path) {
  LoadedFont font;
  auto bytes = BoundedFile::ReadAll(path, kMaxFontBytes);
  if (!bytes) {
    font.error = "font \"" + path + "\" cannot be read";
    return font;
  }
  font.bytes = std::move(*bytes);
  if (FT_Init_FreeType(&font.library) != 0 ||
      FT_New_Memory_Face(font.library, reinterpret_cast<const FT_Byte*>(font.bytes.data()),
                         static_cast<FT_Long>(font.bytes.size()), 0, &font.face) != 0) {
    font.error = "font \"" + path + "\" is not a font FreeType reads";
    return font;
  }
  font.cairoFace = cairo_ft_font_face_create_for_ft_face(font.face, 0);
  return font;
}

}  // namespace

std::string CSampleFont::FindFile(const std::string& programFolder) {
  if (!programFolder.empty()) {
    std::string beside = HostPath::Join(HostPath::Join(programFolder, "fonts"), "DejaVuSans.ttf");
    if (FileSystem::IsRegularFile(beside)) return beside;
  }
  return FileSystem::IsRegularFile(kSystemFont) ? kSystemFont : "";
}

cairo_font_face_t* CSampleFont::Load(const std::string& path, std::string& error) {
  static std::mutex guard;
  // Never destroyed: cairo may still hold a face at exit.
  static auto* fonts = new std::map<std::string, LoadedFont>;
  std::lock_guard<std::mutex> lock(guard);
  auto found = fonts->find(path);
  if (found == fonts->end()) found = fonts->emplace(path, LoadFont(path)).first;
  if (!found->second.cairoFace) error = found->second.error;
  return found->second.cairoFace;
}
