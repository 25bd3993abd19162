// Tests of the renderer: images and colours land where the layout puts them, pixel for pixel
// and at 2x; Color.none paints the model's own colour from the layout, marked, or nothing with a
// warning when the layout gives none; a missing or undecodable image becomes a marked
// placeholder with a warning; the same input gives the same bytes.
#include "PreviewRenderer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "PreviewFixtures.h"
#include "SampleFont.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The placeholder's fill colour as the tests expect it. No fixture image or colour is declared in
// it, so a magenta pixel points to a placeholder.
constexpr Rgba kMagenta{255, 0, 255, 255};
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kHighlight{12, 200, 99, 255};

// On the first screen Screen.none spans all 40 x 30 pixels and comes after Screen.wall, so
// painting it by mistake would cover the wall and the glass the tests read. On the second screen
// only Screen.gif can be drawn; each other item fails in its own way: absent, undecodable, a
// colour used as an image, an absent colour.
const char* kLayout = R"({"model": "Test_T1", "screen": {"width": 40, "height": 30}, "screens": [
  {"name": "pictures", "draw": [
    {"image": "Screen.wall", "rect": [5, 4, 10, 6]},
    {"color": "Screen.none", "rect": [0, 0, 40, 30]},
    {"color": "List.highlight", "rect": [20, 10, 8, 5]},
    {"image": "Screen.stretched", "rect": [30, 20, 10, 10]},
    {"text": "Ab", "color": "List.highlight", "at": [2, 28], "size": 8}]},
  {"name": "broken", "draw": [
    {"image": "Screen.absent", "rect": [2, 2, 10, 10]},
    {"image": "Screen.garbage", "rect": [20, 2, 10, 10]},
    {"image": "List.highlight", "rect": [2, 16, 10, 10]},
    {"image": "Screen.gif", "rect": [20, 16, 4, 4]},
    {"color": "Screen.absentColour", "rect": [0, 0, 1, 1]}]}]})";

class PreviewRendererTest : public ::testing::Test {
 protected:
  // The ASSERT lines stop a test here, since without a layout or a font its pixel checks would
  // fail for misleading reasons.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(m_layout.Read(kLayout, error)) << error;
    // Screen.absent and Screen.absentColour are deliberately not added. Screen.garbage has the PNG
    // signature and then plain text, so it looks like a PNG but cannot be decoded.
    m_fixture.Image("Screen.wall", PatternImage(ImageFormat::Png, 10, 6))
        .NoColor("Screen.none")
        .Color("List.highlight", kHighlight[0], kHighlight[1], kHighlight[2])
        .Image("Screen.stretched", SolidImage(ImageFormat::Bmp, 2, 2, kRed))
        .Image("Screen.garbage", "\x89PNG\r\n\x1a\n but no more")
        .Image("Screen.gif", TwoFrameGif());
    m_skin = m_fixture.Skin();
    m_bytes = m_fixture.Bytes();
    m_font = CSampleFont::Load(ZEL_SAMPLE_FONT, error);
    ASSERT_NE(m_font, nullptr) << error;
  }

  // Each call draws with a fresh cache and renderer, so no decoded image or warning carries over
  // between calls. The check is an EXPECT because an ASSERT cannot be used in a function that
  // returns a value.
  DecodedImage Render(int scale, std::vector<std::string>* warnings = nullptr) {
    CImageCache images;
    CPreviewRenderer renderer(m_layout, m_skin, m_bytes, images, m_font);
    std::string png, error;
    EXPECT_TRUE(renderer.RenderPng(scale, png, error)) << error;
    // Copied out here, as Warnings() refers to a list inside the renderer, which ends with this
    // call.
    if (warnings) *warnings = renderer.Warnings();
    return DecodePng(png);
  }

  // The picture's pixel at a point of a screen.
  Rgba At(const DecodedImage& picture, size_t screen, int x, int y, int scale = 1) {
    // x and y are layout pixels; the scale is applied after the origin is added, because the
    // margins grow with it too. At 2x the result is the top-left pixel of the point's 2 x 2 block.
    const auto origin = CPreviewRenderer::ScreenOrigin(m_layout, screen);
    return PixelOf(picture, (origin.x + x) * scale, (origin.y + y) * scale);
  }

  CScreenLayout m_layout;
  CSkinFixture m_fixture;
  CSkin m_skin;
  std::string m_bytes;
  cairo_font_face_t* m_font = nullptr;
};

