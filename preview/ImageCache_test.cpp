// Tests of the run's image cache: each image is decoded once, whoever asks, and a run decodes
// no more pixels than its budget.
#include "ImageCache.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "PreviewFixtures.h"

namespace {

using ::testing::HasSubstr;

TEST(ImageCache, DecodesEachImageOnce) {
  CImageCache images;
  const std::string png = PatternImage(ImageFormat::Png, 3, 2);
  const std::string samePng = png;
  const CImageCache::Decoded& first = images.Decode(png);
  EXPECT_EQ(&images.Decode(png), &first);
  EXPECT_EQ(&images.Decode(samePng), &first) << "the same bytes elsewhere are the same image";
  EXPECT_EQ(images.Decodings(), 1u);
  EXPECT_EQ(first.error, "");
  EXPECT_EQ(first.format, ImageFormat::Png);
  EXPECT_EQ(first.image.width, 3);
  EXPECT_EQ(PixelOf(first.image, 2, 1), PatternPixel(2, 1));

  const CImageCache::Decoded& broken = images.Decode("GIF89a");
  EXPECT_THAT(broken.error, HasSubstr("image header unreadable"));
  EXPECT_EQ(broken.format, ImageFormat::Gif);
  EXPECT_EQ(&images.Decode("GIF89a"), &broken);
  EXPECT_EQ(images.Decodings(), 1u) << "an unreadable header costs no decoding";
}

TEST(ImageCache, ARunDecodesNoMorePixelsThanItsBudget) {
  // The cache keeps views of the bytes: they live as long as it does.
  std::vector<std::string> bytes;
  for (uint32_t height : {4096, 4095, 4094, 4093, 4092})
    bytes.push_back(PngHeaderOnly(4096, height));
  const std::string small = PatternImage(ImageFormat::Png, 100, 100);
  const std::string huge = PngHeaderOnly(5000, 4000);
  CImageCache images;
  // Four images just under the limit of one each: the budget is nearly spent, whether they
  // decode or not.
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_THAT(images.Decode(bytes[i]).error, HasSubstr("header unreadable"));
  }
  EXPECT_EQ(images.Decodings(), 4u);
  const CImageCache::Decoded& over = images.Decode(bytes[4]);
  EXPECT_EQ(over.error, "image of 4096 x 4092 pixels refused (the images of the run would pass " +
                            std::to_string(CImageCache::kMaxRunPixels) + " pixels)");
  EXPECT_EQ(images.Decodings(), 4u);
  EXPECT_EQ(images.Decode(small).error, "") << "what is left of the budget still decodes";
  EXPECT_THAT(images.Decode(huge).error, HasSubstr("5000 x 4000 pixels refused (more than"))
      << "an image over the limit of one is refused as such";
}

}  // namespace
