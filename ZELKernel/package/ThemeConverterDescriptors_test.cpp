// Tests of the converter's descriptor step, run through whole conversions: final content names
// and descriptor bytes, and each failure id.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kernel/ThemeConverter.h"
#include "testing/ExternalZipCheck.h"
#include "testing/PackageConversionTest.h"
#include "testing/TempFolder.h"
#include "testing/ZipFixture.h"

namespace fs = std::filesystem;
using namespace PackageConversion;

// Runs whole conversions and compares the files they leave in the theme folder, and the package
// made from them, with expected bytes. The success cases cover user and system themes, the order
// of related URIs and a title outside ASCII. The failure cases either put a folder where the step
// has to write a file or choose a title that leads to a refused name, then check the error id and
// that no package exists. Such a folder has to be in place before Convert is called, because the
// descriptor step runs inside it.
TEST_F(PackageConversionTest, UserThemeGetsItsFinalNamesDescriptorsAndPackage) {
  std::string wall = "\xFF\xD8\xFF\xE0 a wallpaper";
  // The package expected below has a file for the wallpaper but none for the background or the
  // unknown key.
  std::string input = MakeInput("My Blue Theme", "normal",
                                {{"Idle_Wallpaper", "Wall.JPG", wall},
                                 {"idle_background", "bg.png", "PNG background"},
                                 {"unknown_key", "other.bin", "other"}});
  CThemeConverter converter;
  ASSERT_TRUE(Convert(converter, input, Output())) << converter.GetErrorText();

  EXPECT_EQ(ReadFileBytes(QTheme() + "/mybluetheme-wallpaper.jpg"), wall);
  EXPECT_EQ(ReadFileBytes(QTheme() + "/temp/Wall.JPG"), wall) << "the staged copy stays";
  EXPECT_EQ(ReadFileBytes(QTheme() + "/mybluetheme-wallpaper.cdf"), Cdf(kWallpaperLine));
  EXPECT_EQ(ReadFileBytes(QTheme() + "/mybluetheme-skin-bar.cdf"), Cdf(kUserSkinLine));
  // The theme descriptor is named after the package, while a resource descriptor is named after
  // its URI; hence MyBlue here and mybluetheme above.
  EXPECT_EQ(ReadFileBytes(QTheme() + "/MyBlue.cdf"), Cdf(kUserThemeLine));
  // The skin's URI ends in "-skin-bar" but its file stays "mybluetheme-skin.bar". Its copy fails,
  // and WriteResourceDescriptor tolerates that for the CompiledSkin kind alone.
  EXPECT_FALSE(fs::exists(QTheme() + "/mybluetheme-skin-bar.bar")) << "the skin is not staged";
  ExpectPackage(Output(), {{"mybluetheme-skin.bar", kSkinBytes},
                           {"mybluetheme-wallpaper.jpg", wall},
                           {"mybluetheme-wallpaper.cdf", Cdf(kWallpaperLine)},
                           {"mybluetheme-skin-bar.cdf", Cdf(kUserSkinLine)},
                           {"MyBlue.cdf", Cdf(kUserThemeLine)}});
  // The tolerated copy failure of the skin must not be recorded as an error either.
  EXPECT_NE(converter.GetErrorId(), ErrorResourceNotCopied);
}

// A standard theme swaps the title's base name for "standard-theme" in the URIs. The compiled skin
// and the theme descriptor's file keep the names they have in a user theme.
TEST_F(PackageConversionTest, SystemThemeIsNamedAndFiledAsStandardTheme) {
  std::string song = "ID3 a song";
  std::string input =
      MakeInput("My Blue Theme", "standard", {{"standard_msg_ringtone", "song.MP3", song}});
  CThemeConverter converter;
  ASSERT_TRUE(Convert(converter, input, Output())) << converter.GetErrorText();

  // The extension is lowered on the way, so song.MP3 ends as standard-theme-msg-snd.mp3.
  std::string songLine =
      ResourceCdfLine("standard-theme-msg-snd", "My Blue Theme Message Sound", "audio/mp3",
                      "sounds,system", "standard-theme-msg-snd.mp3", "standard-theme", "messaging");
  // The skin has no usage word, and AddResourceElements then leaves out the content-usage element
  // instead of writing an empty one.
  std::string skinLine =
      ResourceCdfLine("standard-theme-skin-bar", "My Blue Theme Skin", "brew/bar",
                      "resources,system", "mybluetheme-skin.bar", "standard-theme", "");
  // The theme's own descriptor carries neither a preferred URL nor a usage. The skin comes before
  // the sound in the related URIs because MoveSkinUriFirst runs just before the list is written.
  std::string themeLine =
      "<content-descriptor> <content-data>  <content-uri>standard-theme</content-uri>  "
      "<content-name>My Blue Theme</content-name>  "
      "<content-mime-type>binary/x-qcom-theme</content-mime-type>  "
      "<content-storage-mime-type>binary/x-qcom-theme</content-storage-mime-type> "
      "</content-data> <content-attributes>  "
      "<content-categories>themes,system</content-categories>  "
      "<content-network-url>U</content-network-url>  "
      "<content-related-uris>standard-theme-skin-bar,standard-theme-msg-snd"
      "</content-related-uris>  <content-browsable>false</content-browsable> "
      "</content-attributes></content-descriptor>";
  ExpectPackage(Output(), {{"mybluetheme-skin.bar", kSkinBytes},
                           {"standard-theme-msg-snd.mp3", song},
                           {"standard-theme-msg-snd.cdf", Cdf(songLine)},
                           {"standard-theme-skin-bar.cdf", Cdf(skinLine)},
                           {"MyBlue.cdf", Cdf(themeLine)}});
}