TEST_F(PreviewRendererTest, PictureHoldsTheScreensSideBySide) {
  for (int scale : {1, 2}) {
    const DecodedImage picture = Render(scale);
    const auto size = CPreviewRenderer::PictureSize(m_layout);
    EXPECT_EQ(picture.width, size.x * scale);
    EXPECT_EQ(picture.height, size.y * scale);
    // One left margin, then each 40 pixel screen with the margin to its right: 8 + 2 * 48 = 104,
    // hence 208 pixels at 2x.
    EXPECT_EQ(size.x, 8 + 2 * (40 + 8));
  }
}

// The wall is 10 x 6 and its rectangle is [5, 4, 10, 6], so pattern pixel (x, y) must land on
// screen point (5 + x, 4 + y) without resampling.
TEST_F(PreviewRendererTest, ImageAtItsOwnSizeKeepsEveryPixelAlsoAt2x) {
  for (int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    const DecodedImage picture = Render(scale);
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 10; ++x) {
        // Both pixels of a 2 x 2 block, so that the image is neither shifted nor smoothed.
        EXPECT_EQ(At(picture, 0, 5 + x, 4 + y, scale), PatternPixel(x, y)) << x << "," << y;
        // At() has read the block's top-left pixel; this reads the bottom-right one, one further
        // in both directions. A shift by a single output pixel would leave one of the two wrong.
        if (scale == 2) {
          const auto origin = CPreviewRenderer::ScreenOrigin(m_layout, 0);
          EXPECT_EQ(PixelOf(picture, (origin.x + 5 + x) * 2 + 1, (origin.y + 4 + y) * 2 + 1),
                    PatternPixel(x, y));
        }
      }
    }
    // One pixel left of the wall, which starts at x = 5. Black here also shows that the image's
    // edge does not bleed outwards.
    EXPECT_EQ(At(picture, 0, 4, 4, scale), (Rgba{0, 0, 0, 255})) << "the screen's glass beside it";
  }
}

// The rectangle [20, 10, 8, 5] covers x 20 to 27 and y 10 to 14.
TEST_F(PreviewRendererTest, ColourFillsExactlyItsRectangle) {
  const DecodedImage picture = Render(1);
  for (int y = 10; y < 15; ++y) {
    for (int x = 20; x < 28; ++x) EXPECT_EQ(At(picture, 0, x, y), kHighlight) << x << "," << y;
  }
  // The first pixels beyond the left, right and bottom edges.
  EXPECT_NE(At(picture, 0, 19, 12), kHighlight);
  EXPECT_NE(At(picture, 0, 28, 12), kHighlight);
  EXPECT_NE(At(picture, 0, 24, 15), kHighlight);
}

TEST_F(PreviewRendererTest, StretchedImagesAndGifsAreDrawnFromTheSkinBytes) {
  const DecodedImage picture = Render(1);
  // The middle of [30, 20, 10, 10]. The BMP is a single colour, so the result does not depend on
  // how the stretching interpolates.
  EXPECT_EQ(At(picture, 0, 35, 25), kRed) << "a 2 x 2 BMP stretched over 10 x 10";
  EXPECT_EQ(At(picture, 1, 22, 18), kRed) << "the first frame of the GIF";
}

