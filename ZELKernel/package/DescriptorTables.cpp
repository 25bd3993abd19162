// The fixed tables behind content descriptors and the values derived from them.
#include "package/DescriptorTables.h"

#include "platform/HostPath.h"
#include "platform/TextCodec.h"
#include "resources/ResourceKind.h"

namespace {

// No input key gives this kind, yet it has a display name of its own.
constexpr int32_t kScreensaverExtKind = 25;

// NamingOfKind takes the first row whose kind matches, so the order of the rows is free as long as
// no kind appears twice. DescribeResource joins the suffixes with nothing in between: each one
// brings its own leading hyphen or space, as in "mybluetheme" + "-wallpaper" and "My Blue Theme" +
// " Wallpaper".
constexpr ResourceNaming kNamings[] = {
    {NetSearchAnimation, "-networksearch-anim", "networksearch", " Network Search", true},
    {PinGraphic, "-pin-graph", "pingraphic", " Pin Graphic", true},
    {IncorrectPinGraphic, "-pin-graph-incor", "pingraphic_incorrect", " Incorrect Pin Graphic",
     true},
    {Wallpaper, "-wallpaper", "wallpaper", " Wallpaper", true},
    {ClamshellOpenMelody, "-clamshell-open", "clmshllopen", " Clamshell Open", true},
    {ClamshellCloseMelody, "-clamshell-close", "clmshllclose", " Clamshell Close", true},
    {SliderOpenMelody, "-slider-open", "slideropen", " Slider Open", true},
    {SliderCloseMelody, "-slider-close", "sliderclose", " Slider Close", true},
    {MessageSound, "-msg-snd", "messaging", " Message Sound", true},
    {IncomingCallSound, "-incomingcall-snd", "voicecall", " Incoming Call Sound", true},
    {VideoCallMelody, "-videocall-melody", "videocall", " Videocall Melody", true},
    {PowerUpAnimation, "-pu-anim", "powerup", " PU", true},
    {PowerUpSound, "-pu-snd", "powerup", " PU", true},
    {PowerDownAnimation, "-pd-anim", "powerdown", " PD", true},
    {PowerDownSound, "-pd-snd", "powerdown", " PD", true},
    {ScreensaverImage, "-screensaver-img", "screensaver", " Sreensaver", true},
    {NetSearchAnimationExt, "-networksearch-anim-ext", "networksearch_ext",
     " Network Search 4 Ext. Disp", true},
    {PowerDownAnimationExt, "-pd-anim-ext", "powerdown_ext", " PD Ext", true},
    {PowerUpAnimationExt, "-pu-anim-ext", "powerup_ext", " PU Ext", true},
    {WallpaperExt, "-wallpaper-ext", "wallpaper_ext", " Wallpaper 4 Ext. Display", true},
    {kScreensaverExtKind, "", "", " Screen Saver 4 Ext. Display", true},
    {CompiledSkin, "-skin-bar", "", " Skin", true},
};
// Returned only after the search of kNamings has failed, so its kind of -1 is never compared with
// anything.
constexpr ResourceNaming kOtherNaming = {-1, "", "Default", "", false};

// Extensions are written in lower case because the lookup compares them exactly. Each spelling
// needs a row of its own, as ".jpg", ".jpeg" and ".jpe" show.
constexpr ContentType kContentTypes[] = {
    {".mid", "audio/mid", "sounds"},     {".wav", "audio/wav", "sounds"},
    {".aac", "audio/aac", "sounds"},     {".mp3", "audio/mp3", "sounds"},
    {".bci", "image/bci", "pictures"},   {".gif", "image/gif", "pictures"},
    {".png", "image/png", "pictures"},   {".jpg", "image/jpeg", "pictures"},
    {".jpeg", "image/jpeg", "pictures"}, {".jpe", "image/jpeg", "pictures"},
    {".bmp", "image/bmp", "pictures"},   {".tif", "image/tiff", "pictures"},
    {".tiff", "image/tiff", "pictures"}, {".bar", "brew/bar", "resources"},
};

// When prefixIsFileBaseName is set, the file base name is the prefix and uriPrefix is not read.
struct ResourceThemeKindRow {
  int32_t themeKind;
  bool prefixIsFileBaseName;
  std::string_view uriPrefix;
  std::string_view categoriesSuffix;
  std::string_view relatedUriEnding;  // appended to the prefix
};
// The categories suffix starts with a comma because it is put straight after the content group:
// "pictures" + ",user". With the base name "mybluetheme", kind 0 gives the related URI
// "mybluetheme-theme"; kind 1 adds nothing to "standard-theme".
constexpr ResourceThemeKindRow kResourceThemeKinds[] = {
    {0, true, "", ",user", "-theme"},
    {1, false, "standard-theme", ",system", ""},
};

// Here categories is the complete text, not a suffix as in ResourceThemeKindRow.
struct ThemeDescriptorRow {
  bool themeUriIsFileBaseName;
  std::string_view themeUri;
  std::string_view categories;
  std::string_view browsable;
};
constexpr ThemeDescriptorRow kUserThemeRow = {true, "", "themes,user", "true"};
constexpr ThemeDescriptorRow kSystemThemeRow = {false, "standard-theme", "themes,system", "false"};

// The file name without the extension that HostPath::ExtensionOf finds.
std::string StemOf(std::string_view path) {
  // Taking the extension from the bare name keeps a dot in a folder out of it.
  // "/q/mybluetheme-skin.bar" has a 20-character name and a 4-character extension, which leaves
  // "mybluetheme-skin".
  std::string name = HostPath::FileNameOf(path);
  return name.substr(0, name.size() - HostPath::ExtensionOf(name).size());
}

}  // namespace

