// Writes the test images byte by byte (PNG, BMP, GIF and the empty-scans JPEG) or through
// libjpeg's encoder, and decodes them with stb_image for comparison.
#include "ImageFixtures.h"

#include <stb_image.h>
#include <zlib.h>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace {

// Highest byte first, as PNG and JPEG store numbers. The casts drop whatever lies above 16 bits.
void PutBig16(std::string& out, uint32_t value) {
  out += static_cast<char>(value >> 8);
  out += static_cast<char>(value);
}

void PutBig32(std::string& out, uint32_t value) {
  PutBig16(out, value >> 16);
  PutBig16(out, value & 0xFFFF);
}

// Lowest byte first, as BMP and GIF store numbers; a negative BMP height cast to unsigned keeps
// its two's complement bytes this way.
void PutLittle16(std::string& out, uint32_t value) {
  out += static_cast<char>(value);
  out += static_cast<char>(value >> 8);
}

void PutLittle32(std::string& out, uint32_t value) {
  PutLittle16(out, value & 0xFFFF);
  PutLittle16(out, value >> 16);
}

// Bits written from the most significant down, as PNG packs samples and JPEG its codes.
class BitsDown {
 public:
  // JPEG's entropy data follows every 0xFF byte with a 0x00.
  explicit BitsDown(bool stuffing = false) : m_stuffing(stuffing) {}
  // Takes the lowest `bits` bits of the value and ignores the rest, so a count of 0 writes
  // nothing. EmptyScansJpeg relies on that for a run of a single block.
  void Put(uint32_t value, int bits) {
    for (int bit = bits - 1; bit >= 0; --bit) {
      m_byte = static_cast<uint8_t>(m_byte << 1 | ((value >> bit) & 1));
      if (++m_count == 8) Flush();
    }
  }
  // The last byte completed with `pad` bits.
  std::string Finish(int pad) {
    while (m_count != 0) Put(static_cast<uint32_t>(pad), 1);
    // When the bits already end on a byte border nothing is padded, and no extra byte appears.
    return m_out;
  }

 private:
  void Flush() {
    m_out += static_cast<char>(m_byte);
    // In entropy-coded data 0xFF starts a marker, so without the zero after it a decoder would
    // take the next data byte for one and end the scan.
    if (m_stuffing && m_byte == 0xFF) m_out += '\0';
    m_byte = 0;
    m_count = 0;
  }
  bool m_stuffing;
  std::string m_out;
  uint8_t m_byte = 0;
  // The bits waiting in m_byte; between calls of Put it stays from 0 to 7, since the eighth bit
  // empties the byte at once.
  int m_count = 0;
};

// Samples per pixel. A palette image has one, its index, although its colours have three channels.
int PngChannels(int colourType) {
  switch (colourType) {
    case 0: return 1;
    case 2: return 3;
    case 3: return 1;
    case 4: return 2;
    default: return 4;
  }
}

uint32_t PngSample(const PngLayout& layout, uint32_t x, uint32_t y, int channel) {
  // The remainder keeps the index inside the palette, so colour type 3 needs paletteEntries above
  // zero. With 4 entries, x = 4 and y = 2 give 10 % 4 = 2.
  if (layout.colourType == 3) return (x + 3 * y) % static_cast<uint32_t>(layout.paletteEntries);
  // Unsigned arithmetic wraps, which scatters the values yet repeats them exactly on each run.
  // ValidImages depends on the result at the origin, where the first three channels are 0, 7 and
  // 15 at 8 and 16 bits.
  const uint32_t mixed = x * 2654435761u + y * 40503u + static_cast<uint32_t>(channel) * 977u;
  return (mixed >> 7) & ((1u << layout.bitDepth) - 1);
}

