// Decodes PNG images through libpng, with its limits on and the image data's inflated size
// bounded by what the header's rows need.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ImageDecoding.h"

namespace PngDecoding {

// Ancillary chunks are skipped unread (all but tRNS); these limits hold for any that libpng
// still keeps, and for every chunk it buffers.
inline constexpr uint32_t kChunkCacheMax = 64;
inline constexpr size_t kChunkMallocMax = 1u << 20;

// The width and height of the IHDR chunk, which must come first.
bool ReadSize(std::string_view bytes, ImageSize& size, std::string& error);

// The bytes the image data inflates to: one filter byte and the packed pixels per row, of each
// interlacing pass.
uint64_t InflatedDataSize(uint32_t width, uint32_t height, int bitDepth, int colourType,
                          bool interlaced);

bool Decode(std::string_view bytes, uint64_t maxPixels, DecodedImage& image, std::string& error);

}  // namespace PngDecoding
