// Tests of the descriptor tables and of the values they give one resource.
#include "package/DescriptorTables.h"

#include <gtest/gtest.h>

// The range reaches past both ends of the kinds that have a naming row, 0 to 29, so unknown
// numbers are shown to get a descriptor as well.
TEST(DescriptorTables, SkinImagesAndUnconvertedFilesAloneGetNoDescriptor) {
  for (int32_t kind = -1; kind <= 30; ++kind) {
    // Kinds are plain numbers in these tests, not enumerator names, so renumbering the enumeration
    // makes them fail instead of passing unnoticed.
    bool expected = kind != 18 && kind != 27;
    EXPECT_EQ(GetsDescriptor(kind), expected) << "kind " << kind;
  }
}

// The cases repeat the naming table by hand, so a changed row has to be changed here too. The last
// eight cases have no row: six are gaps between used numbers, and -1 and 1000 lie outside them.
// All eight must give the shared row with "Default".
TEST(DescriptorTables, EveryKindHasItsSuffixUsageAndDisplaySuffix) {
  struct Case {
    int32_t kind;
    std::string nameSuffix;
    std::string usageWord;
    std::string displaySuffix;
    bool hasDisplayName;
  } cases[] = {
      {0, "-networksearch-anim", "networksearch", " Network Search", true},
      {2, "-pin-graph", "pingraphic", " Pin Graphic", true},
      {3, "-pin-graph-incor", "pingraphic_incorrect", " Incorrect Pin Graphic", true},
      {4, "-wallpaper", "wallpaper", " Wallpaper", true},
      {5, "-clamshell-open", "clmshllopen", " Clamshell Open", true},
      {6, "-clamshell-close", "clmshllclose", " Clamshell Close", true},
      {7, "-slider-open", "slideropen", " Slider Open", true},
      {8, "-slider-close", "sliderclose", " Slider Close", true},
      {9, "-msg-snd", "messaging", " Message Sound", true},
      {10, "-incomingcall-snd", "voicecall", " Incoming Call Sound", true},
      {11, "-videocall-melody", "videocall", " Videocall Melody", true},
      {13, "-pu-anim", "powerup", " PU", true},
      {14, "-pu-snd", "powerup", " PU", true},
      {15, "-pd-anim", "powerdown", " PD", true},
      {16, "-pd-snd", "powerdown", " PD", true},
      {19, "-screensaver-img", "screensaver", " Sreensaver", true},
      {21, "-networksearch-anim-ext", "networksearch_ext", " Network Search 4 Ext. Disp", true},
      {22, "-pd-anim-ext", "powerdown_ext", " PD Ext", true},
      {23, "-pu-anim-ext", "powerup_ext", " PU Ext", true},
      {24, "-wallpaper-ext", "wallpaper_ext", " Wallpaper 4 Ext. Display", true},
      {25, "", "", " Screen Saver 4 Ext. Display", true},
      {29, "-skin-bar", "", " Skin", true},
      {1, "", "Default", "", false},
      {12, "", "Default", "", false},
      {17, "", "Default", "", false},
      {20, "", "Default", "", false},
      {26, "", "Default", "", false},
      {28, "", "Default", "", false},
      {-1, "", "Default", "", false},
      {1000, "", "Default", "", false},
  };
  for (const auto& c : cases) {
    const ResourceNaming& naming = NamingOfKind(c.kind);
    EXPECT_EQ(naming.nameSuffix, c.nameSuffix) << "kind " << c.kind;
    EXPECT_EQ(naming.usageWord, c.usageWord) << "kind " << c.kind;
    EXPECT_EQ(naming.displaySuffix, c.displaySuffix) << "kind " << c.kind;
    // An empty suffix alone does not tell whether a display name is wanted, so the flag is checked
    // separately.
    EXPECT_EQ(naming.hasDisplayName, c.hasDisplayName) << "kind " << c.kind;
  }
}

