// Tests of the image decoder: every supported format decodes to its pixels, GIF to its first
// frame, each as stb_image decoded it before; damaged, unknown, oversized and hostile images
// are refused quickly with a message.
#include "ImageDecoding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "ImageFixtures.h"
#include "JpegDecoding.h"
#include "PngDecoding.h"
#include "PreviewFixtures.h"

namespace {

using ::testing::HasSubstr;

// The expected values come from PatternPixel, not from a second decoder. Five by three pixels is
// neither square nor a multiple of four wide, so swapped sides or mishandled row padding would
// show.
TEST(ImageDecoding, EveryFormatGivesItsPixels) {
  struct Case {
    ImageFormat format;
    int tolerance;  // JPEG is lossy
  } cases[] = {{ImageFormat::Png, 0}, {ImageFormat::Bmp, 0}, {ImageFormat::Jpeg, 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(ImageFormatName(c.format));
    const std::string bytes = PatternImage(c.format, 5, 3);
    ASSERT_EQ(SniffImageFormat(bytes), c.format);
    DecodedImage image;
    std::string error;
    ASSERT_TRUE(DecodeImage(bytes, image, error)) << error;
    ASSERT_EQ(image.width, 5);
    ASSERT_EQ(image.height, 3);
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 5; ++x) {
        const Rgba want = PatternPixel(x, y), got = PixelOf(image, x, y);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], c.tolerance) << x << "," << y;
        // Alpha is compared exactly even for JPEG: the tolerance covers the colour channels only,
        // and the pattern must come out opaque.
        EXPECT_EQ(got[3], 255);
      }
    }
  }
}

// Pins the rounding in PremultipliedPixel as well as the channel order: (200 * 128 + 127) / 255 is
// 100, or 0x64, and (100 * 128 + 127) / 255 is 50, or 0x32, below an alpha byte of 0x80.
TEST(ImageDecoding, AlphaIsPremultiplied) {
  DecodedImage image;
  std::string error;
  ASSERT_TRUE(DecodeImage(SolidImage(ImageFormat::Png, 1, 1, {200, 100, 0, 128}), image, error));
  EXPECT_EQ(image.pixels[0], 0x80643200u);  // 200 * 128 / 255 = 100, 100 * 128 / 255 = 50
}

TEST(ImageDecoding, GifGivesItsFirstFrame) {
  DecodedImage image;
  std::string error;
  ASSERT_EQ(SniffImageFormat(TwoFrameGif()), ImageFormat::Gif);
  ASSERT_TRUE(DecodeImage(TwoFrameGif(), image, error)) << error;
  EXPECT_EQ(PixelOf(image, 0, 0), (Rgba{255, 0, 0, 255}));
}

// Palette indices row by row, each below `colours`. The i / 3 term shifts the sequence as it goes:
// with 4 colours on a 4-pixel-wide frame, i * 5 alone would give the same indices in each row, and
// rows put in the wrong order would go unnoticed.
std::vector<uint8_t> Indices(int width, int height, int colours) {
  std::vector<uint8_t> indices;
  for (int i = 0; i < width * height; ++i)
    indices.push_back(static_cast<uint8_t>((i * 5 + i / 3) % colours));
  return indices;
}

// One image that stb_image can decode too, with the largest difference allowed in any channel of
// any pixel.
struct SameAsStb {
  std::string name;
  std::string bytes;
  int tolerance;  // 0 but for JPEG, whose decoders round their transforms each their own way
};