// Each resource descriptor appends its URI without a check for repeats, so the preview and the
// wait animation contribute "mybluetheme" twice. Behind the skin the others keep the order of the
// input.
TEST_F(PackageConversionTest, RelatedUrisListEveryDescriptorWithTheSkinFirst) {
  std::string input = MakeInput("My Blue Theme", "normal",
                                {{"standard_ringtone", "ring.mid", "MThd ring"},
                                 {"Idle_Wallpaper", "w.png", "PNG wall"},
                                 {"preview_animation", "prev.gif", "GIF89a"},
                                 {"wait_animation", "wait.3gp", "3gp wait"}});
  CThemeConverter converter;
  ASSERT_TRUE(Convert(converter, input, Output())) << converter.GetErrorText();

  std::string theme = ReadFileBytes(QTheme() + "/MyBlue.cdf");
  std::string related =
      "<content-related-uris>mybluetheme-skin-bar,mybluetheme-incomingcall-snd,"
      "mybluetheme-wallpaper,mybluetheme,mybluetheme</content-related-uris>";
  // Descriptor files hold UTF-16LE, so the expected text has to be converted before it can be
  // found among their bytes.
  EXPECT_NE(theme.find(TextCodec::ToUtf16LeBytes(related)), std::string::npos);
  std::string preview = ResourceCdfLine("mybluetheme", "", "image/gif", "pictures,user",
                                        "mybluetheme.gif", "mybluetheme-theme", "Default");
  std::string wait = ResourceCdfLine("mybluetheme", "", "", "user", "mybluetheme.3gp",
                                     "mybluetheme-theme", "Default");
  // Both resources without a name suffix share one descriptor name; the later one wins.
  EXPECT_EQ(ReadFileBytes(QTheme() + "/mybluetheme.cdf"), Cdf(wait));
  // Keeps the check above meaningful: if both descriptors had the same bytes, it could not tell
  // which write came last.
  EXPECT_NE(Cdf(preview), Cdf(wait));
  // The two animations differ in extension, so both files are packed although they share one
  // descriptor. Where the expected bytes are read back from the theme folder, the comparison shows
  // only that packing left them unchanged.
  ExpectPackage(Output(), {{"mybluetheme-skin.bar", kSkinBytes},
                           {"mybluetheme-incomingcall-snd.mid", "MThd ring"},
                           {"mybluetheme-incomingcall-snd.cdf",
                            ReadFileBytes(QTheme() + "/mybluetheme-incomingcall-snd.cdf")},
                           {"mybluetheme-wallpaper.png", "PNG wall"},
                           {"mybluetheme-wallpaper.cdf",
                            ReadFileBytes(QTheme() + "/mybluetheme-wallpaper.cdf")},
                           {"mybluetheme.gif", "GIF89a"},
                           {"mybluetheme.3gp", "3gp wait"},
                           {"mybluetheme.cdf", Cdf(wait)},
                           {"mybluetheme-skin-bar.cdf", Cdf(kUserSkinLine)},
                           {"MyBlue.cdf", theme}});
}

TEST_F(PackageConversionTest, NonAsciiTitleReachesDescriptorsAndEntryNamesUnchanged) {
  // The title is UTF-8 and mixes accented letters of both cases with a space.
  std::string input =
      MakeInput("Th\xC3\xA8me \xC3\x89t\xC3\xA9", "normal", {{"Idle_Wallpaper", "w.png", "PNG"}});
  CThemeConverter converter;
  ASSERT_TRUE(Convert(converter, input, Output())) << converter.GetErrorText();
  // The base name drops the space and lowers only the ASCII letters: "T" becomes "t", while the
  // capital accented letter, bytes C3 89, keeps its case.
  std::string base = "th\xC3\xA8me\xC3\x89t\xC3\xA9";
  std::string descriptor = ReadFileBytes(QTheme() + "/" + base + "-wallpaper.cdf");
  // Nine characters of two bytes each make 18. The length is given because the literal holds zero
  // bytes, at the first of which a plain C string would end.
  EXPECT_NE(descriptor.find(std::string("T\0h\0\xE8\0m\0e\0 \0\xC9\0t\0\xE9\0", 18)),
            std::string::npos);
  // A carriage return slipped in as a single byte would shift every UTF-16 unit after it.
  EXPECT_EQ(descriptor.find('\r'), std::string::npos);
  ExternalZipCheck::Archive archive = ExternalZipCheck::ReadEntries(Output());
  std::set<std::string> names;
  for (const auto& entry : archive.entries) names.insert(entry.name);
  EXPECT_TRUE(names.count(base + "-wallpaper.png")) << "entry names keep their bytes";
  EXPECT_TRUE(names.count(base + "-skin.bar"));
}

