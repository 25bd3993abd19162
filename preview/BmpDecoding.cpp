// Reads the BMP file and info headers, then converts each row in place of a decoder library:
// the pixel data of an uncompressed BMP is exactly the rows its header fixes, so the work and
// the memory are those of the header's size, checked before anything is allocated.
#include "BmpDecoding.h"

#include <algorithm>
#include <bit>

namespace {

// Field offsets in the readers below count from the start of the file, so the info header starts
// at 14 and its first field, its own size, is read there.
constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kUncompressed = 0;
constexpr uint32_t kColourMasks = 3;

// Filled by ReadHeader, which checks the fields against each other and the byte count; Decode and
// ReadRow rely on those checks and do not repeat them.
struct Header {
  uint32_t width = 0;
  uint32_t height = 0;
  bool topDown = false;
  int bitsPerPixel = 0;
  uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
  // Set only for uncompressed 32-bit images, where the fourth byte may be mere filling; Decode
  // settles it once it has seen the pixels.
  bool zeroAlphaIsOpaque = false;
  size_t paletteAt = 0;
  size_t paletteEntries = 0;
  size_t paletteEntrySize = 4;
  size_t pixelsAt = 0;
};

// The caller must have checked that the bytes exist. The casts to uint8_t matter where char is
// signed: a byte of 0x80 or more would otherwise spread its sign over the upper bits.
uint32_t Little16(std::string_view bytes, size_t at) {
  return static_cast<uint8_t>(bytes[at]) |
         static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8;
}

uint32_t Little32(std::string_view bytes, size_t at) {
  return Little16(bytes, at) | Little16(bytes, at + 2) << 16;
}

// Returns false so that a check can set the message and leave in one statement.
bool Unreadable(std::string& error, const char* why) {
  error = std::string("image header unreadable (") + why + ")";
  return false;
}

// The colour masks: those of the header for colour-mask images, the fixed ones otherwise.
bool ReadMasks(std::string_view bytes, size_t infoSize, uint32_t compression, Header& header,
               std::string& error) {
  if (compression == kColourMasks) {
    if (header.bitsPerPixel != 16 && header.bitsPerPixel != 32) {
      return Unreadable(error, "colour masks need 16 or 32 bits a pixel");
    }
    // After an info header of 40 bytes, or inside a longer one, at the same place.
    const size_t masksAt = kFileHeaderSize + 40;
    // The alpha mask is read only where the info header holds it: with 56 bytes the header ends at
    // 70, just after four masks from 54. After a 40-byte header only three masks follow.
    const size_t count = infoSize >= 56 ? 4 : 3;
    if (bytes.size() < masksAt + 4 * count) return Unreadable(error, "cut in its colour masks");
    for (size_t i = 0; i < count; ++i) header.masks[i] = Little32(bytes, masksAt + 4 * i);
    // Channel gives 255 for an empty mask, which suits a missing alpha but would turn a missing
    // colour into full intensity.
    if (!header.masks[0] || !header.masks[1] || !header.masks[2]) {
      return Unreadable(error, "a colour mask is empty");
    }
  } else if (header.bitsPerPixel == 16) {
    // Five bits a channel with the top bit unused; the alpha mask stays 0, so these pixels come
    // out opaque.
    header.masks[0] = 0x7C00;
    header.masks[1] = 0x03E0;
    header.masks[2] = 0x001F;
  } else if (header.bitsPerPixel == 32) {
    header.masks[0] = 0x00FF0000;
    header.masks[1] = 0x0000FF00;
    header.masks[2] = 0x000000FF;
    header.masks[3] = 0xFF000000;
    header.zeroAlphaIsOpaque = true;
  }
  // Channel indexes its nine-entry tables by the number of bits in the mask, so more than 8 would
  // read past their end.
  for (uint32_t mask : header.masks) {
    if (std::popcount(mask) > 8) return Unreadable(error, "a colour mask wider than 8 bits");
  }
  return true;
}

bool ReadHeader(std::string_view bytes, Header& header, std::string& error) {
  // 18 bytes reach just past the info header's size field; the check after it covers the remaining
  // fields, whose place depends on that size.
  if (bytes.size() < kFileHeaderSize + 4) return Unreadable(error, "cut in its header");
  const uint32_t pixelsAt = Little32(bytes, 10);
  const uint32_t infoSize = Little32(bytes, 14);
  if (infoSize != 12 && infoSize != 40 && infoSize != 56 && infoSize != 108 && infoSize != 124) {
    return Unreadable(error, "no such BMP header");
  }
  if (bytes.size() < kFileHeaderSize + infoSize) return Unreadable(error, "cut in its header");
  uint32_t planes = 0;
  uint32_t compression = kUncompressed;
  // The 12-byte header has unsigned 16-bit sizes, no compression field and palette entries of
  // three bytes. Its rows always run bottom-up.
  if (infoSize == 12) {
    header.width = Little16(bytes, 18);
    header.height = Little16(bytes, 20);
    planes = Little16(bytes, 22);
    header.bitsPerPixel = static_cast<int>(Little16(bytes, 24));
    header.paletteEntrySize = 3;
  } else {
    const auto width = static_cast<int32_t>(Little32(bytes, 18));
    const auto height = static_cast<int32_t>(Little32(bytes, 22));
    // A negative height means rows stored top-down, but INT32_MIN has no positive counterpart in
    // 32 bits, so negating it below would overflow.
    if (width < 0 || height == INT32_MIN) return Unreadable(error, "a negative size");
    header.width = static_cast<uint32_t>(width);
    header.topDown = height < 0;
    header.height = static_cast<uint32_t>(height < 0 ? -height : height);
    planes = Little16(bytes, 26);
    header.bitsPerPixel = static_cast<int>(Little16(bytes, 28));
    compression = Little32(bytes, 30);
  }
  if (planes != 1) return Unreadable(error, "not one plane");
  const int bits = header.bitsPerPixel;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
    return Unreadable(error, "no such number of bits a pixel");
  }
  if (compression != kUncompressed && compression != kColourMasks) {
    return Unreadable(error, "compressed BMP data is not supported");
  }
  if (!ReadMasks(bytes, infoSize, compression, header, error)) return false;
  header.paletteAt = kFileHeaderSize + infoSize;
  size_t dataAt = header.paletteAt;
  // The three masks after a 40-byte header take 12 bytes, so pixels can start at 66 at the
  // earliest. paletteAt needs no such shift: masks come only with 16 or 32 bits, which have no
  // palette.
  if (compression == kColourMasks && infoSize == 40) dataAt += 12;
  // Keeping pixelsAt within the bytes also keeps Decode's subtraction of it from wrapping. An
  // offset equal to the size passes here and leaves no bytes for rows.
  if (pixelsAt < dataAt || pixelsAt > bytes.size()) return Unreadable(error, "no place for pixels");
  header.pixelsAt = pixelsAt;
  // For example, 8 bits with a 40-byte header and pixels at 118 gives (118 - 54) / 4 = 16 entries,
  // though the bits could name 256. The upper limit also keeps the count within Decode's array of
  // 256.
  if (bits <= 8) {
    // As many entries as lie between the header and the pixels, up to what the bits can name.
    header.paletteEntries = std::min<size_t>(
        (pixelsAt - header.paletteAt) / header.paletteEntrySize, size_t{1} << bits);
    if (header.paletteEntries == 0) return Unreadable(error, "no palette");
  }
  return true;
}

