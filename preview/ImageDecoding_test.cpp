// Tests of the image decoder: every supported format decodes to its pixels, GIF to its first
// frame, and damaged, unknown or oversized images are refused with a message.
#include "ImageDecoding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "PreviewFixtures.h"

namespace {

using ::testing::HasSubstr;

TEST(ImageDecoding, EveryFormatGivesItsPixels) {
  struct Case {
    ImageFormat format;
    int tolerance;  // JPEG is lossy
  } cases[] = {{ImageFormat::Png, 0}, {ImageFormat::Bmp, 0}, {ImageFormat::Jpeg, 24}};
  // GIF is left out here and has a test of its own further down.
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
        // Only the colours get the tolerance; alpha must be exactly 255 in each of these formats.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], c.tolerance) << x << "," << y;
        EXPECT_EQ(got[3], 255);
      }
    }
  }
}

TEST(ImageDecoding, AlphaIsPremultiplied) {
  DecodedImage image;
  std::string error;
  ASSERT_TRUE(DecodeImage(SolidImage(ImageFormat::Png, 1, 1, {200, 100, 0, 128}), image, error));
  // Read from the high byte down: alpha 0x80, red 0x64, green 0x32, blue 0.
  EXPECT_EQ(image.pixels[0], 0x80643200u);  // 200 * 128 / 255 = 100, 100 * 128 / 255 = 50
}

TEST(ImageDecoding, GifGivesItsFirstFrame) {
  DecodedImage image;
  std::string error;
  ASSERT_EQ(SniffImageFormat(TwoFrameGif()), ImageFormat::Gif);
  ASSERT_TRUE(DecodeImage(TwoFrameGif(), image, error)) << error;
  // The pixel must be opaque red, the colour expected of the first frame.
  EXPECT_EQ(PixelOf(image, 0, 0), (Rgba{255, 0, 0, 255}));
}

// The cases follow the checks of DecodeImage. The first three fail at the signature. The bare PNG
// signature passes that but has no size to read, and the cut file has a sound header, so it fails
// only in the decoder. 5000 x 4000 is 20,000,000 pixels against a limit of 16,777,216, and 4 x 4
// is 16 against 15. 32768 x 1 stays within the pixel limit, so only the side check can refuse it.
// The GIF header contains NULs and therefore needs its length of 14.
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
    // A leftover from an earlier image; the check for 0 below shows that a refusal clears it.
    image.width = 9;
    std::string error;
    // The limit is passed explicitly, so that one case can lower it without a large image.
    EXPECT_FALSE(DecodeImage(c.bytes, image, error, c.limit));
    EXPECT_THAT(error, HasSubstr(c.message));
    EXPECT_EQ(image.width, 0);
    EXPECT_TRUE(image.pixels.empty());
  }
  DecodedImage image;
  std::string error;
  // 4 x 4 is exactly 16 pixels: the comparison refuses only what is above the limit.
  EXPECT_TRUE(DecodeImage(png, image, error, 16)) << "the limit itself is allowed";
}

}  // namespace