// The shared list of images that must decode. One test compares their pixels with stb_image's,
// another compares the size read from the header with the decoded size, so an entry added here has
// to be readable by stb_image as well.
std::vector<SameAsStb> ValidImages() {
  // Entries 0 to 3 get the alphas 0, 128, 255 and 64. Palette entries past the end of a tRNS chunk
  // are opaque, so a 16-entry palette also tests that default. The explicit length keeps the
  // leading zero byte.
  const std::string kTranslucent("\x00\x80\xff\x40", 4);  // the first palette entries' alpha
  std::vector<SameAsStb> cases;
  auto png = [&](const std::string& name, PngLayout layout) {
    cases.push_back({"PNG " + name, PatternPng(layout), 0});
  };
  // At a width of 13, the depths below 8 end each row inside a byte: 13 samples of 1 bit take 2
  // bytes with 3 bits left over, which the decoder must skip before the next row.
  for (int depth : {1, 2, 4, 8, 16}) png("grey " + std::to_string(depth), {13, 7, depth, 0});
  // A grey image's tRNS chunk is one 16-bit sample, here 0. PngSample gives 0 at the top left
  // pixel, so at least that pixel must turn transparent.
  png("grey 8, a transparent grey", {13, 7, 8, 0, false, 0, std::string("\0\0", 2)});
  png("grey 16, a transparent grey", {13, 7, 16, 0, false, 0, std::string("\0\0", 2)});
  png("RGB 8", {13, 7, 8, 2});
  png("RGB 16", {13, 7, 16, 2});
  // The three 16-bit samples are 0, 7 and 15, exactly what PngSample yields at x = 0, y = 0: 0 >>
  // 7, 977 >> 7 and 1954 >> 7. If the pattern's formula changes, this key must change with it, or
  // no pixel may match.
  png("RGB 8, a transparent colour", {13, 7, 8, 2, false, 0, std::string("\0\0\0\x07\0\x0f", 6)});
  png("RGB 16, a transparent colour", {13, 7, 16, 2, false, 0, std::string("\0\0\0\x07\0\x0f", 6)});
  for (int depth : {1, 2, 4, 8}) {
    // Gives 2, 4, 16 and 128 entries. At 8 bits the palette is thus shorter than the depth could
    // address, and the pattern keeps its indices inside it.
    png("palette " + std::to_string(depth), {13, 7, depth, 3, false, 1 << std::min(depth, 7)});
  }
  png("palette 4, some entries translucent", {13, 7, 4, 3, false, 16, kTranslucent});
  png("grey and alpha 8", {13, 7, 8, 4});
  png("grey and alpha 16", {13, 7, 16, 4});
  png("RGBA 8", {13, 7, 8, 6});
  png("RGBA 16", {13, 7, 16, 6});
  png("RGBA 8 interlaced", {13, 11, 8, 6, true});
  png("grey 2 interlaced", {9, 9, 2, 0, true});
  png("palette 4 interlaced, translucent", {7, 5, 4, 3, true, 16, kTranslucent});
  // At 3 x 3 the second pass, which starts at column 4, and the third, which starts at row 4, hold
  // no pixel and take no bytes in the data.
  png("RGB 16 interlaced, smaller than a pass", {3, 3, 16, 2, true});
  png("RGBA 8 interlaced, one pixel", {1, 1, 8, 6, true});
  // Chunk borders fall anywhere in the compressed stream, so the decoder has to join the IDAT
  // chunks into one stream and may not treat each as its own.
  png("RGBA 8 in IDAT chunks of 7 bytes", {17, 9, 8, 6, false, 0, "", 7});

  // The layout's values are, in order, header size, bits per pixel, compression, the four channel
  // masks, width and height, and lastly whether the fourth byte of a 32-bit pixel carries alpha.
  auto bmp = [&](const std::string& name, BmpLayout layout) {
    cases.push_back({"BMP " + name, PatternBmp(layout), 0});
  };
  bmp("1 bit", {40, 1, 0, {}, 13, 5});
  bmp("4 bits", {40, 4, 0, {}, 7, 3});
  bmp("8 bits", {40, 8, 0, {}, 9, 4});
  bmp("8 bits, OS/2 header", {12, 8, 0, {}, 5, 3});
  bmp("24 bits, OS/2 header", {12, 24, 0, {}, 6, 2});
  // Without masks a 16-bit pixel is 5-5-5 with its top bit unused; the next two cases change the
  // split through explicit masks.
  bmp("16 bits", {40, 16, 0, {}, 7, 3});
  bmp("16 bits, 5-6-5 masks", {40, 16, 3, {0xF800, 0x07E0, 0x001F, 0}, 7, 3});
  bmp("16 bits, 4-4-4-4 masks, version 4 header",
      {108, 16, 3, {0x0F00, 0x00F0, 0x000F, 0xF000}, 7, 3});
  bmp("24 bits", {40, 24, 0, {}, 5, 3});
  // A negative height stores the rows from the top down. PatternBmp draws the same pattern either
  // way up, so only the order of the rows in the file differs.
  bmp("24 bits, top down", {40, 24, 0, {}, 5, -4});
  bmp("24 bits, version 3 header", {56, 24, 0, {}, 5, 3});
  bmp("32 bits with alpha", {40, 32, 0, {}, 6, 3});
  // stb_image takes a 32-bit image whose alpha bytes are all zero as opaque instead of invisible,
  // and DecodeImage has to agree.
  bmp("32 bits, alpha all zero", {40, 32, 0, {}, 6, 3, false});
  bmp("32 bits, RGBA masks, version 5 header",
      {124, 32, 3, {0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF}, 6, 3});
  bmp("32 bits, masks without alpha", {40, 32, 3, {0x00FF0000, 0x0000FF00, 0x000000FF, 0}, 6, 3});

  // Each GIF in this list has 0 as its background index, which paints nothing around the frame.
  // Other background colours are tested on their own below, because there the result differs from
  // stb_image's on purpose.
  auto gif = [&](const std::string& name, std::string bytes) {
    cases.push_back({"GIF " + name, std::move(bytes), 0});
  };
  gif("global colours", GifOf(5, 3, 4, 0, {{0, 0, 5, 3, false, 0, -1, Indices(5, 3, 4)}}));
  gif("local colours", GifOf(5, 4, 4, 0, {{0, 0, 5, 4, false, 8, -1, Indices(5, 4, 8)}}));
  gif("a transparent index", GifOf(5, 3, 4, 0, {{0, 0, 5, 3, false, 0, 1, Indices(5, 3, 4)}}));
  // Ten rows are enough for all four interlace passes to hold rows: 0 and 8, then 4, then 2 and 6,
  // then the odd ones.
  gif("interlaced", GifOf(3, 10, 8, 0, {{0, 0, 3, 10, true, 0, -1, Indices(3, 10, 8)}}));
  gif("a frame inside the screen",
      GifOf(6, 5, 4, 0, {{1, 1, 3, 2, false, 0, -1, Indices(3, 2, 4)}}));
  // The table has 4 colours while the indices run up to 7, so some pixels name a colour that does
  // not exist; the outcome must match stb_image's.
  gif("indices past the colour table",
      GifOf(4, 4, 4, 0, {{0, 0, 4, 4, false, 0, -1, Indices(4, 4, 8)}}));
  // The second frame covers the whole screen with colour 3, so a decoder that went on past the
  // first frame would fail the comparison.
  gif("two frames", GifOf(4, 4, 4, 0,
                          {{0, 0, 4, 4, false, 0, -1, Indices(4, 4, 4)},
                           {0, 0, 4, 4, false, 0, -1, std::vector<uint8_t>(16, 3)}}));

  auto jpeg = [&](const std::string& name, JpegLayout layout, int tolerance) {
    cases.push_back({"JPEG " + name, PatternJpeg(layout), tolerance});
  };
  jpeg("grey", {16, 16, 1}, 1);
  // 33 x 17 is one pixel more than whole 16 x 16 units in both directions, so the right and bottom
  // units are mostly padding that must be cropped.
  jpeg("colour, subsampled", {33, 17, 3}, 3);
  jpeg("colour, progressive", {33, 17, 3, true}, 3);
  // Many scans are legal: 64 stays under the limit of 100 that the hostile images below run into.
  jpeg("grey, a progression of 64 scans", {16, 16, 1, true, 0, 64}, 1);
  jpeg("CMYK", {16, 8, 4}, 1);
  return cases;
}

