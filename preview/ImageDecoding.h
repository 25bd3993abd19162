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

// The size an image's header claims.
struct ImageSize {
  uint32_t width = 0;
  uint32_t height = 0;
};

// The format the leading bytes name; only these four are ever handed to the decoder.
ImageFormat SniffImageFormat(std::string_view bytes);
const char* ImageFormatName(ImageFormat format);

// The size the header claims, read without decoding any pixel; false with the message that
// DecodeImage would give when the format is unknown or the header unreadable.
bool ReadImageSize(std::string_view bytes, ImageSize& size, std::string& error);

// Decodes the bytes; false with a message (unknown format, header unreadable, too many pixels
// or a side too long, pixel data damaged or larger than its size needs) and an empty image
// otherwise. The work and the memory of one call are bounded by maxPixels, whatever the bytes
// hold: no decoder allocates for more pixels than that, a PNG's data is never inflated past
// what its rows need, and a JPEG's scans and its decoder's memory are limited (JpegDecoding.h).
bool DecodeImage(std::string_view bytes, DecodedImage& image, std::string& error,
                 uint64_t maxPixels = kMaxImagePixels);

// The check every decoder makes on the header's size before it allocates anything for the
// pixels: both sides at least one pixel and at most kMaxImageSide, and at most maxPixels.
bool ImageSizeAllowed(uint32_t width, uint32_t height, uint64_t maxPixels, std::string& error);

// A straight (not premultiplied) colour as one pixel of DecodedImage.
inline uint32_t PremultipliedPixel(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) {
  auto scale = [alpha](uint32_t channel) { return (channel * alpha + 127) / 255; };
  return alpha << 24 | scale(red) << 16 | scale(green) << 8 | scale(blue);
}
