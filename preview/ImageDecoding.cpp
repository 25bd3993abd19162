// Sniffs an image's format and hands it to the decoder of that format; the size check that
// every decoder makes before it allocates.
#include "ImageDecoding.h"

#include <climits>

#include "BmpDecoding.h"
#include "GifDecoding.h"
#include "JpegDecoding.h"
#include "PngDecoding.h"

namespace {

// Chooses a decoder by the leading bytes of an image, whatever its name says. ReadImageSize and
// DecodeImage both go through DecodableFormat, which supplies the message when there is no decoder
// to call; after that the chosen decoder reports its own errors. ImageSizeAllowed is the shared
// check of a claimed size against the limits.
bool StartsWith(std::string_view bytes, std::string_view prefix) {
  return bytes.substr(0, prefix.size()) == prefix;
}

// The format of bytes a decoder may be handed, or Unknown with the message.
ImageFormat DecodableFormat(std::string_view bytes, std::string& error) {
  const ImageFormat format = SniffImageFormat(bytes);
  if (format == ImageFormat::Unknown) {
    error = "not a PNG, GIF, JPEG or BMP image";
  } else if (bytes.size() > static_cast<size_t>(INT_MAX)) {
    // Returning Unknown sends the caller past its decoders with this message kept, although the
    // format itself was recognised.
    error = "image too large";
    return ImageFormat::Unknown;
  }
  return format;
}

}  // namespace

ImageFormat SniffImageFormat(std::string_view bytes) {
  // None of these prefixes contains a zero byte, so each literal converts to a view of its full
  // length.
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

bool ReadImageSize(std::string_view bytes, ImageSize& size, std::string& error) {
  // Cleared first, so that bytes of no known format leave a size of 0 x 0 and not an earlier
  // result.
  size = ImageSize{};
  switch (DecodableFormat(bytes, error)) {
    case ImageFormat::Png: return PngDecoding::ReadSize(bytes, size, error);
    case ImageFormat::Gif: return GifDecoding::ReadSize(bytes, size, error);
    case ImageFormat::Jpeg: return JpegDecoding::ReadSize(bytes, size, error);
    case ImageFormat::Bmp: return BmpDecoding::ReadSize(bytes, size, error);
    case ImageFormat::Unknown: break;
  }
  return false;
}

bool DecodeImage(std::string_view bytes, DecodedImage& image, std::string& error,
                 uint64_t maxPixels) {
  image = DecodedImage{};
  bool decoded = false;
  switch (DecodableFormat(bytes, error)) {
    case ImageFormat::Png: decoded = PngDecoding::Decode(bytes, maxPixels, image, error); break;
    case ImageFormat::Gif: decoded = GifDecoding::Decode(bytes, maxPixels, image, error); break;
    case ImageFormat::Jpeg: decoded = JpegDecoding::Decode(bytes, maxPixels, image, error); break;
    case ImageFormat::Bmp: decoded = BmpDecoding::Decode(bytes, maxPixels, image, error); break;
    case ImageFormat::Unknown: break;
  }
  // Drops whatever a decoder stored before it failed, so a caller gets either a whole image or an
  // empty one.
  if (!decoded) image = DecodedImage{};
  return decoded;
}

bool ImageSizeAllowed(uint32_t width, uint32_t height, uint64_t maxPixels, std::string& error) {
  if (width == 0 || height == 0) {
    error = "image header unreadable (no pixels)";
    return false;
  }
  // Widened before multiplying: in 32 bits, 65536 x 65536 would wrap to 0 and pass the limit.
  const uint64_t pixels = static_cast<uint64_t>(width) * height;
  const std::string size = std::to_string(width) + " x " + std::to_string(height) + " pixels";
  if (pixels > maxPixels) {
    error = "image of " + size + " refused (more than " + std::to_string(maxPixels) + " pixels)";
    return false;
  }
  // A long, thin image can stay within the pixel limit, so the sides are checked as well. An image
  // that breaks both limits is reported for its pixels.
  if (width > kMaxImageSide || height > kMaxImageSide) {
    error =
        "image of " + size + " refused (a side longer than " + std::to_string(kMaxImageSide) + ")";
    return false;
  }
  return true;
}
