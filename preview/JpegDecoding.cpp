// Reads a JPEG from memory through libjpeg's decompressor in three steps (the header, the start
// of decompression, the rows), each entered with its own setjmp for libjpeg's errors.
#include "JpegDecoding.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

// libjpeg's errors and warnings leave through longjmp, with their text kept.
struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  bool refused;  // a limit, not damage, stopped the decoder
  long maxMemory;
};

struct JpegProgress {
  jpeg_progress_mgr manager;
  int maxScans;
};

// Everything the steps and libjpeg's callbacks share. It holds no C++ object with a destructor,
// as libjpeg's errors leave through longjmp.
struct JpegRead {
  jpeg_decompress_struct decompress;
  JpegErrors errors;
  JpegProgress progress;
};

[[noreturn]] void OnJpegError(j_common_ptr common) {
  auto* errors = reinterpret_cast<JpegErrors*>(common->err);
  // Past the memory limit libjpeg would need a backing store, which it has not.
  const int code = errors->manager.msg_code;
  if (errors->maxMemory > 0 && (code == JERR_NO_BACKING_STORE || code == JERR_OUT_OF_MEMORY)) {
    errors->refused = true;
    std::snprintf(errors->message, sizeof errors->message,
                  "it needs more memory than the %ld MiB a JPEG may take", errors->maxMemory >> 20);
  } else {
    (*common->err->format_message)(common, errors->message);
  }
  std::longjmp(errors->jump, 1);
}

// A warning (level -1) means damaged or missing data, which libjpeg would paper over with grey;
// the image is refused instead. Trace messages (levels above 0) are dropped.
void OnJpegMessage(j_common_ptr common, int level) {
  if (level < 0) OnJpegError(common);
}

void OnJpegOutput(j_common_ptr) {}

void OnJpegProgress(j_common_ptr common) {
  const auto* decompress = reinterpret_cast<j_decompress_ptr>(common);
  const auto* progress = reinterpret_cast<const JpegProgress*>(common->progress);
  if (decompress->input_scan_number <= progress->maxScans) return;
  auto* errors = reinterpret_cast<JpegErrors*>(common->err);
  errors->refused = true;
  std::snprintf(errors->message, sizeof errors->message, "more than %d scans", progress->maxScans);
  std::longjmp(errors->jump, 1);
}

// Creates the decompressor and reads the markers up to the first scan. False with the message.
bool ReadHeader(JpegRead* read, const unsigned char* data, unsigned long size) {
  read->decompress.err = jpeg_std_error(&read->errors.manager);
  read->errors.manager.error_exit = OnJpegError;
  read->errors.manager.emit_message = OnJpegMessage;
  read->errors.manager.output_message = OnJpegOutput;
  if (setjmp(read->errors.jump)) return false;
  jpeg_create_decompress(&read->decompress);
  jpeg_mem_src(&read->decompress, data, size);
  jpeg_read_header(&read->decompress, TRUE);
  return true;
}

// Starts decompressing with the memory and scan limits on; a progressive image is read whole
// here. False with the message.
bool Start(JpegRead* read, long maxMemory) {
  if (setjmp(read->errors.jump)) return false;
  jpeg_decompress_struct& decompress = read->decompress;
  decompress.out_color_space = decompress.num_components == 4 ? JCS_CMYK : JCS_EXT_RGBA;
  decompress.mem->max_memory_to_use = maxMemory;
  read->errors.maxMemory = maxMemory;
  read->progress.manager.progress_monitor = OnJpegProgress;
  read->progress.maxScans = JpegDecoding::kMaxScans;
  decompress.progress = &read->progress.manager;
  jpeg_start_decompress(&decompress);
  return true;
}

// Reads every row into the rows at `pixels`, four bytes a pixel. False with the message.
bool ReadRows(JpegRead* read, unsigned char* pixels, size_t stride) {
  if (setjmp(read->errors.jump)) return false;
  jpeg_decompress_struct& decompress = read->decompress;
  while (decompress.output_scanline < decompress.output_height) {
    JSAMPROW row = pixels + decompress.output_scanline * stride;
    if (jpeg_read_scanlines(&decompress, &row, 1) != 1) {
      std::snprintf(read->errors.message, sizeof read->errors.message, "no more rows");
      return false;
    }
  }
  return true;
}

class Decompressor {
 public:
  explicit Decompressor(JpegRead& read) : m_read(read) { std::memset(&read, 0, sizeof read); }
  ~Decompressor() { jpeg_destroy_decompress(&m_read.decompress); }
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;

 private:
  JpegRead& m_read;
};

bool ReadHeaderOf(std::string_view bytes, JpegRead& read, std::string& error) {
  if (!ReadHeader(&read, reinterpret_cast<const unsigned char*>(bytes.data()),
                  static_cast<unsigned long>(bytes.size()))) {
    error = std::string("image header unreadable (") + read.errors.message + ")";
    return false;
  }
  return true;
}

// Adobe's CMYK is stored inverted, so that multiplying a channel by black gives the colour.
uint32_t Blend(uint32_t channel, uint32_t black) {
  const uint32_t product = channel * black + 128;
  return (product + (product >> 8)) >> 8;
}

// The RGBA or CMYK bytes of each pixel, in place, as the pixel word of DecodedImage.
void ToPixels(std::vector<uint32_t>& pixels, bool cmyk) {
  for (uint32_t& pixel : pixels) {
    unsigned char bytes[4];
    std::memcpy(bytes, &pixel, 4);
    pixel = cmyk ? PremultipliedPixel(Blend(bytes[0], bytes[3]), Blend(bytes[1], bytes[3]),
                                      Blend(bytes[2], bytes[3]), 255)
                 : PremultipliedPixel(bytes[0], bytes[1], bytes[2], 255);
  }
}

}  // namespace

namespace JpegDecoding {

bool ReadSize(std::string_view bytes, ImageSize& size, std::string& error) {
  JpegRead read;
  Decompressor decompressor(read);
  if (!ReadHeaderOf(bytes, read, error)) return false;
  size = {read.decompress.image_width, read.decompress.image_height};
  return true;
}

bool Decode(std::string_view bytes, uint64_t maxPixels, DecodedImage& image, std::string& error) {
  JpegRead read;
  Decompressor decompressor(read);
  if (!ReadHeaderOf(bytes, read, error)) return false;
  const jpeg_decompress_struct& decompress = read.decompress;
  if (!ImageSizeAllowed(decompress.image_width, decompress.image_height, maxPixels, error)) {
    return false;
  }
  const int components = decompress.num_components;
  if (components != 1 && components != 3 && components != 4) {
    error = "image header unreadable (" + std::to_string(components) + " colour components)";
    return false;
  }
  if (!Start(&read, static_cast<long>(MaxDecoderMemory(maxPixels)))) {
    error = std::string(read.errors.refused ? "image data refused (" : "image data damaged (") +
            read.errors.message + ")";
    return false;
  }
  if (decompress.output_width != decompress.image_width ||
      decompress.output_height != decompress.image_height || decompress.output_components != 4) {
    error = "image data damaged (libjpeg gives another size)";
    return false;
  }
  image.width = static_cast<int>(decompress.output_width);
  image.height = static_cast<int>(decompress.output_height);
  image.pixels.resize(static_cast<size_t>(image.width) * image.height);
  if (!ReadRows(&read, reinterpret_cast<unsigned char*>(image.pixels.data()),
                static_cast<size_t>(image.width) * 4)) {
    error = std::string("image data damaged (") + read.errors.message + ")";
    return false;
  }
  ToPixels(image.pixels, components == 4);
  return true;
}

}  // namespace JpegDecoding