// Each probe is a rectangle's corner plus (2, 5), which lies inside the frame; the corner itself,
// (2, 2) for the first, belongs to the frame.
TEST_F(PreviewRendererTest, MissingAndUndecodableImagesBecomeMarkedPlaceholders) {
  std::vector<std::string> warnings;
  const DecodedImage picture = Render(1, &warnings);
  EXPECT_EQ(At(picture, 1, 2 + 2, 2 + 5), kMagenta);
  EXPECT_EQ(At(picture, 1, 20 + 2, 2 + 5), kMagenta);
  EXPECT_EQ(At(picture, 1, 2 + 2, 16 + 5), kMagenta) << "a colour field named as an image";
  EXPECT_NE(At(picture, 1, 2, 2), kMagenta) << "the frame marks the placeholder";
  // ElementsAre fixes the number and order of the warnings, which follow the drawing order, so
  // Screen.none of the first screen leads. It also proves that the wall, the BMP and the GIF give
  // none. The garbage's text is matched only in part, since the reason after the path comes from
  // the decoding.
  EXPECT_THAT(warnings,
              ElementsAre("colour field Screen.none is the handset's own colour, which the "
                          "layout of Test_T1 does not give: it is left out",
                          "image field Screen.absent is not in the skin",
                          HasSubstr("image field Screen.garbage: ./res/images/Screen.garbage: "),
                          "image field List.highlight is not an image",
                          "colour field Screen.absentColour is not in the skin"));
}

TEST_F(PreviewRendererTest, NoColourWithoutAnOwnColourInTheLayoutPaintsNothing) {
  const DecodedImage picture = Render(1);
  // Of the first screen's items only the full-screen Screen.none covers (1, 1), so nothing else
  // could have changed this pixel.
  EXPECT_EQ(At(picture, 0, 1, 1), (Rgba{0, 0, 0, 255})) << "the glass, not painted over";
}

TEST(PreviewRendererOwnColour, NoColourIsDrawnInTheModelsOwnColourAndMarked) {
  // Needs its own layout, as the shared one has no own_colours. Box.fill is drawn twice to show
  // that it is reported once, and Box.set has a colour in the skin, as the unmarked counterpart.
  const char* layoutText = R"({"model": "Test_T2", "screen": {"width": 40, "height": 30},
    "own_colours": {"Box.fill": [10, 20, 30], "Box.text": [250, 240, 230]},
    "screens": [{"name": "one", "draw": [
      {"color": "Box.fill", "rect": [4, 4, 20, 12]},
      {"color": "Box.set", "rect": [30, 4, 6, 6]},
      {"text": "Ab", "color": "Box.text", "at": [4, 27], "size": 9},
      {"color": "Box.fill", "rect": [30, 20, 6, 6]}]}]})";
  CScreenLayout layout;
  std::string error;
  ASSERT_TRUE(layout.Read(layoutText, error)) << error;
  CSkinFixture fixture;
  fixture.NoColor("Box.fill").NoColor("Box.text").Color("Box.set", 1, 2, 3);
  const CSkin skin = fixture.Skin();
  const std::string bytes = fixture.Bytes();
  cairo_font_face_t* font = CSampleFont::Load(ZEL_SAMPLE_FONT, error);
  ASSERT_NE(font, nullptr) << error;
  CImageCache images;
  CPreviewRenderer renderer(layout, skin, bytes, images, font);
  std::string png;
  ASSERT_TRUE(renderer.RenderPng(1, png, error)) << error;
  // The streamed message is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(renderer.Warnings().empty()) << renderer.Warnings().front();
  // An ASSERT, because the next lines index both entries.
  ASSERT_EQ(renderer.OwnColourFields().size(), 2u) << "each field once";
  EXPECT_EQ(renderer.OwnColourFields()[0].field, "Box.fill");
  EXPECT_EQ(renderer.OwnColourFields()[1].field, "Box.text");
  EXPECT_EQ(renderer.OwnColourFields()[1].rgb, (std::array<uint8_t, 3>{250, 240, 230}));

  const DecodedImage picture = DecodePng(png);
  const auto origin = CPreviewRenderer::ScreenOrigin(layout, 0);
  auto at = [&](int x, int y) { return PixelOf(picture, origin.x + x, origin.y + y); };
  EXPECT_EQ(at(12, 10), (Rgba{10, 20, 30, 255})) << "inside: the handset's own colour";
  EXPECT_EQ(at(33, 7), (Rgba{1, 2, 3, 255})) << "a colour the skin sets is not marked";
  // The corner of Box.set, where an outline would show if the field were marked.
  EXPECT_EQ(at(30, 4), (Rgba{1, 2, 3, 255}));
  // The top row of the first box, x 4 to 23. Comparing whole sets means that a third colour, such
  // as a blend from smoothing, fails as well.
  std::set<Rgba> outline;
  for (int x = 4; x < 24; ++x) outline.insert(at(x, 4));
  EXPECT_EQ(outline, (std::set<Rgba>{{255, 217, 0, 255}, {25, 25, 25, 255}}))
      << "the outline is hatched in two colours";
  // Searches x 0 to 27 and y 17 to 29, around the text's baseline at y = 27. The first box ends at
  // y = 15 and the second starts at x = 30, so a yellow pixel found here comes from the text's
  // mark.
  bool textMarked = false;
  for (int x = 0; x < 28 && !textMarked; ++x)
    for (int y = 17; y < 30; ++y) textMarked = textMarked || at(x, y) == Rgba{255, 217, 0, 255};
  EXPECT_TRUE(textMarked) << "a text in the handset's own colour is marked too";
  cairo_font_face_destroy(font);
}

