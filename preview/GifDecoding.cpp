// Reads a GIF record by record through giflib's low-level calls up to its first frame, whose
// lines are decoded one at a time into the screen's pixels.
#include "GifDecoding.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The read position that giflib's callback moves through the bytes; `at` never passes `size`. It
// must outlive the GifFile, which keeps a pointer to it, so callers declare it first.
struct GifInput {
  const unsigned char* data = nullptr;
  size_t size = 0;
  size_t at = 0;
};

int ReadGifBytes(GifFileType* gif, GifByteType* out, int length) {
  auto* input = static_cast<GifInput*>(gif->UserData);
  // At the end of the bytes this returns fewer than asked, down to 0, which giflib takes as a
  // failed read. A negative length counts as 0 instead of becoming a huge size_t.
  const size_t count = std::min(static_cast<size_t>(std::max(length, 0)), input->size - input->at);
  std::memcpy(out, input->data + input->at, count);
  input->at += count;
  return static_cast<int>(count);
}

struct GifClose {
  void operator()(GifFileType* gif) const {
    // A deleter has no way to report a failure, so the code is taken and dropped.
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};
using GifFile = std::unique_ptr<GifFileType, GifClose>;

std::string GifText(int code) {
  // GifErrorString gives null for a code it does not know; the number is shown then.
  const char* text = GifErrorString(code);
  return text ? text : "error " + std::to_string(code);
}

// Opens the GIF and reads its screen descriptor; null with the message.
GifFile Open(std::string_view bytes, GifInput& input, std::string& error) {
  input = {reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), 0};
  int code = 0;
  GifFile gif(DGifOpen(&input, ReadGifBytes, &code));
  // A failed open leaves no handle to ask for its error, so the code comes from DGifOpen itself,
  // unlike in GifError.
  if (!gif) error = "image header unreadable (" + GifText(code) + ")";
  return gif;
}

std::string GifError(const GifFileType* gif) {
  return "image data damaged (" + GifText(gif->Error) + ")";
}

// Skips the records before the first frame, keeping the transparent colour of the last graphic
// control block; false with the message when there is no frame.
bool FindFirstFrame(GifFileType* gif, int& transparent, std::string& error) {
  // This value is -1, which no pixel index equals, so DrawFrame needs no separate flag.
  transparent = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) {
      error = GifError(gif);
      return false;
    }
    // Only the record's type has been read here; Decode must call DGifGetImageDesc next to get the
    // frame's place and size.
    if (type == IMAGE_DESC_RECORD_TYPE) return true;
    if (type == TERMINATE_RECORD_TYPE) {
      error = "image data damaged (no frame)";
      return false;
    }
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) {
      error = GifError(gif);
      return false;
    }
    GraphicsControlBlock control;
    // The block's first byte is its length and the data follows. A later control block replaces an
    // earlier one, also when it names no transparent colour. An extension may have no data, hence
    // the test for null.
    if (code == GRAPHICS_EXT_FUNC_CODE && block &&
        DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
      transparent = control.TransparentColor;
    }
    // Every sub-block has to be read up to the closing null, or the next DGifGetRecordType would
    // start in the middle of this extension.
    while (block) {
      if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) {
        error = GifError(gif);
        return false;
      }
    }
  }
}

// The screen's first rows of `image` filled with the colour under the frame where it does not
// reach: the background colour when the screen names one other than the first, else nothing.
void PaintScreen(const GifFileType* gif, DecodedImage& image) {
  // Zero is fully transparent, and stays so for background index 0. Any other index gives an
  // opaque colour, black when the screen has no colour table or the index lies beyond it.
  uint32_t background = 0;
  if (gif->SBackGroundColor > 0) {
    const ColorMapObject* map = gif->SColorMap;
    background = 0xFF000000u;
    if (map && gif->SBackGroundColor < map->ColorCount) {
      const GifColorType& c = map->Colors[gif->SBackGroundColor];
      background = PremultipliedPixel(c.Red, c.Green, c.Blue, 255);
    }
  }
  std::fill(image.pixels.begin(), image.pixels.end(), background);
}

