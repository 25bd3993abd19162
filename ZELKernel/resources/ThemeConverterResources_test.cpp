// Tests of the converter's resource step: classification by key and tags, and the copies into
// the output tree.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kernel/ThemeConverter.h"
#include "testing/CompilerAndResourceStepTest.h"
#include "testing/TempFolder.h"
#include "theme/ThemeResource.h"

namespace fs = std::filesystem;
using namespace CompilerAndResourceStep;

// Checks how the converter sorts input resources by key and which files then appear in the output
// tree. The first test loads a tag file and calls ClassifyResource directly; the other two run a
// whole package through Convert and look at the folders afterwards. Skin images belong in
// res/images and the other copied kinds in temp, while colours and unconverted files are copied to
// neither.
TEST_F(CompilerAndResourceStepTest, FixedKeysComeFirstAndOtherKeysGoByTheTags) {
  // Two of the fixed keys get tag lines here as well, to show that the fixed kind wins:
  // "Idle_Wallpaper" stays Wallpaper and "screensaver_animation_external_display" stays
  // Unconverted. "idle_wallpaper" is no fixed key, so its tag line makes it a SkinImage, while
  // "IDLE_WALLPAPER" has no line and stays Unconverted.
  m_tools.WriteFile("convtags/convtag_M2.zel",
                    "idle_wallpaper : A.B.w.Image\n"
                    "Idle_Wallpaper : A.B.x.Image\n"
                    "screensaver_animation_external_display : A.B.s.Image\n"
                    "Idle_Wallpaper  : A.B.y.Image\n"
                    "logo : A.B.l.Image\n");
  CThemeConverter converter;
  ASSERT_TRUE(converter.LocateConvTag("M2"));
  ASSERT_TRUE(converter.ReadConvTag());
  struct Case {
    std::string key;
    ResourceKindEnum kind;
  } cases[] = {
      {"Idle_Wallpaper", Wallpaper},
      {"idle_wallpaper", SkinImage},
      {"IDLE_WALLPAPER", Unconverted},
      {"screensaver_animation_external_display", Unconverted},
      {"text_colors", SkinColors},
      {"pin_input_animation", PinGraphic},
      {"pin_input_image", PinGraphic},
      {"standard_ringtone", IncomingCallSound},
      {"voice_call_ringtone", IncomingCallSound},
      {"logo", SkinImage},
      {"logo ", Unconverted},
      {"", Unconverted},
  };
  for (const auto& c : cases) {
    // Only the key decides the kind, so one path and file name serve for every case.
    CThemeResource resource("/x/file.png", "file.png");
    resource.SetKey(c.key);
    EXPECT_EQ(converter.ClassifyResource(resource), c.kind) << "key '" << c.key << "'";
  }
}

TEST_F(CompilerAndResourceStepTest, ResourcesAreCopiedByKindUnderTheirFileNames) {
  CThemeConverter converter;
  Convert(converter, MakePackage());
  EXPECT_EQ(ReadFileBytes(QTheme() + "/temp/wall.jpg"), "JPEG wall");
  EXPECT_EQ(ReadFileBytes(QTheme() + "/res/images/bg.png"), "PNG background");
  EXPECT_EQ(ReadFileBytes(QTheme() + "/res/images/mail.png"), "PNG mail")
      << "only the file name is used at the destination";
  // The last two entries are files that are copied, but to the other folder; they catch an image
  // put among the staged files, or the reverse.
  for (const char* notCopied : {"temp/skin.col", "res/images/skin.col", "temp/other.bin",
                                "res/images/other.bin", "temp/bg.png", "res/images/wall.jpg"}) {
    EXPECT_FALSE(fs::exists(QTheme() + "/" + notCopied)) << notCopied;
  }
}

TEST_F(CompilerAndResourceStepTest, MissingResourceFileStopsTheCopiesWithId13) {
  CThemeConverter converter;
  // "gone.jpg" is named by the package without a file behind it, and "ring.mid" is listed after
  // it.
  EXPECT_FALSE(Convert(converter, MakePackage({}, {{"Idle_Wallpaper", "gone.jpg"},
                                                   {"standard_ringtone", "ring.mid"}})));
  EXPECT_EQ(converter.GetErrorId(), ErrorResourceNotCopied);
  EXPECT_EQ(converter.GetErrorText(), "ZEL_MSG_Resource_not_copied");
  // CopyResources works in list order and returns at the first failed copy without removing
  // earlier ones, so wall.jpg remains and ring.mid is never reached.
  EXPECT_TRUE(fs::exists(QTheme() + "/temp/wall.jpg")) << "copies before the failure stay";
  EXPECT_FALSE(fs::exists(QTheme() + "/temp/ring.mid"));
  EXPECT_FALSE(fs::exists(m_base / "ZEL_log.txt")) << "the compiler step did not run";
}