// A masked channel as 8 bits: the mask's bits moved to the top of a byte, then repeated below
// themselves to fill it.
uint32_t Channel(uint32_t value, uint32_t mask) {
  // Without an alpha mask each pixel is opaque.
  if (mask == 0) return 255;
  static constexpr uint32_t kRepeat[9] = {0, 0xff, 0x55, 0x49, 0x11, 0x21, 0x41, 0x81, 0x01};
  static constexpr int kShift[9] = {0, 0, 0, 1, 0, 2, 4, 6, 0};
  // Moves the mask's highest bit to bit 7. For mask 0x03E0 and a value with all its bits set: the
  // highest bit is 9, the shift 2, giving 0xF8; dropping the 3 empty low bits leaves 31, and 31 *
  // 0x21 >> 2 is 255. A mask of 0x001F gives -3, a shift to the left.
  const int shift = 31 - std::countl_zero(mask) - 7;
  const int bits = std::popcount(mask);
  value &= mask;
  value = shift < 0 ? value << -shift : value >> shift;
  value >>= 8 - bits;
  return (value * kRepeat[bits]) >> kShift[bits];
}

// Straight ARGB, not yet premultiplied.
uint32_t Argb(uint32_t alpha, uint32_t red, uint32_t green, uint32_t blue) {
  return alpha << 24 | red << 16 | green << 8 | blue;
}

