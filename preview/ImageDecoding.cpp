// Decodes skin images through stb_image after checking their format and their header's size.
#include "ImageDecoding.h"

#include <stb_image.h>

#include <climits>
#include <memory>

namespace {

// Memory from stb_image has to go back through stbi_image_free. As the deleter of a unique_ptr
// this also happens on the early returns of DecodeImage.
struct StbFree {
  void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

// substr shortens the prefix length to what is there, so input shorter than the prefix simply
// compares unequal.
bool StartsWith(std::string_view bytes, std::string_view prefix) {
  return bytes.substr(0, prefix.size()) == prefix;
}

// Adding 127 before the division rounds to the nearest value: 200 at alpha 128 gives (25600 + 127)
// / 255 = 100. A channel of 255 gives alpha itself, so no channel exceeds alpha, as cairo's
// premultiplied format requires.
uint32_t Premultiplied(const stbi_uc* rgba) {
  const uint32_t alpha = rgba[3];
  auto scale = [alpha](uint32_t channel) { return (channel * alpha + 127) / 255; };
  return alpha << 24 | scale(rgba[0]) << 16 | scale(rgba[1]) << 8 | scale(rgba[2]);
}

}  // namespace

// Looks at the signature only. Two letters are enough for BMP, so a text starting with "BM" passes
// here and is left to the header check of DecodeImage.
ImageFormat SniffImageFormat(std::string_view bytes) {
  if (StartsWith(bytes, "\x89PNG\r\n\x1a\n")) return ImageFormat::Png;
  if (StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a")) return ImageFormat::Gif;
  if (StartsWith(bytes, "\xFF\xD8\xFF")) return ImageFormat::Jpeg;
  if (StartsWith(bytes, "BM")) return ImageFormat::Bmp;
  return ImageFormat::Unknown;
}

const char* ImageFormatName(ImageFormat format) {
  switch (format) {
    case ImageFormat::Png: return "PNG";
    case ImageFormat::Gif: return "GIF";
    case ImageFormat::Jpeg: return "JPEG";
    case ImageFormat::Bmp: return "BMP";
    case ImageFormat::Unknown: break;
  }
  return "unknown";
}

bool DecodeImage(std::string_view bytes, DecodedImage& image, std::string& error,
                 uint64_t maxPixels) {
  // Cleared before the first check, so a refusal leaves no pixels of an earlier image behind.
  image = DecodedImage{};
  if (SniffImageFormat(bytes) == ImageFormat::Unknown) {
    error = "not a PNG, GIF, JPEG or BMP image";
    return false;
  }
  // stb_image takes the length as an int, so this has to come before the cast.
  if (bytes.size() > static_cast<size_t>(INT_MAX)) {
    error = "image too large";
    return false;
  }
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int length = static_cast<int>(bytes.size());
  int width = 0, height = 0, channels = 0;
  if (!stbi_info_from_memory(data, length, &width, &height, &channels) || width <= 0 ||
      height <= 0) {
    error = "image header unreadable";
    return false;
  }
  // Widened before multiplying: 65535 x 65535 does not fit in a 32-bit int.
  const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  const std::string size = std::to_string(width) + " x " + std::to_string(height) + " pixels";
  if (pixels > maxPixels) {
    error = "image of " + size + " refused (more than " + std::to_string(maxPixels) + " pixels)";
    return false;
  }
  // The pixel count alone lets long, thin images through: 32768 x 1 is far below the limit but too
  // wide.
  if (width > kMaxImageSide || height > kMaxImageSide) {
    error =
        "image of " + size + " refused (a side longer than " + std::to_string(kMaxImageSide) + ")";
    return false;
  }
  int decodedWidth = 0, decodedHeight = 0;
  // The last argument asks for four channels whatever the file holds, which the step of four bytes
  // per pixel below relies on.
  std::unique_ptr<stbi_uc, StbFree> rgba(
      stbi_load_from_memory(data, length, &decodedWidth, &decodedHeight, &channels, 4));
  // The header was read once for the check; the decoder must keep to what it said.
  if (!rgba || decodedWidth != width || decodedHeight != height) {
    const char* reason = rgba ? "size changed" : stbi_failure_reason();
    error = std::string("image data damaged (") + (reason ? reason : "no reason given") + ")";
    return false;
  }
  image.width = width;
  image.height = height;
  image.pixels.resize(static_cast<size_t>(pixels));
  for (size_t i = 0; i < image.pixels.size(); ++i)
    image.pixels[i] = Premultiplied(&rgba.get()[4 * i]);
  return true;
}
