// Finds the images of a package that a handset cannot show as the package means them: bytes
// of another format than the name says, of a format a skin cannot hold, damaged bytes, and
// sizes far from the place the image fills.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Finding.h"

namespace ImageCheck {

// Far from the place: an image larger than this many times the place in width or in height,
// or smaller than the place divided by this in both.
inline constexpr int kFarLarger = 2;
inline constexpr int kFarSmaller = 4;

// Where an image goes on the handset's screen: a field of the model's screen layout, or the
// whole screen.
struct Place {
  int width = 0;
  int height = 0;
  std::string what;  // "the field IdleScreen.Clock.face (64 x 64)", "the 128 x 160 screen"
};

struct Image {
  std::string key;
  std::string file;  // as the description names it
  std::string_view bytes;
  bool skinImage = false;        // compiled into the skin, rather than a content file
  std::optional<Place> place;    // none when the model has no screen layout
  bool mayBeSmall = true;        // false for content whose size need not fill its place
};

// The format the file name's extension names ("PNG", "JPEG", "WebP", ...); empty for a name
// of no image format.
std::string FormatOfName(std::string_view file);
// The format the leading bytes hold, the formats no decoder here reads included; empty for
// bytes of no image format known here.
std::string FormatOfBytes(std::string_view bytes);

// The findings of one image, each about its file.
std::vector<Finding> Check(const Image& image);

}  // namespace ImageCheck
