// The fixed input keys and the resource kinds they name.
#include "resources/ResourceKind.h"

#include <unordered_map>

namespace {

// Holds the fixed input keys and their kinds in one hash table, which the exact lookup and the
// full listing both read. The table is built on first use and lives until the program ends. Its
// keys are views of string literals, so views passed on to callers stay valid. Two keys may share
// a kind, as both pin_input keys do, so a kind does not lead back to a single key.
const std::unordered_map<std::string_view, ResourceKindEnum>& FixedKeys() {
  static const std::unordered_map<std::string_view, ResourceKindEnum> keys = {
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
  return keys;
}

}  // namespace

std::optional<ResourceKindEnum> FixedResourceKind(std::string_view key) {
  auto found = FixedKeys().find(key);
  if (found == FixedKeys().end()) return std::nullopt;
  // Unconverted can be a found kind too: "screensaver_animation_external_display" returns it
  // rather than nothing, and CThemeConverter::ClassifyResource then never looks at that key's
  // tags.
  return found->second;
}

std::vector<std::pair<std::string_view, ResourceKindEnum>> FixedResourceKeys() {
  // A copy in the order of the hash table, which is unspecified; callers that need a stable order
  // must sort it.
  return {FixedKeys().begin(), FixedKeys().end()};
}