TEST_F(PreviewRendererTest, DecodesEachImageOnceThroughTheCache) {
  CImageCache images;
  CPreviewRenderer renderer(m_layout, m_skin, m_bytes, images, m_font);
  std::string png, error;
  ASSERT_TRUE(renderer.RenderPng(1, png, error)) << error;
  EXPECT_EQ(images.Decodings(), 3u) << "the PNG, the BMP and the GIF; the garbage has no header";
  // A different scale on purpose: the cached images must serve every scale, not just the one they
  // were first drawn at.
  ASSERT_TRUE(renderer.RenderPng(2, png, error)) << error;
  EXPECT_EQ(images.Decodings(), 3u) << "drawing again decodes nothing again";
}

// Renderer a draws twice, the second time with its cache already filled; b draws from a rebuilt
// skin, other bytes in memory and an empty cache. Equal output shows that neither earlier drawing
// nor object identity reaches the PNG.
TEST_F(PreviewRendererTest, SameInputGivesTheSameBytes) {
  std::string first, second, error;
  const CSkin rebuilt = m_fixture.Skin();
  const std::string rebuiltBytes = m_fixture.Bytes();
  CImageCache imagesOfA, imagesOfB;
  CPreviewRenderer a(m_layout, m_skin, m_bytes, imagesOfA, m_font);
  CPreviewRenderer b(m_layout, rebuilt, rebuiltBytes, imagesOfB, m_font);
  ASSERT_TRUE(a.RenderPng(2, first, error));
  ASSERT_TRUE(a.RenderPng(2, second, error));
  EXPECT_EQ(first, second);
  ASSERT_TRUE(b.RenderPng(2, second, error));
  EXPECT_EQ(first, second);
}

// A missing font must not fail the picture: both renderings succeed, and only the warning and the
// absent glyphs tell them apart.
TEST_F(PreviewRendererTest, TextsNeedTheFont) {
  std::string withFont, withoutFont, error;
  CImageCache images;
  CPreviewRenderer plain(m_layout, m_skin, m_bytes, images, nullptr);
  ASSERT_TRUE(plain.RenderPng(1, withoutFont, error));
  EXPECT_THAT(plain.Warnings(), ::testing::Contains(HasSubstr("no font")));
  CPreviewRenderer full(m_layout, m_skin, m_bytes, images, m_font);
  ASSERT_TRUE(full.RenderPng(1, withFont, error));
  EXPECT_NE(withFont, withoutFont) << "the sample text and the captions are drawn";
}

// Tries the values just outside 1 to 4, namely 0 and 5. A refused call must also leave png empty.
TEST_F(PreviewRendererTest, RefusesScalesOutsideItsRange) {
  CImageCache images;
  CPreviewRenderer renderer(m_layout, m_skin, m_bytes, images, m_font);
  std::string png, error;
  EXPECT_FALSE(renderer.RenderPng(0, png, error));
  EXPECT_FALSE(renderer.RenderPng(CPreviewRenderer::kMaxScale + 1, png, error));
  EXPECT_THAT(error, HasSubstr("scale"));
  EXPECT_TRUE(png.empty());
}

}  // namespace
