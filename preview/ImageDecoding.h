// Decodes the images a skin embeds (PNG, GIF's first frame, JPEG, BMP) into pixels that cairo
// draws, refusing any image whose header promises more pixels than the limit before decoding it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class ImageFormat { Unknown, Png, Gif, Jpeg, Bmp };

// 16 Mpixels (4096 x 4096, 64 MiB of pixels): far above any handset screen, far below what a
// crafted header of a few bytes could make a decoder allocate.
inline constexpr uint64_t kMaxImagePixels = 4096ull * 4096ull;
// The widest and tallest image cairo draws.
inline constexpr int kMaxImageSide = 32767;

struct DecodedImage {
  int width = 0;
  int height = 0;
  // Rows top to bottom, one 32-bit word per pixel: alpha in the high byte, then red, green and
  // blue premultiplied by alpha (cairo's ARGB32 in native byte order).
  std::vector<uint32_t> pixels;
};

// The format the leading bytes name; only these four are ever handed to the decoder.
ImageFormat SniffImageFormat(std::string_view bytes);
const char* ImageFormatName(ImageFormat format);

// Decodes the bytes; false with a message (unknown format, header unreadable, too many pixels
// or a side too long, pixel data damaged) and an empty image otherwise.
bool DecodeImage(std::string_view bytes, DecodedImage& image, std::string& error,
                 uint64_t maxPixels = kMaxImagePixels);
