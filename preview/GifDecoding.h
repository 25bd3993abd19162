// Decodes the first frame of GIF images through giflib, onto the logical screen it is drawn on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ImageDecoding.h"

namespace GifDecoding {

// The size of the logical screen, which is the size of the decoded image.
bool ReadSize(std::string_view bytes, ImageSize& size, std::string& error);

// The first frame on a transparent screen (or, where the screen names a background colour
// other than the first, on that colour where the frame does not reach); the frame's
// transparent colour and indices past its colour table stay transparent. The screen and the
// frame, which must lie inside it, are checked against maxPixels before anything is allocated
// for them.
bool Decode(std::string_view bytes, uint64_t maxPixels, DecodedImage& image, std::string& error);

}  // namespace GifDecoding