void ReadRow(std::string_view bytes, const Header& header, const uint32_t* palette, size_t at,
             uint32_t* out) {
  // Decode has checked that the row lies within the bytes, so nothing is checked here.
  const auto* row = reinterpret_cast<const uint8_t*>(bytes.data()) + at;
  const int bits = header.bitsPerPixel;
  for (uint32_t x = 0; x < header.width; ++x) {
    switch (bits) {
      case 1:
      case 4:
      case 8: {
        const size_t bit = static_cast<size_t>(x) * bits;
        // The leftmost pixel sits in the highest bits. With 4 bits, x = 3 starts at bit 12: byte
        // 1, shift 8 - 4 - 4 = 0, the low half.
        const uint32_t index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        // A short palette leaves indexes without a colour; they become opaque black, and the unset
        // part of the palette array is never read.
        out[x] = index < header.paletteEntries ? palette[index] : Argb(255, 0, 0, 0);
        break;
      }
      case 24: out[x] = Argb(255, row[3 * x + 2], row[3 * x + 1], row[3 * x]); break;
      default: {
        const uint32_t value = bits == 16 ? static_cast<uint32_t>(row[2 * x] | row[2 * x + 1] << 8)
                                          : Little32(bytes, at + 4 * static_cast<size_t>(x));
        out[x] = Argb(Channel(value, header.masks[3]), Channel(value, header.masks[0]),
                      Channel(value, header.masks[1]), Channel(value, header.masks[2]));
      }
    }
  }
}

}  // namespace

namespace BmpDecoding {

// Needs a header that passes all of ReadHeader's checks, but neither limits the size nor looks
// whether the rows are there.
bool ReadSize(std::string_view bytes, ImageSize& size, std::string& error) {
  Header header;
  if (!ReadHeader(bytes, header, error)) return false;
  size = {header.width, header.height};
  return true;
}

bool Decode(std::string_view bytes, uint64_t maxPixels, DecodedImage& image, std::string& error) {
  Header header;
  if (!ReadHeader(bytes, header, error) ||
      !ImageSizeAllowed(header.width, header.height, maxPixels, error)) {
    return false;
  }
  // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits need 15 bytes and take 16.
  const size_t stride = (static_cast<size_t>(header.width) * header.bitsPerPixel + 31) / 32 * 4;
  // The last row may lack its padding.
  const size_t lastRow = (static_cast<size_t>(header.width) * header.bitsPerPixel + 7) / 8;
  if (bytes.size() - header.pixelsAt < stride * (header.height - 1) + lastRow) {
    error = "image data damaged (its rows end early)";
    return false;
  }
  uint32_t palette[256];
  for (size_t i = 0; i < header.paletteEntries; ++i) {
    const size_t at = header.paletteAt + i * header.paletteEntrySize;
    // Entries are stored blue, green, red; a fourth byte, where there is one, is ignored.
    palette[i] = Argb(255, static_cast<uint8_t>(bytes[at + 2]), static_cast<uint8_t>(bytes[at + 1]),
                      static_cast<uint8_t>(bytes[at]));
  }
  image.width = static_cast<int>(header.width);
  image.height = static_cast<int>(header.height);
  image.pixels.resize(static_cast<size_t>(header.width) * header.height);
  bool anyAlpha = false;
  for (uint32_t y = 0; y < header.height; ++y) {
    // Without topDown the first stored row is the lowest: of 3 rows, row 0 goes to output row 2.
    const uint32_t outRow = header.topDown ? y : header.height - 1 - y;
    uint32_t* out = &image.pixels[static_cast<size_t>(outRow) * header.width];
    ReadRow(bytes, header, palette, header.pixelsAt + stride * y, out);
    for (uint32_t x = 0; x < header.width; ++x) anyAlpha = anyAlpha || (out[x] >> 24) != 0;
  }
  // Known only after the last row, so premultiplying waits for a second pass; done row by row with
  // alpha 0, it would already have lost the colours.
  const bool opaque = header.zeroAlphaIsOpaque && !anyAlpha;
  for (uint32_t& pixel : image.pixels) {
    pixel = PremultipliedPixel(pixel >> 16 & 0xFF, pixel >> 8 & 0xFF, pixel & 0xFF,
                               opaque ? 255 : pixel >> 24);
  }
  return true;
}

}  // namespace BmpDecoding