// A package that lacked a file its descriptors name would be taken for a whole one.
TEST_F(PackageConversionTest, FinalNameThatCannotBeWrittenGives13AndNoPackage) {
  std::string input = MakeInput("My Blue Theme", "normal", {{"Idle_Wallpaper", "Wall.JPG", "J"}});
  CThemeConverter converter;
  // A folder occupies the wallpaper's final name, so the copy fails; unlike the skin's, this
  // failure ends the conversion.
  fs::create_directories(QTheme() + "/mybluetheme-wallpaper.jpg");
  EXPECT_FALSE(Convert(converter, input, Output()));
  EXPECT_EQ(converter.GetErrorId(), ErrorResourceNotCopied);
  EXPECT_EQ(converter.GetErrorText(), "ZEL_MSG_Resource_not_copied");
  EXPECT_FALSE(fs::exists(QTheme() + "/MyBlue.cdf")) << "later descriptors are not written";
  EXPECT_FALSE(fs::exists(Output()));
}

// The package leaves "lua" and "exe" files out, and such a name may be a tool's.
TEST_F(PackageConversionTest, FinalNameThatThePackageLeavesOutGives13AndNoToolIsReplaced) {
  // The title "Themec" gives the base name "themec", and the extension is lowered, so anim.LUA
  // also arrives at themec.lua. CopyResourceFile refuses these names before it touches the
  // destination.
  const struct {
    const char* file;
    const char* finalName;
  } cases[] = {{"anim.exe", "themec.exe"}, {"anim.lua", "themec.lua"}, {"anim.LUA", "themec.lua"}};
  for (const auto& c : cases) {
    // A preview animation of a user theme is named after the file base name alone.
    std::string input = MakeInput("Themec", "normal", {{"preview_animation", c.file, "PKG"}});
    CThemeConverter converter;
    EXPECT_FALSE(Convert(converter, input, Output())) << c.file;
    EXPECT_EQ(converter.GetErrorId(), ErrorResourceNotCopied) << c.file;
    EXPECT_NE(ReadFileBytes(QTheme() + "/" + c.finalName), "PKG") << c.file;
    EXPECT_FALSE(fs::exists(Output())) << c.file;
  }
  // Goes further than the check in the loop: after three refusals the tools in the theme folder
  // still hold exactly their own bytes, not just something other than the resource's.
  EXPECT_EQ(ReadFileBytes(QTheme() + "/themec.exe"), Compiler());
  EXPECT_EQ(ReadFileBytes(QTheme() + "/themec.lua"), "-- companion\n");
}

TEST_F(PackageConversionTest, ResourceDescriptorThatCannotBeCreatedGives15AndNoPackage) {
  std::string input = MakeInput("My Blue Theme", "normal", {{"Idle_Wallpaper", "Wall.JPG", "J"}});
  CThemeConverter converter;
  // Only the descriptor's name is blocked. The wallpaper itself is copied first and succeeds,
  // which is why the id is 15 and not 13.
  fs::create_directories(QTheme() + "/mybluetheme-wallpaper.cdf");
  EXPECT_FALSE(Convert(converter, input, Output()));
  EXPECT_EQ(converter.GetErrorId(), ErrorResourceCdfNotCreated);
  EXPECT_EQ(converter.GetErrorText(), "ZEL_MSG_CDF_could_not_be_created");
  EXPECT_FALSE(fs::exists(QTheme() + "/MyBlue.cdf")) << "later descriptors are not written";
  EXPECT_FALSE(fs::exists(Output()));
}

TEST_F(PackageConversionTest, ThemeDescriptorThatCannotBeCreatedGives14AndNoPackage) {
  std::string input = MakeInput("My Blue Theme", "normal", {{"Idle_Wallpaper", "Wall.JPG", "J"}});
  CThemeConverter converter;
  // The theme descriptor is written after those of the resources, so they all succeed before this
  // folder stops the step.
  fs::create_directories(QTheme() + "/MyBlue.cdf");
  EXPECT_FALSE(Convert(converter, input, Output()));
  // The message text is the same as for a resource descriptor; only the id tells the two failures
  // apart.
  EXPECT_EQ(converter.GetErrorId(), ErrorThemeCdfNotCreated);
  EXPECT_EQ(converter.GetErrorText(), "ZEL_MSG_CDF_could_not_be_created");
  EXPECT_FALSE(fs::exists(Output()));
}
