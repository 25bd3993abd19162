// Decodes JPEG images through libjpeg-turbo with the limits its authors advise for untrusted
// input: a bound on the number of scans and on the decoder's memory, and no warning let pass.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ImageDecoding.h"

namespace JpegDecoding {

// A progressive JPEG is read scan by scan over the whole image, so each scan costs as much as
// the image's size: a few bytes of empty scans, repeated, would make a small file take
// minutes. Encoders write about ten; no more than this many are read.
inline constexpr int kMaxScans = 100;

// The memory libjpeg may take for an image of at most maxPixels pixels: a progressive JPEG
// keeps every coefficient of the image, two bytes each, of up to four colour components.
inline constexpr uint64_t MaxDecoderMemory(uint64_t maxPixels) {
  return 8 * maxPixels + (4u << 20);
}

// The size of the frame header, which comes before the first scan.
bool ReadSize(std::string_view bytes, ImageSize& size, std::string& error);

// Greyscale, YCbCr, RGB, CMYK and YCCK images, opaque; any error or warning of libjpeg (damaged
// or missing data) refuses the image.
bool Decode(std::string_view bytes, uint64_t maxPixels, DecodedImage& image, std::string& error);

}  // namespace JpegDecoding
