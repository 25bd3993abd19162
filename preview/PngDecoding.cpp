// Decodes PNG images through libpng from memory. Before libpng sees the bytes, the header's size
// is checked and the image data is inflated once into a small scratch buffer to see that it
// ends within the size its rows need: libpng itself, after the last row, inflates whatever data
// follows to its end (without keeping it), which a few kilobytes of data can make take minutes.
#include "PngDecoding.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kSignatureSize = 8;
// The signature, then the IHDR chunk: length, type, 13 bytes of data, CRC.
constexpr size_t kHeaderEnd = kSignatureSize + 8 + 13 + 4;

struct Header {
  uint32_t width = 0;
  uint32_t height = 0;
  int bitDepth = 0;
  int colourType = 0;
  bool interlaced = false;
};

uint32_t BigEndian32(const unsigned char* bytes) {
  return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
         static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
}

const unsigned char* Data(std::string_view bytes) {
  return reinterpret_cast<const unsigned char*>(bytes.data());
}

// Bits per pixel of a valid colour type and depth; 0 for any other combination.
int BitsPerPixel(int bitDepth, int colourType) {
  const bool wide = bitDepth == 8 || bitDepth == 16;
  const bool narrow = bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8;
  switch (colourType) {
    case 0: return wide || narrow ? bitDepth : 0;  // grey
    case 2: return wide ? 3 * bitDepth : 0;        // RGB
    case 3: return narrow ? bitDepth : 0;          // palette
    case 4: return wide ? 2 * bitDepth : 0;        // grey and alpha
    case 6: return wide ? 4 * bitDepth : 0;        // RGBA
    default: return 0;
  }
}

bool ReadHeader(std::string_view bytes, Header& header, std::string& error) {
  const unsigned char* data = Data(bytes);
  if (bytes.size() < kHeaderEnd || BigEndian32(data + 8) != 13 ||
      std::memcmp(data + 12, "IHDR", 4) != 0) {
    error = "image header unreadable (no IHDR chunk)";
    return false;
  }
  header.width = BigEndian32(data + 16);
  header.height = BigEndian32(data + 20);
  header.bitDepth = data[24];
  header.colourType = data[25];
  header.interlaced = data[28] == 1;
  if (BitsPerPixel(header.bitDepth, header.colourType) == 0 || data[28] > 1) {
    error = "image header unreadable (no such colour type, depth or interlacing)";
    return false;
  }
  return true;
}

struct Inflater {
  z_stream stream{};
  bool open = false;
  Inflater() { open = inflateInit(&stream) == Z_OK; }
  ~Inflater() {
    if (open) inflateEnd(&stream);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
};

enum class Inflated { Within, Beyond, Unchecked };

// Inflates the data of the first run of IDAT chunks into a scratch buffer, stopping as soon as
// more than `limit` bytes came out. Damaged data counts as within: libpng reports it.
Inflated InflateImageData(std::string_view bytes, uint64_t limit) {
  Inflater inflater;
  if (!inflater.open) return Inflated::Unchecked;
  std::array<unsigned char, 32768> scratch;
  uint64_t produced = 0;
  bool inImageData = false;
  size_t at = kSignatureSize;
  while (bytes.size() - at >= 8) {
    const uint64_t length = BigEndian32(Data(bytes) + at);
    const bool imageData = std::memcmp(Data(bytes) + at + 4, "IDAT", 4) == 0;
    if (inImageData && !imageData) break;
    inImageData = imageData;
    const size_t dataAt = at + 8;
    const size_t available = static_cast<size_t>(std::min<uint64_t>(length, bytes.size() - dataAt));
    if (imageData) {
      z_stream& z = inflater.stream;
      z.next_in = const_cast<Bytef*>(Data(bytes) + dataAt);
      z.avail_in = static_cast<uInt>(available);
      do {
        z.next_out = scratch.data();
        z.avail_out = static_cast<uInt>(scratch.size());
        const int result = inflate(&z, Z_NO_FLUSH);
        produced += scratch.size() - z.avail_out;
        if (produced > limit) return Inflated::Beyond;
        if (result == Z_BUF_ERROR) break;  // this chunk's data is used up
        // The end of the stream, or damage that libpng reports.
        if (result != Z_OK) return Inflated::Within;
      } while (z.avail_in > 0 || z.avail_out == 0);
    }
    if (available < length || bytes.size() - dataAt - available < 4) break;
    at = dataAt + available + 4;
  }
  return Inflated::Within;
}

// Everything libpng's callbacks and the two reading steps share. It holds no C++ object with a
// destructor, as libpng's errors leave through longjmp.
struct PngRead {
  png_structp png = nullptr;
  png_infop info = nullptr;
  const unsigned char* data = nullptr;
  size_t size = 0;
  size_t at = 0;
  char message[200] = "";
};

void OnPngError(png_structp png, png_const_charp message) {
  auto* read = static_cast<PngRead*>(png_get_error_ptr(png));
  std::snprintf(read->message, sizeof read->message, "%s", message);
  png_longjmp(png, 1);
}

// A warning (a damaged ancillary chunk, a slip libpng mends) changes no pixel; it is dropped, as
// nothing in the library prints.
void OnPngWarning(png_structp, png_const_charp) {}

void OnPngRead(png_structp png, png_bytep out, size_t length) {
  auto* read = static_cast<PngRead*>(png_get_io_ptr(png));
  if (length > read->size - read->at) png_error(png, "the data ends early");
  std::memcpy(out, read->data + read->at, length);
  read->at += length;
}

// Reads the chunks up to the image data with libpng's limits on, and sets the transforms that
// give every image as 8-bit RGBA rows. False with the message in `read`.
bool StartRead(PngRead* read, png_uint_32 sideLimit, int* passes, size_t* rowBytes) {
  if (setjmp(png_jmpbuf(read->png))) return false;
  png_set_user_limits(read->png, sideLimit, sideLimit);
  png_set_chunk_cache_max(read->png, PngDecoding::kChunkCacheMax);
  png_set_chunk_malloc_max(read->png, PngDecoding::kChunkMallocMax);
  png_set_keep_unknown_chunks(read->png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_set_read_fn(read->png, read, OnPngRead);
  png_read_info(read->png, read->info);
  png_set_expand(read->png);
  png_set_strip_16(read->png);
  png_set_gray_to_rgb(read->png);
  png_set_add_alpha(read->png, 0xff, PNG_FILLER_AFTER);
  *passes = png_set_interlace_handling(read->png);
  png_read_update_info(read->png, read->info);
  *rowBytes = png_get_rowbytes(read->png, read->info);
  return true;
}

// Reads every row of every pass into the rows at `pixels`. False with the message in `read`.
bool ReadRows(PngRead* read, unsigned char* pixels, png_uint_32 height, size_t stride, int passes) {
  if (setjmp(png_jmpbuf(read->png))) return false;
  for (int pass = 0; pass < passes; ++pass) {
    for (png_uint_32 y = 0; y < height; ++y) png_read_row(read->png, pixels + y * stride, nullptr);
  }
  return true;
}

class PngStructs {
 public:
  explicit PngStructs(PngRead& read) : m_read(read) {
    read.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &read, OnPngError, OnPngWarning);
    if (read.png) read.info = png_create_info_struct(read.png);
  }
  ~PngStructs() {
    if (m_read.png)
      png_destroy_read_struct(&m_read.png, m_read.info ? &m_read.info : nullptr, nullptr);
  }
  PngStructs(const PngStructs&) = delete;
  PngStructs& operator=(const PngStructs&) = delete;
  bool Created() const { return m_read.png && m_read.info; }

 private:
  PngRead& m_read;
};

// The RGBA bytes of each pixel, in place, as the pixel word of DecodedImage.
void Premultiply(std::vector<uint32_t>& pixels) {
  for (uint32_t& pixel : pixels) {
    unsigned char rgba[4];
    std::memcpy(rgba, &pixel, 4);
    pixel = PremultipliedPixel(rgba[0], rgba[1], rgba[2], rgba[3]);
  }
}

}  // namespace

