// The images of one preview run, each decoded once and kept for the picture and the report
// page alike, within one budget of pixels for the whole run; where a skin's image lies.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "ImageDecoding.h"
#include "Skin.h"

class CImageCache {
 public:
  // Four images at the limit of one (64 Mpixels, 256 MiB of pixels kept): however many images
  // a package holds, a run decodes no more than this. An image is charged the size its header
  // claims when its decoding starts, whether it then decodes or not.
  static constexpr uint64_t kMaxRunPixels = 4 * kMaxImagePixels;

  struct Decoded {
    ImageFormat format = ImageFormat::Unknown;
    DecodedImage image;
    std::string error;  // empty when the image decoded
  };

  // The image of these bytes, decoded on first use. The bytes are its key: they must stay where
  // they are while the cache lives, as a package's entries and a skin's images do.
  const Decoded& Decode(std::string_view bytes);

  // How many decodings were started.
  size_t Decodings() const { return m_decodings; }

 private:
  std::map<std::string_view, Decoded> m_decoded;
  uint64_t m_pixelsLeft = kMaxRunPixels;
  size_t m_decodings = 0;
};

// Where the image the skin lists at `index` lies in the skin's bytes; false with the reason when
// the skin lists no such image or its bytes lie outside.
bool SkinImageBytes(const CSkin& skin, std::string_view skinBytes, uint32_t index,
                    std::string_view& bytes, std::string& error);