// Kinds without a row in kNamings pass too, negative ones included; NamingOfKind gives them the
// shared row.
bool GetsDescriptor(int32_t kind) { return kind != Unconverted && kind != SkinImage; }

// The reference points into a constant table, so callers may keep it.
const ResourceNaming& NamingOfKind(int32_t kind) {
  for (const auto& naming : kNamings) {
    if (naming.kind == kind) return naming;
  }
  return kOtherNaming;
}

// The views in the result refer to string literals, not to the argument, so they outlive the
// caller's extension string.
ContentType ContentTypeOfExtension(std::string_view lowerExtension) {
  for (const auto& type : kContentTypes) {
    if (type.extension == lowerExtension) return type;
  }
  return {"", "", ""};
}

ResourceThemeValues ResourceValuesOfThemeKind(int32_t themeKind, std::string_view fileBaseName) {
  for (const auto& row : kResourceThemeKinds) {
    if (row.themeKind != themeKind) continue;
    std::string prefix(row.prefixIsFileBaseName ? fileBaseName : row.uriPrefix);
    // The prefix is copied into the first field and read again for the third. Moving it into the
    // first would leave the related URI without its prefix.
    return {prefix, std::string(row.categoriesSuffix), prefix + std::string(row.relatedUriEnding)};
  }
  return {};
}

ThemeDescriptorValues ThemeValuesOfThemeKind(int32_t themeKind, std::string_view fileBaseName) {
  // A plain choice instead of a search, so there is no case without a result: -1 and 7 both land
  // on the system row.
  const ThemeDescriptorRow& row = themeKind == 0 ? kUserThemeRow : kSystemThemeRow;
  std::string uri(row.themeUriIsFileBaseName ? fileBaseName : row.themeUri);
  return {std::string(row.categories), uri, std::string(row.browsable)};
}

// The kind picks the suffixes and usage word, the theme kind the prefix and category ending, and
// the path the extension. Kind 9 with "/q/temp/song.MP3" and theme kind 1 gives the URI
// "standard-theme-msg-snd" and the content file "standard-theme-msg-snd.mp3".
ResourceDescriptorValues DescribeResource(int32_t kind, std::string_view path, int32_t themeKind,
                                          std::string_view title, std::string_view fileBaseName) {
  const ResourceNaming& naming = NamingOfKind(kind);
  ResourceThemeValues themeValues = ResourceValuesOfThemeKind(themeKind, fileBaseName);
  ResourceDescriptorValues values;
  // Must be lowered before the lookup, which knows lower case only. The lowered form also ends the
  // content file name, so "Wall.JPG" becomes a name in ".jpg".
  values.extension = TextCodec::AsciiLower(HostPath::ExtensionOf(path));
  ContentType type = ContentTypeOfExtension(values.extension);
  values.uri = themeValues.uriPrefix + std::string(naming.nameSuffix);
  // Without this test, a kind on the shared row would show the bare theme title instead of an
  // empty name.
  if (naming.hasDisplayName)
    values.displayName = std::string(title) + std::string(naming.displaySuffix);
  values.mimeType = type.mimeType;
  // An unknown extension has an empty group, so the text then starts with the comma: ",user".
  values.categories = std::string(type.contentGroup) + themeValues.categoriesSuffix;
  // The compiled skin keeps its own file name, which differs from its URI.
  values.contentFileName =
      kind == CompiledSkin ? StemOf(path) + ".bar" : values.uri + values.extension;
  values.usageWord = naming.usageWord;
  values.relatedThemeUri = themeValues.relatedThemeUri;
  return values;
}
