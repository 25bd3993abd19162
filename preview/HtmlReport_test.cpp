// Tests of the report page: every part is there, texts from the package are escaped, and the
// only images are PNGs inline.
#include "HtmlReport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "PreviewFixtures.h"

namespace {

// Builds report pages from a small skin and package held in memory and looks for pieces of the
// expected HTML. SetUp prepares the data, Page runs Build with a fresh image cache, and the tests
// vary the Facts they pass in. The test that counts decodings calls Build itself, because its
// cache has to last over several steps.
CHtmlReport::Facts BasicFacts(std::string name, std::string model, std::string png,
                              std::vector<std::string> warnings) {
  CHtmlReport::Facts facts;
  facts.packageName = std::move(name);
  facts.model = std::move(model);
  facts.previewPng = std::move(png);
  facts.warnings = std::move(warnings);
  return facts;
}

using ::testing::HasSubstr;
using ::testing::Not;

class HtmlReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One field for each case the tests look at. The broken image starts with "BM", so it is
    // recognised as a BMP and fails at its header, not as an unknown format.
    m_fixture.Image("Idle.back", SolidImage(ImageFormat::Jpeg, 3, 2, {9, 9, 9, 255}))
        .Image("Idle.broken", "BM but nothing more")
        .Color("Idle.text", 255, 16, 1)
        .NoColor("Idle.unset")
        .Number("Widget.version", 32769);
    // The package takes the fixture's bytes here, so fields must be added before this point. The
    // descriptor's name and its escaped ampersand are there to test escaping.
    m_package = PackageOf(
        {{"t-skin.bar", m_fixture.Bytes()},
         {"t<i>-wallpaper.cdf",
          DescriptorBytes("<content-descriptor> <content-data>  <content-uri>t&amp;u</content-uri>"
                          " </content-data></content-descriptor>")},
         {"t-wallpaper.png", SolidImage(ImageFormat::Png, 5, 4, {1, 2, 3, 255})}});
  }

  // The cache holds views into m_package, which outlives it.
  std::string Page(const CHtmlReport::Facts& facts) {
    std::string error;
    CImageCache images;
    return CHtmlReport::Build(facts, m_package, *m_package.Skin(error), m_fixture.Skin(), images);
  }

  CSkinFixture m_fixture;
  COutputPackage m_package;
};

TEST_F(HtmlReportTest, ShowsThePreviewEntriesDescriptorsAndFields) {
  const std::string page = Page(BasicFacts("t<script>.zip", "Kestrel_K200",
                                           SolidImage(ImageFormat::Png, 2, 2, {}), {"a <b> w"}));
  EXPECT_THAT(page, HasSubstr("<h1>t&lt;script&gt;.zip</h1>"));
  // The package name holds a script tag and no live script is set, so a match could only come from
  // text that was not escaped.
  EXPECT_THAT(page, Not(HasSubstr("<script"))) << "no text of the package becomes markup";
  EXPECT_THAT(page, HasSubstr("<li>a &lt;b&gt; w</li>"));
  EXPECT_THAT(page, HasSubstr("id=\"preview\""));
  EXPECT_THAT(page, HasSubstr("<td>t-wallpaper.png</td><td class=\"n\">"));
  EXPECT_THAT(page, HasSubstr("5 &times; 4 PNG"));
  // The spaces of the descriptor turn into indentation, and its own "&amp;" must show as written,
  // which takes a second level of escaping.
  EXPECT_THAT(page, HasSubstr("<h3>t&lt;i&gt;-wallpaper.cdf</h3>\n<pre>&lt;content-descriptor&gt;\n"
                              " &lt;content-data&gt;\n  &lt;content-uri&gt;t&amp;amp;u&lt;"));
  EXPECT_THAT(page, HasSubstr("style=\"background:#ff1001\"></span>rgb(255, 16, 1)"));
  EXPECT_THAT(page, HasSubstr("swatch none"));
  EXPECT_THAT(page, HasSubstr("3 &times; 2 JPEG"));
  EXPECT_THAT(page, HasSubstr("not shown: image header unreadable"));
  EXPECT_THAT(page, HasSubstr("<td>Widget.version</td><td>integer</td><td>32769</td>"));
}

