// Decodes uncompressed BMP images (1, 4, 8, 16, 24 and 32 bits a pixel, colour masks
// included) by reading the rows the header describes straight from the bytes; run-length
// compressed BMPs are refused.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ImageDecoding.h"

namespace BmpDecoding {

bool ReadSize(std::string_view bytes, ImageSize& size, std::string& error);

// The pixels as stb_image decoded them: palette and colour-mask images to 8-bit channels by
// repeating their bits, alpha only where a mask gives it (a 32-bit image whose alpha bytes are
// all zero is opaque). Rows shorter than the header says are damage.
bool Decode(std::string_view bytes, uint64_t maxPixels, DecodedImage& image, std::string& error);

}  // namespace BmpDecoding