// Decodes the frame's lines onto the screen, in the order interlacing stores them.
bool DrawFrame(GifFileType* gif, int transparent, DecodedImage& image, std::string& error) {
  const GifImageDesc& frame = gif->Image;
  // The frame's own colour table goes before the screen's.
  const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
  if (!map) {
    error = "image data damaged (the first frame has no colour table)";
    return false;
  }
  // An interlaced frame of 10 rows arrives as 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
  static constexpr int kInterlaceStart[4] = {0, 4, 2, 1};
  static constexpr int kInterlaceStep[4] = {8, 8, 4, 2};
  // An empty frame is no error: the image is then the painted screen alone.
  if (frame.Width == 0 || frame.Height == 0) return true;
  std::vector<GifPixelType> line(static_cast<size_t>(frame.Width));
  const int passes = frame.Interlace ? 4 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    const int start = frame.Interlace ? kInterlaceStart[pass] : 0;
    const int step = frame.Interlace ? kInterlaceStep[pass] : 1;
    for (int row = start; row < frame.Height; row += step) {
      if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR) {
        error = GifError(gif);
        return false;
      }
      // Decode has checked that the frame lies within the screen, so this needs no bounds check.
      // On a screen 100 wide, row 2 of a frame at left 10, top 5 starts at 7 * 100 + 10 = 710.
      uint32_t* out =
          &image.pixels[static_cast<size_t>(frame.Top + row) * image.width + frame.Left];
      for (int x = 0; x < frame.Width; ++x) {
        const int index = line[static_cast<size_t>(x)];
        // Transparent pixels, and indexes without a colour, overwrite the background with 0, so
        // PaintScreen's colour remains only outside the frame.
        if (index == transparent || index >= map->ColorCount) {
          out[x] = 0;
        } else {
          const GifColorType& c = map->Colors[index];
          out[x] = PremultipliedPixel(c.Red, c.Green, c.Blue, 255);
        }
      }
    }
  }
  return true;
}

}  // namespace

namespace GifDecoding {

bool ReadSize(std::string_view bytes, ImageSize& size, std::string& error) {
  GifInput input;
  GifFile gif = Open(bytes, input, error);
  if (!gif) return false;
  // The size is that of the screen, as in Decode, not that of the first frame, which may be
  // smaller.
  size = {static_cast<uint32_t>(std::max(gif->SWidth, 0)),
          static_cast<uint32_t>(std::max(gif->SHeight, 0))};
  return true;
}

bool Decode(std::string_view bytes, uint64_t maxPixels, DecodedImage& image, std::string& error) {
  GifInput input;
  GifFile gif = Open(bytes, input, error);
  if (!gif) return false;
  const auto width = static_cast<uint32_t>(std::max(gif->SWidth, 0));
  const auto height = static_cast<uint32_t>(std::max(gif->SHeight, 0));
  // Checked before any record is walked or pixel memory is taken, as the header alone fixes the
  // cost.
  if (!ImageSizeAllowed(width, height, maxPixels, error)) return false;
  int transparent = NO_TRANSPARENT_COLOR;
  if (!FindFirstFrame(gif.get(), transparent, error)) return false;
  if (DGifGetImageDesc(gif.get()) == GIF_ERROR) {
    error = GifError(gif.get());
    return false;
  }
  const GifImageDesc& frame = gif->Image;
  // The tests for negatives come first, so the casts keep the values, and two non-negative ints
  // cannot overflow a uint32_t when added. DrawFrame writes by these numbers unchecked.
  if (frame.Left < 0 || frame.Top < 0 || frame.Width < 0 || frame.Height < 0 ||
      static_cast<uint32_t>(frame.Left) + static_cast<uint32_t>(frame.Width) > width ||
      static_cast<uint32_t>(frame.Top) + static_cast<uint32_t>(frame.Height) > height) {
    error = "image data damaged (the first frame lies outside the screen)";
    return false;
  }
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.pixels.resize(static_cast<size_t>(width) * height);
  // Must come before DrawFrame, since it fills the whole image. When a line then fails to decode,
  // the result is false and the image is left partly drawn.
  PaintScreen(gif.get(), image);
  return DrawFrame(gif.get(), transparent, image, error);
}

}  // namespace GifDecoding