TEST_F(HtmlReportTest, HeaderGivesTheThemesFactsAndEachColourItsColLine) {
  CHtmlReport::Facts facts = BasicFacts("t.zip", "Kestrel_K200", "", {});
  ThemeFacts theme;
  theme.title = "Amber <Dusk>";
  theme.author = "Inès";
  theme.version = "1.2";
  theme.texts = {{"Title", "Amber <Dusk>"}};
  theme.schemeFile = "a.col";
  theme.colours = {{7, 255, 16, 1, 1}, {8, 1, 2, 3, 0}};
  theme.findings = {"config.spc:3:5: warning: odd [x]"};
  facts.theme = theme;
  // One line for the first field and two for the second cover both the singular and the plural
  // wording.
  facts.colourLines = {{"Idle.text", {7}}, {"Idle.unset", {8, 12}}};
  // With this entry Idle.unset shows the drawn colour instead of the plain hatched swatch.
  facts.ownColours = {{"Idle.unset", {9, 8, 7}}};
  const std::string page = Page(facts);
  EXPECT_THAT(page, HasSubstr("<h1>Amber &lt;Dusk&gt;</h1>\n<p class=\"facts\">by Inès &middot; "
                              "version 1.2 &middot; model Kestrel_K200</p>"));
  EXPECT_THAT(page,
              HasSubstr("rgb(255, 16, 1) <span class=\"colline\">&middot; .col line 7</span>"));
  EXPECT_THAT(page, HasSubstr("none: the handset's own colour, drawn as rgb(9, 8, 7) "
                              "<span class=\"colline\">&middot; .col lines 8, 12</span>"));
  EXPECT_THAT(page, HasSubstr("<li>Idle.unset <span class=\"colline\">&middot; .col lines 8, 12"
                              "</span>: none in the skin"));
  EXPECT_THAT(page, HasSubstr("<li>config.spc:3:5: warning: odd [x]</li>"));
  EXPECT_THAT(page, HasSubstr("<tr><td class=\"n\">8</td><td><span class=\"swatch none\">"));
  EXPECT_THAT(page, Not(HasSubstr("<script"))) << "a page written to a file runs no script";
  EXPECT_THAT(page, Not(HasSubstr("download")));
}

TEST_F(HtmlReportTest, EveryImageIsAnInlinePng) {
  const std::string page =
      Page(BasicFacts("t.zip", "M", SolidImage(ImageFormat::Png, 2, 2, {}), {}));
  size_t images = 0;
  for (size_t at = page.find("<img"); at != std::string::npos; at = page.find("<img", at + 1)) {
    ++images;
    const size_t src = page.find("src=\"", at);
    ASSERT_NE(src, std::string::npos);
    // 5 is the length of the attribute's name with its equals sign and quote, and 22 that of the
    // expected prefix.
    EXPECT_EQ(page.compare(src + 5, 22, "data:image/png;base64,"), 0);
  }
  // The broken BMP gives a message instead of an image, and the skin and the descriptor are not
  // pictures.
  EXPECT_EQ(images, 3u) << "the preview, the wallpaper and the skin's one decodable image";
  EXPECT_THAT(page, HasSubstr("default-src 'none'; img-src data:"));
}

TEST_F(HtmlReportTest, DecodesNoImageAgainThatThePictureDecoded) {
  std::string error;
  const COutputPackage::Entry& skinEntry = *m_package.Skin(error);
  const CSkin skin = m_fixture.Skin();
  CImageCache images;
  // What the renderer does for the picture: the skin's images, through the cache.
  for (const CSkin::Image& image : skin.images) {
    images.Decode(std::string_view(skinEntry.bytes).substr(image.offset, image.size));
  }
  // Reading the size of the broken BMP fails before the cache counts a decoding.
  ASSERT_EQ(images.Decodings(), 1u) << "the JPEG; the broken BMP has no header to decode";
  const std::string page =
      CHtmlReport::Build(BasicFacts("t.zip", "M", "", {}), m_package, skinEntry, skin, images);
  EXPECT_THAT(page, HasSubstr("3 &times; 2 JPEG"));
  // The JPEG is found in the cache, so only the wallpaper raises the count from 1 to 2.
  EXPECT_EQ(images.Decodings(), 2u) << "only the wallpaper entry is new";
  // A second page from the same cache must leave the count at 2.
  CHtmlReport::Build(BasicFacts("t.zip", "M", "", {}), m_package, skinEntry, skin, images);
  EXPECT_EQ(images.Decodings(), 2u);
}

TEST_F(HtmlReportTest, NoPictureNoPreviewSection) {
  const std::string page = Page(BasicFacts("t.zip", "M", "", {}));
  EXPECT_THAT(page, Not(HasSubstr("id=\"preview\"")));
  EXPECT_THAT(page, Not(HasSubstr("<h2>Warnings</h2>")));
}

}  // namespace
