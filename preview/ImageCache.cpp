// Decodes each image once, charging its header's pixels to the run's budget first.
#include "ImageCache.h"

const CImageCache::Decoded& CImageCache::Decode(std::string_view bytes) {
  auto found = m_decoded.find(bytes);
  if (found != m_decoded.end()) return found->second;
  Decoded& decoded = m_decoded[bytes];
  decoded.format = SniffImageFormat(bytes);
  ImageSize size;
  if (!ReadImageSize(bytes, size, decoded.error)) return decoded;
  const uint64_t pixels = static_cast<uint64_t>(size.width) * size.height;
  // An image over the limit of one is refused by DecodeImage before any work, for nothing.
  if (pixels <= kMaxImagePixels) {
    if (pixels > m_pixelsLeft) {
      decoded.error = "image of " + std::to_string(size.width) + " x " +
                      std::to_string(size.height) + " pixels refused (the images of the run " +
                      "would pass " + std::to_string(kMaxRunPixels) + " pixels)";
      return decoded;
    }
    m_pixelsLeft -= pixels;
  }
  ++m_decodings;
  DecodeImage(bytes, decoded.image, decoded.error);
  return decoded;
}

bool SkinImageBytes(const CSkin& skin, std::string_view skinBytes, uint32_t index,
                    std::string_view& bytes, std::string& error) {
  if (index >= skin.images.size()) {
    error = "the skin lists no such image";
    return false;
  }
  const CSkin::Image& image = skin.images[index];
  if (image.offset > skinBytes.size() || image.size > skinBytes.size() - image.offset) {
    error = image.path + ": the image's bytes lie outside the skin";
    return false;
  }
  bytes = skinBytes.substr(image.offset, image.size);
  return true;
}