TEST(ImageDecoding, ValidImagesGiveThePixelsStbImageGave) {
  for (const SameAsStb& c : ValidImages()) {
    SCOPED_TRACE(c.name);
    DecodedImage expected, image;
    std::string error;
    ASSERT_TRUE(DecodeWithStb(c.bytes, expected));
    ASSERT_TRUE(DecodeImage(c.bytes, image, error)) << error;
    ASSERT_EQ(image.width, expected.width);
    ASSERT_EQ(image.height, expected.height);
    // The largest difference over all four channels is gathered first and checked once, so a wrong
    // image gives one failure instead of one for each pixel. Both sides are premultiplied, so the
    // hidden colour of a fully transparent pixel does not count.
    int worst = 0;
    for (size_t i = 0; i < image.pixels.size(); ++i) {
      for (int shift = 0; shift < 32; shift += 8) {
        const int got = static_cast<int>(image.pixels[i] >> shift & 0xFF);
        const int want = static_cast<int>(expected.pixels[i] >> shift & 0xFF);
        worst = std::max(worst, std::abs(got - want));
      }
    }
    EXPECT_LE(worst, c.tolerance);
  }
}

// stb_image painted the background colour with red and blue swapped; it is painted as it is.
TEST(ImageDecoding, GifPaintsTheBackgroundColourWhereTheFirstFrameDoesNotReach) {
  // Covers columns 1 to 3 and rows 1 to 2 of the 6 x 5 screen with colour 1. The corners (0, 0)
  // and (5, 4) therefore show the background, while (1, 1) and (3, 2) are the frame's own opposite
  // corners.
  const GifFrame frame{1, 1, 3, 2, false, 0, -1, std::vector<uint8_t>(6, 1)};
  struct Case {
    const char* name;
    int background;
    Rgba around;
  } cases[] = {
      {"the first colour: nothing", 0, {0, 0, 0, 0}},
      {"another colour: that colour", 2, {122, 96, 186, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DecodedImage image;
    std::string error;
    ASSERT_TRUE(DecodeImage(GifOf(6, 5, 4, c.background, {frame}), image, error)) << error;
    EXPECT_EQ(PixelOf(image, 0, 0), c.around);
    EXPECT_EQ(PixelOf(image, 5, 4), c.around);
    EXPECT_EQ(PixelOf(image, 1, 1), (Rgba{61, 73, 193, 255})) << "the frame's colour 1";
    EXPECT_EQ(PixelOf(image, 3, 2), (Rgba{61, 73, 193, 255}));
  }
}

TEST(ImageDecoding, ReadsTheSizeTheHeaderClaims) {
  for (const SameAsStb& c : ValidImages()) {
    SCOPED_TRACE(c.name);
    ImageSize size;
    DecodedImage image;
    std::string error;
    ASSERT_TRUE(ReadImageSize(c.bytes, size, error)) << error;
    ASSERT_TRUE(DecodeImage(c.bytes, image, error)) << error;
    EXPECT_EQ(size.width, static_cast<uint32_t>(image.width));
    EXPECT_EQ(size.height, static_cast<uint32_t>(image.height));
  }
  ImageSize size;
  std::string error;
  // 20 million pixels are over kMaxImagePixels, yet the size is still reported: reading it applies
  // no limit, and DecodeImage refuses this same header in the next test.
  EXPECT_TRUE(ReadImageSize(PngHeaderOnly(5000, 4000), size, error));
  EXPECT_EQ(size.width, 5000u);
  EXPECT_FALSE(ReadImageSize("hello", size, error));
  EXPECT_THAT(error, HasSubstr("not a PNG, GIF, JPEG or BMP"));
}

TEST(ImageDecoding, RefusesWhatItCannotOrMustNotDecode) {
  const std::string png = PatternImage(ImageFormat::Png, 4, 4);
  struct Case {
    const char* name;
    std::string bytes;
    uint64_t limit;
    const char* message;
  } cases[] = {
      {"empty", "", kMaxImagePixels, "not a PNG, GIF, JPEG or BMP"},
      {"text", "hello, world", kMaxImagePixels, "not a PNG, GIF, JPEG or BMP"},
      {"svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", kMaxImagePixels, "not a PNG"},
      {"signature only", png.substr(0, 8), kMaxImagePixels, "header unreadable"},
      {"cut in its data", png.substr(0, png.size() - 20), kMaxImagePixels, "damaged"},
      {"a PNG bomb: 5000 x 4000 in 33 bytes", PngHeaderOnly(5000, 4000), kMaxImagePixels,
       "5000 x 4000 pixels refused"},
      {"a GIF bomb: 65535 x 65535", std::string("GIF89a\xff\xff\xff\xff\x00\x00\x00;", 14),
       kMaxImagePixels, "65535 x 65535 pixels refused"},
      {"one pixel over a lower limit", png, 15, "4 x 4 pixels refused"},
      {"wider than cairo draws", SolidImage(ImageFormat::Png, 32768, 1, {1, 2, 3, 255}),
       kMaxImagePixels, "32768 x 1 pixels refused (a side longer than 32767)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DecodedImage image;
    // A leftover value from an earlier use: the check for 0 below proves that a failed call
    // empties the image instead of leaving it as it was.
    image.width = 9;
    std::string error;
    EXPECT_FALSE(DecodeImage(c.bytes, image, error, c.limit));
    EXPECT_THAT(error, HasSubstr(c.message));
    EXPECT_EQ(image.width, 0);
    EXPECT_TRUE(image.pixels.empty());
  }
  // The counterpart of the limit of 15 above: 4 x 4 is 16 pixels, so the comparison must let an
  // equal count through.
  DecodedImage image;
  std::string error;
  EXPECT_TRUE(DecodeImage(png, image, error, 16)) << "the limit itself is allowed";
}

// An IHDR chunk of this size for the chunks of another PNG.
std::string WithSize(const std::string& png, uint32_t width, uint32_t height) {
  // The signature takes 8 bytes and the IHDR chunk 25: length 4, type 4, data 13 and checksum 4.
  // Its data thus starts at 16 and the next chunk at 33.
  std::string header = png.substr(16, 13);
  for (int i = 0; i < 4; ++i) {
    // Width and height are the first two fields, four bytes each with the highest first; the cast
    // keeps the low byte of each shifted value.
    header[i] = static_cast<char>(width >> (24 - 8 * i));
    header[4 + i] = static_cast<char>(height >> (24 - 8 * i));
  }
  // PngChunk computes a new checksum, so the changed size looks genuine and the decoder gets as
  // far as the image data.
  return png.substr(0, 8) + PngChunk("IHDR", header) + png.substr(33);
}

TEST(ImageDecoding, HostileImagesFailQuicklyWithAMessage) {
  const std::string rgba = PatternPng({8, 8, 8, 6});
  const std::string jpeg = PatternJpeg({128, 128, 3});
  const std::string gif = GifOf(8, 8, 4, 0, {{0, 0, 8, 8, false, 0, -1, Indices(8, 8, 4)}});
  const std::string bmp = PatternBmp({40, 24, 0, {}, 8, 8});
  // Two bytes of DC coefficients a pixel for 4 components, padded to 32 x 32 blocks: 8 MiB for
  // a picture of 32767 pixels.
  const JpegLayout padded{1, 32767, 4, true, 4, 0, true};
  // The message has to name the exact reason, so that an image refused by some other check does
  // not pass. Only the JPEG with padded coefficients sets its own limit: 1 x 32767 is exactly
  // 32767 pixels, which passes the size check and leaves the memory limit to refuse it.
  struct Case {
    std::string name;
    std::string bytes;
    const char* message;
    uint64_t limit = kMaxImagePixels;
  } cases[] = {
      {"a 1 x 1 PNG whose data inflates to 64 MiB", PngInflatingTo(64u << 20),
       "image data refused (it inflates to more than the 5 bytes its rows need)"},
      {"a 1 x 1 PNG whose data inflates to 8 GiB", PngInflatingTo(8ull << 30),
       "image data refused (it inflates to more than the 5 bytes its rows need)"},
      {"a PNG whose data inflates to one byte more than its rows",
       PatternPng({8, 8, 8, 6, false, 0, "", 0, 1}),
       "image data refused (it inflates to more than the 264 bytes its rows need)"},
      {"a PNG whose data inflates to less than its rows", WithSize(rgba, 8, 9),
       "image data damaged (Not enough image data)"},
      {"a PNG cut in its image data", rgba.substr(0, rgba.size() - 30), "image data damaged"},
      {"a PNG cut in its header", rgba.substr(0, 30), "image header unreadable"},
      {"a progressive JPEG of 150 scans", PatternJpeg({16, 16, 1, true, 0, 150}),
       "image data refused (more than 100 scans)"},
      {"a 16-Mpixel progressive JPEG of 883 empty scans", EmptyScansJpeg(4096, 4096, 883),
       "image data refused (more than 100 scans)"},
      {"a JPEG whose coefficients need more memory than its pixels allow", PatternJpeg(padded),
       "image data refused (it needs more memory than the 4 MiB a JPEG may take)", 32767},
      {"a JPEG cut in its scan", jpeg.substr(0, jpeg.size() * 3 / 4),
       "image data damaged (Premature end of JPEG file)"},
      {"a JPEG of two colour components", PatternJpeg({8, 8, 2}),
       "image header unreadable (2 colour components)"},
      {"a GIF whose logical screen is 4097 x 4096",
       GifOf(4097, 4096, 2, 0, {{0, 0, 1, 1, false, 0, -1, {1}}}),
       "image of 4097 x 4096 pixels refused"},
      {"a GIF whose frame lies outside its screen",
       GifOf(4, 4, 2, 0, {{2, 0, 3, 1, false, 0, -1, {0, 1, 0}}}),
       "image data damaged (the first frame lies outside the screen)"},
      {"a GIF without a frame", GifOf(4, 4, 2, 0, {}), "image data damaged (no frame)"},
      {"a GIF cut in its frame", gif.substr(0, gif.size() - 8), "image data damaged"},
      {"a run-length compressed BMP", PatternBmp({40, 8, 1, {}, 8, 8}),
       "image header unreadable (compressed BMP data is not supported)"},
      {"a BMP cut in its rows", bmp.substr(0, bmp.size() - 30),
       "image data damaged (its rows end early)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DecodedImage image;
    std::string error;
    // Only the decoding is timed. The fixtures, some of them slow to build, were made before the
    // loop.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(DecodeImage(c.bytes, image, error, c.limit));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_THAT(error, HasSubstr(c.message));
    EXPECT_TRUE(image.pixels.empty());
    // Inflating the 8 GiB or reading all 883 scans takes libpng 20 s and libjpeg 3 s; the
    // limits stop them at once.
    EXPECT_LT(took, std::chrono::seconds(2));
  }
  // The padded JPEG itself is valid: with the default limit it decodes, so its refusal above came
  // from the memory allowed for 32767 pixels and not from damage.
  DecodedImage image;
  std::string error;
  EXPECT_TRUE(DecodeImage(PatternJpeg(padded), image, error)) << "the default limit: " << error;
}

TEST(ImageDecoding, APngsImageDataIsTheRowsOfItsPasses) {
  // Each row takes one filter byte and its samples rounded up to whole bytes: 10 RGB pixels of 16
  // bits are 60 + 1 bytes, times 3 rows is 183. Interlaced, the rows of the seven passes add up: 2
  // + 2 + 3 + 6 + 10 + 20 + 36 = 79 for 8 x 8 grey. Passes without pixels add nothing, and an
  // invalid colour type gives 0.
  struct Case {
    const char* name;
    uint32_t width, height;
    int depth, colourType;
    bool interlaced;
    uint64_t bytes;
  } cases[] = {
      {"1 x 1 RGBA", 1, 1, 8, 6, false, 5},
      {"1 x 1 grey of 1 bit", 1, 1, 1, 0, false, 2},
      {"10 x 3 RGB of 16 bits", 10, 3, 16, 2, false, 183},
      {"9 x 2 palette of 4 bits", 9, 2, 4, 3, false, 12},
      {"8 x 8 grey, interlaced", 8, 8, 8, 0, true, 79},
      {"1 x 1 RGBA, interlaced", 1, 1, 8, 6, true, 5},
      {"3 x 1 grey of 1 bit, interlaced", 3, 1, 1, 0, true, 6},
      {"no such colour type", 4, 4, 8, 5, false, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PngDecoding::InflatedDataSize(c.width, c.height, c.depth, c.colourType, c.interlaced),
              c.bytes)
        << c.name;
  }
}

}  // namespace
