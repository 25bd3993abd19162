// Fuzzes the "config.spc" reader: any bytes give a theme, the same one every time, whose
// resources all lie inside the package folder.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "input/InputTheme.h"
#include "input/SpcReader.h"
#include "platform/EntryName.h"

namespace {

// The reader only names paths below the folder; nothing is read or written there.
constexpr const char* kPackageFolder = "/nonexistent/zel-fuzz/NTheme";

void CheckResourcesStayInside(const CInputTheme& theme) {
  const std::string prefix = theme.GetFolder() + "/";
  for (int32_t index = 0; index < theme.m_resourceCount; ++index) {
    const CThemeResource* resource = theme.GetResource(index);
    FuzzCheck(resource != nullptr, "a counted resource is missing");
    const std::string path = resource->GetPath();
    FuzzCheck(path.compare(0, prefix.size(), prefix) == 0, "a resource lies outside the folder");
    std::string_view inside = std::string_view(path).substr(prefix.size());
    FuzzCheck(!EntryName::IsAbsolute(inside), "a resource names an absolute path");
    FuzzCheck(!EntryName::HasDotDotComponent(inside), "a resource climbs out with \"..\"");
    FuzzCheck(inside.find('\\') == std::string_view::npos, "a resource keeps a '\\' separator");
  }
}

// Everything the reader can set, in one text, to compare two reads.
std::string Summary(const CInputTheme& theme) {
  std::string text;
  for (const std::string& part :
       {theme.GetWatermark(), theme.GetHeadline(), theme.GetDescription(), theme.GetModel(),
        theme.GetTitle(), theme.GetAuthor(), theme.GetPublished(), theme.GetVersion(),
        theme.GetResolution(), theme.GetVendor(), theme.GetPrice(), theme.GetUrl(),
        theme.GetSetting("theme_type")}) {
    text += std::to_string(part.size()) + ":" + part;
  }
  for (int32_t index = 0; index < theme.m_resourceCount; ++index) {
    const CThemeResource* resource = theme.GetResource(index);
    text += "|" + resource->GetKey() + "=" + resource->GetPath();
  }
  return text + "#" + std::to_string(theme.SettingCount());
}

std::string ReadOnce(std::string_view document, bool& wellFormed) {
  CInputTheme theme;
  theme.SetFolder(kPackageFolder);
  CSpcReader reader;
  wellFormed = reader.ParseBytes(document, theme);
  CheckResourcesStayInside(theme);
  return Summary(theme);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view document(reinterpret_cast<const char*>(data), size);
  bool firstWellFormed = false;
  bool secondWellFormed = false;
  // The reader releases libxml2's global state when it ends: a second reader must see the
  // document exactly as the first did.
  std::string first = ReadOnce(document, firstWellFormed);
  std::string second = ReadOnce(document, secondWellFormed);
  FuzzCheck(first == second && firstWellFormed == secondWellFormed,
            "two reads of the same document differ");
  return 0;
}
