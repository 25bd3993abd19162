// Tests of the fixed input keys and the kinds they name.
#include "resources/ResourceKind.h"

#include <gtest/gtest.h>

#include <string>

// Checks FixedResourceKind against a list of keys and kinds written out a second time here, so
// that a changed or swapped entry in the table makes a test fail. The first test expects each
// listed key to give its kind, and the second expects near misses to give none. A key added to the
// table needs its own row here to be covered.
TEST(ResourceKind, EveryFixedKeyNamesItsKind) {
  struct Case {
    std::string key;
    ResourceKindEnum kind;
  } cases[] = {
      {"netsearch_animation", NetSearchAnimation},
      {"preview_animation", PreviewAnimation},
      {"pin_input_animation", PinGraphic},
      {"pin_input_image", PinGraphic},
      {"incorrect_pin_input_animation", IncorrectPinGraphic},
      {"Idle_Wallpaper", Wallpaper},
      {"open_clam_melody", ClamshellOpenMelody},
      {"close_clam_melody", ClamshellCloseMelody},
      {"open_slider_melody", SliderOpenMelody},
      {"close_slider_melody", SliderCloseMelody},
      {"standard_msg_ringtone", MessageSound},
      {"standard_ringtone", IncomingCallSound},
      {"voice_call_ringtone", IncomingCallSound},
      {"video_call_ringtone", VideoCallMelody},
      {"standard_distlist_ringtone", DistListRingtone},
      {"switch_on_animation", PowerUpAnimation},
      {"switch_on_melody", PowerUpSound},
      {"switch_off_animation", PowerDownAnimation},
      {"switch_off_melody", PowerDownSound},
      {"wait_animation", WaitAnimation},
      {"screensaver_image", ScreensaverImage},
      {"screensaver_type", ScreensaverType},
      {"netsearch_animation_external", NetSearchAnimationExt},
      {"switch_off_animation_external", PowerDownAnimationExt},
      {"switch_on_animation_external", PowerUpAnimationExt},
      {"wallpaper_external", WallpaperExt},
      {"text_colors", SkinColors},
      {"screensaver_animation_external_display", Unconverted},
  };
  for (const auto& c : cases) {
    std::optional<ResourceKindEnum> kind = FixedResourceKind(c.key);
    // Stops the test before the optional is read below, as reading an empty one is undefined.
    ASSERT_TRUE(kind.has_value()) << "key '" << c.key << "'";
    EXPECT_EQ(*kind, c.kind) << "key '" << c.key << "'";
  }
}

TEST(ResourceKind, OtherKeysAreNotFixedKeys) {
  // Near misses of real keys: other case, added spaces, a carriage return left from a line end,
  // and mere beginnings such as "standard". "Idle_Wallpaper" has 14 characters, so the length 15
  // keeps the NUL byte in the string. "18" is the number of SkinImage, a kind that no fixed key
  // names.
  const std::string cases[] = {
      "idle_wallpaper",
      "IDLE_WALLPAPER",
      "Idle_Wallpaper ",
      " Idle_Wallpaper",
      "Idle_Wallpaper\r",
      std::string("Idle_Wallpaper\0", 15),
      "",
      "Text_colors",
      "standard",
      "standard_ringtone_",
      "screensaver_animation_external",
      "skin_image",
      "18",
  };
  for (const auto& key : cases) {
    EXPECT_FALSE(FixedResourceKind(key).has_value()) << "key '" << key << "'";
  }
}