// The last seven cases must find nothing. ".PNG" shows that lowering is left to the caller, "png"
// that the dot belongs to the key, and ".pn" and ".pngx" that neither a shorter nor a longer text
// matches ".png".
TEST(DescriptorTables, ExtensionsGiveMimeTypeAndContentGroup) {
  struct Case {
    std::string extension;
    std::string mimeType;
    std::string group;
  } cases[] = {
      {".mid", "audio/mid", "sounds"},
      {".wav", "audio/wav", "sounds"},
      {".aac", "audio/aac", "sounds"},
      {".mp3", "audio/mp3", "sounds"},
      {".bci", "image/bci", "pictures"},
      {".gif", "image/gif", "pictures"},
      {".png", "image/png", "pictures"},
      {".jpg", "image/jpeg", "pictures"},
      {".jpeg", "image/jpeg", "pictures"},
      {".jpe", "image/jpeg", "pictures"},
      {".bmp", "image/bmp", "pictures"},
      {".tif", "image/tiff", "pictures"},
      {".tiff", "image/tiff", "pictures"},
      {".bar", "brew/bar", "resources"},
      {".3gp", "", ""},
      {"", "", ""},
      {".PNG", "", ""},
      {"png", "", ""},
      {".pn", "", ""},
      {".pngx", "", ""},
      {".", "", ""},
  };
  for (const auto& c : cases) {
    ContentType type = ContentTypeOfExtension(c.extension);
    EXPECT_EQ(type.mimeType, c.mimeType) << "extension '" << c.extension << "'";
    EXPECT_EQ(type.contentGroup, c.group) << "extension '" << c.extension << "'";
  }
}

// The base name is passed in every case, so "standard-theme" for kind 1 also proves that it is
// ignored there. Kinds -1 and 2 match no row and give three empty texts.
TEST(DescriptorTables, ThemeKindGivesPrefixCategoriesAndRelatedUri) {
  struct Case {
    int32_t themeKind;
    std::string prefix;
    std::string suffix;
    std::string related;
  } cases[] = {
      {0, "mybluetheme", ",user", "mybluetheme-theme"},
      {1, "standard-theme", ",system", "standard-theme"},
      {-1, "", "", ""},
      {2, "", "", ""},
  };
  for (const auto& c : cases) {
    ResourceThemeValues values = ResourceValuesOfThemeKind(c.themeKind, "mybluetheme");
    EXPECT_EQ(values.uriPrefix, c.prefix) << "theme kind " << c.themeKind;
    EXPECT_EQ(values.categoriesSuffix, c.suffix) << "theme kind " << c.themeKind;
    EXPECT_EQ(values.relatedThemeUri, c.related) << "theme kind " << c.themeKind;
  }
}

// Kinds -1 and 7 fall back to the system values here, whereas ResourceValuesOfThemeKind gives
// empty texts for a kind it does not know.
TEST(DescriptorTables, OnlyAUserThemeIsFiledAsUserTheme) {
  struct Case {
    int32_t themeKind;
    std::string categories;
    std::string uri;
    std::string browsable;
  } cases[] = {
      {0, "themes,user", "mybluetheme", "true"},
      {1, "themes,system", "standard-theme", "false"},
      {-1, "themes,system", "standard-theme", "false"},
      {7, "themes,system", "standard-theme", "false"},
  };
  for (const auto& c : cases) {
    ThemeDescriptorValues values = ThemeValuesOfThemeKind(c.themeKind, "mybluetheme");
    EXPECT_EQ(values.categories, c.categories) << "theme kind " << c.themeKind;
    EXPECT_EQ(values.themeUri, c.uri) << "theme kind " << c.themeKind;
    EXPECT_EQ(values.browsable, c.browsable) << "theme kind " << c.themeKind;
  }
  // No function in the tables returns this constant, so its spelling is pinned directly.
  EXPECT_EQ(kThemeMimeType, "binary/x-qcom-theme");
}

