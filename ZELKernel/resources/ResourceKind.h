// The kinds of resources and the fixed input keys that name them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

enum ResourceKindEnum : int32_t {
  NetSearchAnimation = 0,
  PreviewAnimation = 1,
  PinGraphic = 2,
  IncorrectPinGraphic = 3,
  Wallpaper = 4,
  ClamshellOpenMelody = 5,
  ClamshellCloseMelody = 6,
  SliderOpenMelody = 7,
  SliderCloseMelody = 8,
  MessageSound = 9,
  IncomingCallSound = 10,
  VideoCallMelody = 11,
  DistListRingtone = 12,
  PowerUpAnimation = 13,
  PowerUpSound = 14,
  PowerDownAnimation = 15,
  PowerDownSound = 16,
  WaitAnimation = 17,
  SkinImage = 18,
  ScreensaverImage = 19,
  ScreensaverType = 20,
  NetSearchAnimationExt = 21,
  PowerDownAnimationExt = 22,
  PowerUpAnimationExt = 23,
  WallpaperExt = 24,
  SkinColors = 26,
  Unconverted = 27,
  CompiledSkin = 29,
};

// The kind of one of the fixed input keys (compared exactly); none for any other key.
std::optional<ResourceKindEnum> FixedResourceKind(std::string_view key);
// Every fixed input key with its kind.
std::vector<std::pair<std::string_view, ResourceKindEnum>> FixedResourceKeys();