// The unfiltered rows of the image, or of each of its seven Adam7 passes.
std::string PngRows(const PngLayout& layout) {
  // The first column and row of a pass, then the steps to its next column and row.
  struct Pass {
    uint32_t x0, y0, dx, dy;
  };
  const std::vector<Pass> passes =
      layout.interlaced ? std::vector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                          {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
                      : std::vector<Pass>{{0, 0, 1, 1}};
  std::string raw;
  for (const Pass& pass : passes) {
    // A pass without columns must write nothing at all; otherwise its rows would leave stray
    // filter bytes that shift everything after them. A pass without rows needs no test, as the
    // loop below then never runs.
    if (pass.x0 >= layout.width) continue;
    for (uint32_t y = pass.y0; y < layout.height; y += pass.dy) {
      // A fresh packer for each row, because PNG starts every row on a byte border; Finish fills
      // up the last byte.
      BitsDown row;
      row.Put(0, 8);  // no filter
      for (uint32_t x = pass.x0; x < layout.width; x += pass.dx) {
        for (int c = 0; c < PngChannels(layout.colourType); ++c) {
          row.Put(PngSample(layout, x, y, c), layout.bitDepth);
        }
      }
      raw += row.Finish(0);
    }
  }
  // A positive dataSlack appends that many zero bytes and a negative one cuts as many from the
  // end, at most all of them. For 8 x 8 RGBA the rows take 264 bytes, so a slack of 1 gives 265,
  // one more than the header calls for.
  if (layout.dataSlack >= 0) return raw + std::string(static_cast<size_t>(layout.dataSlack), '\0');
  return raw.substr(0, raw.size() - std::min<size_t>(raw.size(), -layout.dataSlack));
}

std::string Zlib(const std::string& raw) {
  // Goes in as the room available and comes back as the length written, to which the string is
  // then cut.
  uLongf size = compressBound(raw.size());
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                reinterpret_cast<const Bytef*>(raw.data()), raw.size(), 9) != Z_OK) {
    throw std::runtime_error("zlib cannot compress");
  }
  out.resize(size);
  return out;
}

std::string PngHeaderChunk(uint32_t width, uint32_t height, int depth, int colourType,
                           bool interlaced) {
  std::string header;
  PutBig32(header, width);
  PutBig32(header, height);
  header += static_cast<char>(depth);
  header += static_cast<char>(colourType);
  // The compression and filter methods, for both of which PNG defines only 0. The explicit length
  // is needed because the literal consists of zero bytes.
  header += std::string("\0\0", 2);
  header += static_cast<char>(interlaced ? 1 : 0);
  return PngChunk("IHDR", header);
}