// Title and base name are the same for every case, so the results differ only through kind, path
// and theme kind. The expected values are listed in the field order of ResourceDescriptorValues.
// All its fields are strings, so reordering them there would still compile but shift every
// expectation.
TEST(DescriptorTables, ResourceValuesFollowKindExtensionAndThemeKind) {
  struct Case {
    std::string what;
    int32_t kind;
    std::string path;
    int32_t themeKind;
    ResourceDescriptorValues expected;
  } cases[] = {
      {"user wallpaper",
       4,
       "/q/temp/Wall.JPG",
       0,
       {".jpg", "mybluetheme-wallpaper", "My Blue Theme Wallpaper", "image/jpeg", "pictures,user",
        "mybluetheme-wallpaper.jpg", "wallpaper", "mybluetheme-theme"}},
      {"system message sound",
       9,
       "/q/temp/song.MP3",
       1,
       {".mp3", "standard-theme-msg-snd", "My Blue Theme Message Sound", "audio/mp3",
        "sounds,system", "standard-theme-msg-snd.mp3", "messaging", "standard-theme"}},
      {"upper-case JPEG",
       4,
       "/q/temp/x.JPEG",
       0,
       {".jpeg", "mybluetheme-wallpaper", "My Blue Theme Wallpaper", "image/jpeg", "pictures,user",
        "mybluetheme-wallpaper.jpeg", "wallpaper", "mybluetheme-theme"}},
      {"unknown extension",
       9,
       "/q/temp/clip.3gp",
       1,
       {".3gp", "standard-theme-msg-snd", "My Blue Theme Message Sound", "", ",system",
        "standard-theme-msg-snd.3gp", "messaging", "standard-theme"}},
      {"preview animation",
       1,
       "/q/temp/prev.gif",
       0,
       {".gif", "mybluetheme", "", "image/gif", "pictures,user", "mybluetheme.gif", "Default",
        "mybluetheme-theme"}},
      {"compiled skin",
       29,
       "/q/mybluetheme-skin.bar",
       0,
       {".bar", "mybluetheme-skin-bar", "My Blue Theme Skin", "brew/bar", "resources,user",
        "mybluetheme-skin.bar", "", "mybluetheme-theme"}},
      {"theme kind unset",
       4,
       "/q/temp/w.png",
       -1,
       {".png", "-wallpaper", "My Blue Theme Wallpaper", "image/png", "pictures", "-wallpaper.png",
        "wallpaper", ""}},
      {"no extension",
       10,
       "/q/temp/ring",
       0,
       {"", "mybluetheme-incomingcall-snd", "My Blue Theme Incoming Call Sound", "", ",user",
        "mybluetheme-incomingcall-snd", "voicecall", "mybluetheme-theme"}},
      {"dot in a folder only",
       4,
       "/q.d/temp/wall",
       0,
       {"", "mybluetheme-wallpaper", "My Blue Theme Wallpaper", "", ",user",
        "mybluetheme-wallpaper", "wallpaper", "mybluetheme-theme"}},
      {"external screensaver",
       25,
       "/q/temp/s.png",
       0,
       {".png", "mybluetheme", "My Blue Theme Screen Saver 4 Ext. Display", "image/png",
        "pictures,user", "mybluetheme.png", "", "mybluetheme-theme"}},
      {"only the last dot counts",
       5,
       "/q/temp/a.b.MID",
       0,
       {".mid", "mybluetheme-clamshell-open", "My Blue Theme Clamshell Open", "audio/mid",
        "sounds,user", "mybluetheme-clamshell-open.mid", "clmshllopen", "mybluetheme-theme"}},
  };
  // The compiled skin is the case where URI and file name part: "mybluetheme-skin-bar" against
  // "mybluetheme-skin.bar", the latter taken from the path. With theme kind -1 the prefix is
  // empty, so the URI is the suffix alone, "-wallpaper".
  for (const auto& c : cases) {
    // The title and the base name are spelled differently, so swapping the two arguments would
    // show in both the display name and the URI.
    ResourceDescriptorValues v =
        DescribeResource(c.kind, c.path, c.themeKind, "My Blue Theme", "mybluetheme");
    const ResourceDescriptorValues& e = c.expected;
    // Fields are compared one by one, so a failure names the field and the case. A field added to
    // the struct needs a line of its own here.
    EXPECT_EQ(v.extension, e.extension) << c.what;
    EXPECT_EQ(v.uri, e.uri) << c.what;
    EXPECT_EQ(v.displayName, e.displayName) << c.what;
    EXPECT_EQ(v.mimeType, e.mimeType) << c.what;
    // For the case "unknown extension" this is ",system": the group is empty and the comma of the
    // suffix stays.
    EXPECT_EQ(v.categories, e.categories) << c.what;
    // A path without an extension adds nothing, so the content file name then equals the URI. A
    // dot in a folder, as in "/q.d/temp/wall", must not change that.
    EXPECT_EQ(v.contentFileName, e.contentFileName) << c.what;
    EXPECT_EQ(v.usageWord, e.usageWord) << c.what;
    EXPECT_EQ(v.relatedThemeUri, e.relatedThemeUri) << c.what;
  }
}

// The bytes C3 89 are a capital E with acute accent in UTF-8. They must pass unchanged while PNG
// beside them is lowered; lowering byte by byte as Latin-1 would turn C3 into E3 and break the
// character.
TEST(DescriptorTables, ExtensionIsLoweredOnlyInItsAsciiLetters) {
  // A hex escape takes in every hex digit that follows. It ends after 89 here only because P is
  // not one; a letter from A to F in that place would need the literal split.
  ResourceDescriptorValues v = DescribeResource(4, "/q/temp/x.\xC3\x89PNG", 0, "T", "t");
  EXPECT_EQ(v.extension, ".\xC3\x89png");
  // The extension is compared whole, so ending in "png" is not enough to get the PNG type.
  EXPECT_EQ(v.mimeType, "");
}