namespace PngDecoding {

uint64_t InflatedDataSize(uint32_t width, uint32_t height, int bitDepth, int colourType,
                          bool interlaced) {
  const uint64_t bits = static_cast<uint64_t>(BitsPerPixel(bitDepth, colourType));
  if (bits == 0) return 0;
  auto rows = [bits](uint64_t rowCount, uint64_t rowWidth) {
    return rowWidth == 0 ? 0 : rowCount * (1 + (rowWidth * bits + 7) / 8);
  };
  if (!interlaced) return rows(height, width);
  // Adam7: the first column and row of each pass, and its steps across and down.
  static constexpr int kStart[7][2] = {{0, 0}, {4, 0}, {0, 4}, {2, 0}, {0, 2}, {1, 0}, {0, 1}};
  static constexpr int kStep[7][2] = {{8, 8}, {8, 8}, {4, 8}, {4, 4}, {2, 4}, {2, 2}, {1, 2}};
  auto count = [](uint64_t length, int start, int step) {
    return length > static_cast<uint64_t>(start) ? (length - start + step - 1) / step : 0;
  };
  uint64_t total = 0;
  for (int pass = 0; pass < 7; ++pass) {
    total += rows(count(height, kStart[pass][1], kStep[pass][1]),
                  count(width, kStart[pass][0], kStep[pass][0]));
  }
  return total;
}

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
  const uint64_t needed = InflatedDataSize(header.width, header.height, header.bitDepth,
                                           header.colourType, header.interlaced);
  switch (InflateImageData(bytes, needed)) {
    case Inflated::Within: break;
    case Inflated::Beyond:
      error = "image data refused (it inflates to more than the " + std::to_string(needed) +
              " bytes its rows need)";
      return false;
    case Inflated::Unchecked: error = "image data unchecked (out of memory)"; return false;
  }

  PngRead read;
  read.data = Data(bytes);
  read.size = bytes.size();
  PngStructs structs(read);
  if (!structs.Created()) {
    error = "image decoder unavailable (out of memory)";
    return false;
  }
  const auto sideLimit =
      static_cast<png_uint_32>(std::min<uint64_t>(maxPixels, static_cast<uint64_t>(kMaxImageSide)));
  int passes = 0;
  size_t rowBytes = 0;
  if (!StartRead(&read, sideLimit, &passes, &rowBytes)) {
    error = std::string("image header unreadable (") + read.message + ")";
    return false;
  }
  if (png_get_image_width(read.png, read.info) != header.width ||
      png_get_image_height(read.png, read.info) != header.height ||
      rowBytes != static_cast<size_t>(header.width) * 4) {
    error = "image header unreadable (libpng read another size)";
    return false;
  }
  image.width = static_cast<int>(header.width);
  image.height = static_cast<int>(header.height);
  image.pixels.resize(static_cast<size_t>(header.width) * header.height);
  if (!ReadRows(&read, reinterpret_cast<unsigned char*>(image.pixels.data()), header.height,
                rowBytes, passes)) {
    error = std::string("image data damaged (") + read.message + ")";
    return false;
  }
  Premultiply(image.pixels);
  return true;
}

}  // namespace PngDecoding