// Deflates the input and flushes the stream to a byte boundary with an empty dictionary, so that
// the same input always gives the same bytes.
std::string DeflateFlushed(z_stream& stream, const std::string& input) {
  // The bound is meant for a stream finished in one call; the extra bytes leave room for the
  // marker that a flush adds.
  std::string out(deflateBound(&stream, input.size()) + 64, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
  stream.avail_in = static_cast<uInt>(input.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  // Input left over would mean that the output ran out of room and the block is incomplete, so
  // this counts as a failure too.
  if (deflate(&stream, Z_FULL_FLUSH) != Z_OK || stream.avail_in != 0) {
    throw std::runtime_error("zlib cannot deflate");
  }
  out.resize(out.size() - stream.avail_out);
  return out;
}

// Wraps a colour ramp into one byte. Callers may subtract below zero in unsigned arithmetic, since
// 2^32 is a multiple of 256: 255 - 20 * 13 is -5 and gives 251.
uint8_t Spread(uint32_t value) { return static_cast<uint8_t>(value % 256); }

// Releases what libjpeg allocated for the encoder but not the struct itself, which lives on the
// stack of PatternJpeg.
struct CompressFree {
  void operator()(jpeg_compress_struct* compress) const { jpeg_destroy_compress(compress); }
};

// A fixture libjpeg refuses is a fault of the test: nothing can go on.
[[noreturn]] void OnEncoderError(j_common_ptr common) {
  char message[JMSG_LENGTH_MAX];
  (*common->err->format_message)(common, message);
  std::fprintf(stderr, "libjpeg cannot encode the fixture: %s\n", message);
  // libjpeg requires that its error handler never returns, for it would carry on with a broken
  // state.
  std::abort();
}

void JpegSegment(std::string& out, uint8_t marker, const std::string& data) {
  out += '\xFF';
  out += static_cast<char>(marker);
  // The length counts its own two bytes but not the marker, hence the 2. The compressed data that
  // follows a scan header is outside this length and is appended by the caller.
  PutBig16(out, static_cast<uint32_t>(data.size() + 2));
  out += data;
}

}  // namespace

std::string PngChunk(const std::string& type, const std::string& data) {
  std::string chunk;
  PutBig32(chunk, static_cast<uint32_t>(data.size()));
  // The checksum covers the type and the data, while the length counts the data alone. A chunk is
  // therefore always 12 bytes longer than its data.
  const std::string body = type + data;
  chunk += body;
  PutBig32(chunk, static_cast<uint32_t>(
                      crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
  return chunk;
}

std::string PatternPng(const PngLayout& layout) {
  std::string png("\x89PNG\r\n\x1a\n", 8);
  png += PngHeaderChunk(layout.width, layout.height, layout.bitDepth, layout.colourType, layout.interlaced);
  // PNG fixes the order: the palette comes before tRNS, and both before the image data.
  if (layout.paletteEntries > 0) {
    std::string palette;
    for (int i = 0; i < layout.paletteEntries; ++i) {
      palette += static_cast<char>(Spread(i * 37u));
      palette += static_cast<char>(Spread(i * 91u + 20));
      palette += static_cast<char>(Spread(255u - i * 13u));
    }
    png += PngChunk("PLTE", palette);
  }
  if (!layout.transparency.empty()) png += PngChunk("tRNS", layout.transparency);
  const std::string data = Zlib(PngRows(layout));
  // A chunk size of 0 puts everything into a single IDAT. The compressed stream is never empty,
  // even for no rows, so the step of the loop is above zero.
  const size_t piece = layout.imageDataChunk ? layout.imageDataChunk : data.size();
  for (size_t at = 0; at < data.size(); at += piece)
    png += PngChunk("IDAT", data.substr(at, piece));
  return png + PngChunk("IEND", "");
}

// Builds the compressed stream from copies of one compressed megabyte of zeros, so that gigabytes
// of output are never held or compressed here. This works because a full flush ends on a byte
// border and forgets earlier data, which lets the same block follow itself any number of times.
std::string PngInflatingTo(uint64_t inflated) {
  constexpr size_t kBlock = 1u << 20;
  z_stream stream{};
  if (deflateInit(&stream, 9) != Z_OK) throw std::runtime_error("zlib cannot start");
  const std::string zeros(kBlock, '\0');
  const std::string first = DeflateFlushed(stream, zeros);  // with the zlib header
  const std::string next = DeflateFlushed(stream, zeros);
  // Tests on a third block that the second can really be repeated. The first cannot, as it carries
  // the stream's header.
  const bool same = DeflateFlushed(stream, zeros) == next;
  const uint64_t left = inflated % kBlock;
  const std::string rest = left ? DeflateFlushed(stream, std::string(left, '\0')) : "";
  deflateEnd(&stream);
  // Checked only after deflateEnd, so that throwing leaks nothing. Less than one block is refused
  // because `first` always holds a whole one.
  if (!same || inflated < kBlock) throw std::runtime_error("no repeatable block");
  std::string data = first;
  // Starts at 1 because `first` is already one block: 64 MiB is `first` and 63 copies of `next`.
  for (uint64_t block = 1; block < inflated / kBlock; ++block) data += next;
  data += rest;
  data += std::string("\x03\x00", 2);  // the final block: fixed codes, its end at once
  // Adler-32 of zeros: the first sum stays 1, the second counts the bytes.
  PutBig32(data, static_cast<uint32_t>((inflated % 65521) << 16 | 1));
  // The header claims a single RGBA pixel, whose row needs 1 + 4 = 5 bytes; all the other inflated
  // bytes are surplus.
  return std::string("\x89PNG\r\n\x1a\n", 8) + PngHeaderChunk(1, 1, 8, 6, false) +
         PngChunk("IDAT", data) + PngChunk("IEND", "");
}

std::string PatternBmp(const BmpLayout& layout) {
  const int bits = layout.bitsPerPixel;
  const uint32_t width = static_cast<uint32_t>(layout.width);
  const uint32_t height = static_cast<uint32_t>(layout.height < 0 ? -layout.height : layout.height);
  // The 12-byte OS/2 header has 16-bit sides, no compression field and palette entries of three
  // bytes instead of four.
  const bool core = layout.infoSize == 12;
  std::string info;
  PutLittle32(info, layout.infoSize);
  if (core) {
    PutLittle16(info, width);
    PutLittle16(info, height);
    PutLittle16(info, 1);
    PutLittle16(info, static_cast<uint32_t>(bits));
  } else {
    PutLittle32(info, width);
    PutLittle32(info, static_cast<uint32_t>(layout.height));
    PutLittle16(info, 1);
    PutLittle16(info, static_cast<uint32_t>(bits));
    PutLittle32(info, layout.compression);
    for (int i = 0; i < 5; ++i) PutLittle32(info, i < 2 ? 2835 : 0);  // size, resolution, colours
    info.resize(40);
    // With a 40-byte header the three masks follow it and are not counted in its size; from 56
    // bytes on, all four masks are part of the header. Either way they lie before the palette and
    // count towards the offset of the pixels.
    if (layout.compression == 3 && layout.infoSize == 40) {
      for (int i = 0; i < 3; ++i) PutLittle32(info, layout.masks[i]);
    } else if (layout.infoSize >= 56) {
      for (uint32_t mask : layout.masks) PutLittle32(info, mask);
    }
    // Fills the longer headers with zeros up to their stated size, 56 to 108 for version 4. The
    // maximum keeps masks that follow a 40-byte header from being cut off.
    info.resize(std::max<size_t>(info.size(), layout.infoSize));
  }
  // stb_image reads only 252 entries of an OS/2 palette: the pattern keeps below that.
  const uint32_t entries = bits <= 8 ? 1u << bits : 0;
  const uint32_t used = std::min(entries, 200u);
  std::string palette;
  for (uint32_t i = 0; i < entries; ++i) {
    // Palette entries are stored blue, green, red, and then an unused byte except under the OS/2
    // header.
    palette += static_cast<char>(Spread(i * 53));
    palette += static_cast<char>(Spread(i * 17 + 100));
    palette += static_cast<char>(Spread(255 - i * 29));
    if (!core) palette += '\0';
  }
  std::string pixels;
  for (uint32_t row = 0; row < height; ++row) {
    BitsDown packed;
    std::string bytes;
    for (uint32_t x = 0; x < width; ++x) {
      // The picture's row for this row of the file. Bottom-up files begin with the last one: of 3
      // rows, the file's row 0 holds y = 2.
      const uint32_t y = layout.height < 0 ? row : height - 1 - row;
      const uint32_t mixed = (x * 2654435761u + y * 40503u) >> 5;
      switch (bits) {
        case 16: PutLittle16(bytes, mixed & 0xFFFF); break;
        case 24:
          PutLittle16(bytes, mixed & 0xFFFF);
          bytes += static_cast<char>(mixed >> 16);
          break;
        case 32:
          PutLittle16(bytes, mixed & 0xFFFF);
          bytes += static_cast<char>(mixed >> 16);
          bytes += static_cast<char>(layout.alpha ? Spread(x * 40 + y * 60) : 0);
          break;
        default: packed.Put((x * 3 + y * 5) % used, bits);
      }
    }
    if (bits <= 8) bytes = packed.Finish(0);
    // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits are 15 bytes and take 16,
    // and 13 pixels of 1 bit take 4.
    bytes.resize((static_cast<size_t>(width) * bits + 31) / 32 * 4, '\0');
    pixels += bytes;
  }
  // 14 is the size of the file header written below. With a 40-byte header and 256 colours the
  // pixels start at 14 + 40 + 1024 = 1078.
  const uint32_t offset = static_cast<uint32_t>(14 + info.size() + palette.size());
  std::string bmp = "BM";
  PutLittle32(bmp, static_cast<uint32_t>(offset + pixels.size()));
  PutLittle32(bmp, 0);
  PutLittle32(bmp, offset);
  return bmp + info + palette + pixels;
}

std::string GifOf(int width, int height, int globalColours, int background,
                  const std::vector<GifFrame>& frames) {
  // The smallest power of two that holds the colours, at least 2 to the 1. GIF stores this
  // exponent less one, and a reader expects that full power of two of entries, so the number of
  // colours has to be a power of two itself: 4 gives 2 bits, stored as 1.
  auto tableBits = [](int colours) {
    int bits = 1;
    while ((1 << bits) < colours) ++bits;
    return bits;
  };
  std::string gif = "GIF89a";
  PutLittle16(gif, static_cast<uint32_t>(width));
  PutLittle16(gif, static_cast<uint32_t>(height));
  gif += static_cast<char>(globalColours ? 0xF0 | (tableBits(globalColours) - 1) : 0);
  gif += static_cast<char>(background);
  gif += '\0';
  for (int i = 0; i < globalColours; ++i) {
    gif += static_cast<char>(Spread(i * 61u));
    gif += static_cast<char>(Spread(i * 23u + 50));
    gif += static_cast<char>(Spread(200u - i * 7u));
  }
  for (const GifFrame& frame : frames) {
    // The transparent index travels in a graphic control extension, which must stand right before
    // the frame it applies to. A negative index writes none.
    if (frame.transparent >= 0) {
      gif += std::string("!\xF9\x04\x01\x00\x00", 6);
      gif += static_cast<char>(frame.transparent);
      gif += '\0';
    }
    gif += ',';
    PutLittle16(gif, static_cast<uint32_t>(frame.left));
    PutLittle16(gif, static_cast<uint32_t>(frame.top));
    PutLittle16(gif, static_cast<uint32_t>(frame.width));
    PutLittle16(gif, static_cast<uint32_t>(frame.height));
    gif += static_cast<char>((frame.localColours ? 0x80 | (tableBits(frame.localColours) - 1) : 0) |
                             (frame.interlaced ? 0x40 : 0));
    for (int i = 0; i < frame.localColours; ++i) {
      gif += static_cast<char>(Spread(i * 97u + 10));
      gif += static_cast<char>(Spread(i * 41u));
      gif += static_cast<char>(Spread(i * 13u + 128));
    }
    std::vector<int> rows;
    // The order in which the rows are stored; the frame's indices stay top to bottom. Ten
    // interlaced rows go out as 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
    if (frame.interlaced) {
      for (int pass : {0, 1, 2, 3}) {
        const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
        for (int y = start[pass]; y < frame.height; y += step[pass]) rows.push_back(y);
      }
    } else {
      for (int y = 0; y < frame.height; ++y) rows.push_back(y);
    }
    // LZW with 9-bit codes that never grow: a clear code after every second index keeps the
    // table from filling. Codes are packed from the least significant bit.
    std::string codes;
    uint32_t buffer = 0;
    int count = 0;
    auto put = [&](uint32_t code) {
      buffer |= code << count;
      count += 9;
      while (count >= 8) {
        codes += static_cast<char>(buffer & 0xFF);
        buffer >>= 8;
        count -= 8;
      }
    };
    put(256);
    int sinceClear = 0;
    for (int y : rows) {
      for (int x = 0; x < frame.width; ++x) {
        if (sinceClear == 2) {
          put(256);
          sinceClear = 0;
        }
        // at() throws when the frame has fewer indices than pixels, so a mistake in a fixture
        // cannot read past its end.
        put(frame.indices.at(static_cast<size_t>(y * frame.width + x)));
        ++sinceClear;
      }
    }
    put(257);
    if (count > 0) codes += static_cast<char>(buffer & 0xFF);
    // The code size of 8 bits is independent of the colour table. It makes 256 the clear code, 257
    // the end code and the first codes 9 bits wide, and it lets a frame use indices past its
    // table.
    gif += '\x08';
    // Data is cut into blocks of at most 255 bytes, each after its length; the zero length after
    // the loop ends the frame.
    for (size_t at = 0; at < codes.size(); at += 255) {
      const std::string block = codes.substr(at, 255);
      gif += static_cast<char>(block.size());
      gif += block;
    }
    gif += '\0';
  }
  return gif + ";";
}

std::string PatternJpeg(const JpegLayout& layout) {
  jpeg_compress_struct compress{};
  jpeg_error_mgr errors{};
  compress.err = jpeg_std_error(&errors);
  // The error handler has to be in place before jpeg_create_compress, which already reports its
  // failures through it.
  errors.error_exit = OnEncoderError;
  jpeg_create_compress(&compress);
  std::unique_ptr<jpeg_compress_struct, CompressFree> owner(&compress);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&compress, &buffer, &size);
  // Empty for now: libjpeg allocates the output itself and may replace it as it grows, so the
  // final pointer is known only after jpeg_finish_compress.
  std::unique_ptr<unsigned char, decltype(&free)> output(nullptr, free);
  compress.image_width = static_cast<JDIMENSION>(layout.width);
  compress.image_height = static_cast<JDIMENSION>(layout.height);
  compress.input_components = layout.components;
  // Indexed by the number of components, so that must not exceed 4. Two components have no colour
  // space of their own and are stored as they are, which makes the JPEG the decoder must refuse.
  const J_COLOR_SPACE spaces[5] = {JCS_UNKNOWN, JCS_GRAYSCALE, JCS_UNKNOWN, JCS_RGB, JCS_CMYK};
  compress.in_color_space = spaces[layout.components];
  jpeg_set_defaults(&compress);
  jpeg_set_quality(&compress, layout.quality, TRUE);
  // Equal factors shrink no component but enlarge the unit to which the blocks are padded: a
  // factor of 4 gives units of 32 x 32 pixels. Zero keeps libjpeg's own sampling.
  if (layout.sampling > 0) {
    for (int c = 0; c < layout.components; ++c) {
      compress.comp_info[c].h_samp_factor = layout.sampling;
      compress.comp_info[c].v_samp_factor = layout.sampling;
    }
  }
  if (layout.progressive) jpeg_simple_progression(&compress);
  std::vector<jpeg_scan_info> script;
  if (layout.scans > 0) {
    // One DC scan, then 11 for each AC coefficient: a first at bit 10 and ten that refine it down
    // to bit 0. 64 scans thus cover coefficients 1 to 5 (1 + 55) and 8 scans of the sixth. The
    // scans name component 0 only, so this suits grey images.
    script.push_back({1, {0}, 0, 0, 0, 0});
    for (int k = 1; k < 64 && static_cast<int>(script.size()) < layout.scans; ++k) {
      script.push_back({1, {0}, k, k, 0, 10});
      for (int al = 9; al >= 0 && static_cast<int>(script.size()) < layout.scans; --al) {
        script.push_back({1, {0}, k, k, al + 1, al});
      }
    }
  } else if (layout.separateScans) {
    // One component to a scan, because a scan of several may hold at most ten blocks a unit, and
    // four components at 4 x 4 would need 64.
    for (int c = 0; c < layout.components; ++c) script.push_back({1, {c}, 0, 0, 0, 0});
    for (int c = 0; c < layout.components; ++c) script.push_back({1, {c}, 1, 63, 0, 0});
  }
  if (!script.empty()) {
    compress.scan_info = script.data();
    compress.num_scans = static_cast<int>(script.size());
  }
  jpeg_start_compress(&compress, TRUE);
  std::vector<unsigned char> row(static_cast<size_t>(layout.width * layout.components));
  while (compress.next_scanline < compress.image_height) {
    const int y = static_cast<int>(compress.next_scanline);
    for (int x = 0; x < layout.width; ++x) {
      for (int c = 0; c < layout.components; ++c) {
        // The first component rises from left to right, the second from top to bottom, the others
        // repeat in short ramps. The maximum avoids dividing by zero for a picture one pixel wide
        // or high.
        const int value = c == 0   ? x * 255 / std::max(layout.width - 1, 1)
                          : c == 1 ? y * 255 / std::max(layout.height - 1, 1)
                                   : (x * 7 + y * 13 + c * 40) % 256;
        row[static_cast<size_t>(x * layout.components + c)] = static_cast<unsigned char>(value);
      }
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&compress, rows, 1);
  }
  jpeg_finish_compress(&compress);
  // From here the buffer is freed on return, after the string has copied it.
  output.reset(buffer);
  return std::string(reinterpret_cast<const char*>(buffer), size);
}

std::string EmptyScansJpeg(int width, int height, int scans) {
  // Blocks of 8 x 8 pixels, with partial ones rounded up: 4096 x 4096 gives 512 * 512 = 262144.
  const uint64_t blocks = static_cast<uint64_t>((width + 7) / 8) * ((height + 7) / 8);
  std::string jpeg("\xFF\xD8", 2);
  JpegSegment(jpeg, 0xDB, std::string(1, '\0') + std::string(64, '\x01'));
  std::string frame = "\x08";
  PutBig16(frame, static_cast<uint32_t>(height));
  PutBig16(frame, static_cast<uint32_t>(width));
  frame += std::string("\x01\x01\x11\x00", 4);
  JpegSegment(jpeg, 0xC2, frame);
  // DC: one code, "0", for a difference of nothing. AC: codes of four bits for the runs of
  // 2^r to 2^(r+1) - 1 empty blocks, r from 0 to 14.
  std::string dc(1, '\0');
  dc += std::string("\x01", 1) + std::string(15, '\0') + std::string(1, '\0');
  JpegSegment(jpeg, 0xC4, dc);
  std::string ac = "\x10";
  ac += std::string(3, '\0') + "\x0F" + std::string(12, '\0');
  // Fifteen codes of equal length are numbered from 0, so the code for r is r itself in four bits;
  // the sixteenth, all ones, is not allowed in JPEG.
  for (int r = 0; r < 15; ++r) ac += static_cast<char>(r << 4);
  JpegSegment(jpeg, 0xC4, ac);
  auto scan = [&](int start, int end, int high, int low, const std::string& data) {
    std::string header = std::string("\x01\x01\x00", 3);
    header += static_cast<char>(start);
    header += static_cast<char>(end);
    header += static_cast<char>(high << 4 | low);
    JpegSegment(jpeg, 0xDA, header);
    jpeg += data;
  };
  BitsDown dcBits(true);
  for (uint64_t b = 0; b < blocks; ++b) dcBits.Put(0, 1);
  scan(0, 0, 0, 0, dcBits.Finish(1));
  BitsDown runs(true);
  // A run is stored as r and then its excess over 2^r in r bits. 262144 blocks make eight runs of
  // 32767 (r = 14, excess 16383) and one of 8 (r = 3, excess 0): 151 bits, so a scan over 16
  // million pixels costs about 20 bytes.
  for (uint64_t left = blocks; left > 0;) {
    const uint64_t run = std::min<uint64_t>(left, 32767);
    int r = 0;
    while ((2ull << r) <= run) ++r;
    runs.Put(static_cast<uint32_t>(r), 4);
    runs.Put(static_cast<uint32_t>(run - (1ull << r)), r);
    left -= run;
  }
  const std::string empty = runs.Finish(1);
  int written = 1;
  // `written` starts at 1 for the DC scan. Each coefficient then takes 14 scans, from bit 13 to
  // bit 0, so the most possible is 1 + 63 * 14 = 883. All share the same data, since refining
  // coefficients that are still zero needs no further bits.
  for (int k = 1; k < 64 && written < scans; ++k) {
    for (int low = 13; low >= 0 && written < scans; --low, ++written) {
      scan(k, k, low == 13 ? 0 : low + 1, low, empty);
    }
  }
  return jpeg + "\xFF\xD9";
}

bool DecodeWithStb(const std::string& bytes, DecodedImage& image) {
  int width = 0, height = 0, channels = 0;
  std::unique_ptr<stbi_uc, decltype(&stbi_image_free)> rgba(
      stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                            static_cast<int>(bytes.size()), &width, &height, &channels, 4),
      stbi_image_free);
  // A refusal leaves the image as the caller passed it.
  if (!rgba) return false;
  image.width = width;
  image.height = height;
  image.pixels.resize(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    const stbi_uc* p = rgba.get() + 4 * i;
    // Four channels were requested, so each pixel has four bytes whatever the file holds.
    // Premultiplying with the shared function gives both decoders' pixels the same form.
    image.pixels[i] = PremultipliedPixel(p[0], p[1], p[2], p[3]);
  }
  return true;
}
