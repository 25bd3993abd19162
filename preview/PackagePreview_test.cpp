// Tests of the whole preview of a package: a good package gives its picture and page, and a
// package without a skin, with a damaged skin or of a model without a layout gives a message
// and writes nothing.
#include "PackagePreview.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "PreviewFixtures.h"
#include "PreviewRenderer.h"
#include "platform/FileSystem.h"
#include "testing/TempFolder.h"
#include "testing/ZipFixture.h"

namespace {

using ::testing::HasSubstr;

// The package, picture and page share one folder and fixed names, so the tests can look for the
// outputs by the paths in the request.
class PackagePreviewTest : public ::testing::Test {
 protected:
  // The model is left empty, so the layout is found from the skin unless a test sets it. A second
  // call in the same test overwrites the zip.
  PreviewRequest Request(const std::vector<ZipFixtureEntry>& entries) {
    EXPECT_TRUE(WriteZipFixture(m_folder / "theme-qtheme.zip", entries));
    PreviewRequest request;
    request.package = m_folder / "theme-qtheme.zip";
    request.picture = m_folder / "theme-qtheme.png";
    request.report = m_folder / "theme-qtheme.html";
    request.layoutFolder = LayoutFolder();
    request.fontFile = ZEL_SAMPLE_FONT;
    return request;
  }

  // Of the three names just the first ends in "-skin.bar"; the descriptor's name is close to it
  // but must not count as a second skin.
  std::vector<ZipFixtureEntry> Package(const std::string& skinBytes) {
    return {{"theme-skin.bar", skinBytes},
            {"theme-skin-bar.cdf", DescriptorBytes("<content-descriptor></content-descriptor>")},
            {"theme-wallpaper.png", SolidImage(ImageFormat::Png, 4, 4, {1, 2, 3, 255})}};
  }

  CTempFolder m_folder;
};

TEST_F(PackagePreviewTest, WritesThePictureAndThePage) {
  for (const char* model : {"Kestrel_K200", "Heron_H350"}) {
    SCOPED_TRACE(model);
    // The skin holds the fields that the model's own layout draws, so neither a missing field nor
    // a wrong kind can raise a warning.
    PreviewRequest request = Request(Package(ModelSkin(ShippedLayout(model)).Bytes()));
    request.scale = 2;
    CPackagePreview preview;
    ASSERT_TRUE(preview.Run(request)) << preview.Error();
    // The request named no model, so this name was worked out from the skin's fields alone.
    EXPECT_EQ(preview.Model(), model);
    EXPECT_TRUE(preview.Warnings().empty()) << preview.Warnings().front();
    const DecodedImage picture = DecodePng(ReadFileBytes(request.picture));
    CScreenLayout layout;
    std::string error;
    ASSERT_TRUE(layout.Read(ShippedLayout(model), error));
    // PictureSize counts unscaled pixels, so at scale 2 the PNG must be twice as wide.
    EXPECT_EQ(picture.width, CPreviewRenderer::PictureSize(layout).x * 2);
    // The wallpaper plays no part in the picture, so its name shows that the page also covers the
    // package's other entries.
    EXPECT_THAT(ReadFileBytes(request.report), HasSubstr("theme-wallpaper.png"));
  }
}

TEST_F(PackagePreviewTest, MissingFieldsAreWarnedAbout) {
  CSkinFixture skin = ModelSkin(ShippedLayout("Kestrel_K200"));
  skin.Image("Extra.unused", "not an image");
  CSkinFixture partial;
  // One image field is present but holds bytes that do not decode, and the layout's other image
  // fields are missing. The two lead to different warnings in DrawImage.
  partial.Image("IdleScreen.Background.image", "not an image")
      .Color("ListView.Item.text_color", 1, 2, 3);
  PreviewRequest request = Request(Package(partial.Bytes()));
  CPackagePreview preview;
  ASSERT_TRUE(preview.Run(request)) << preview.Error();
  // The path in this warning is the one the skin fixture gives the image: "./res/images/" followed
  // by the field's name.
  EXPECT_THAT(preview.Warnings(),
              ::testing::Contains(HasSubstr("IdleScreen.Background.image: ./res/images/")));
  EXPECT_THAT(preview.Warnings(),
              ::testing::Contains("image field MainMenu.Icons.camera is not in the skin"));
  // Undrawable fields get a placeholder, so Run succeeds and the picture is written all the same.
  EXPECT_TRUE(FileSystem::IsRegularFile(request.picture));
}

TEST_F(PackagePreviewTest, BadInputWritesNothing) {
  // A good skin, from which the damaged and the cut one are made. It is used unchanged where the
  // model is at fault, so that the skin cannot be the cause of the failure.
  const std::string skin = ModelSkin(ShippedLayout("Kestrel_K200")).Bytes();
  std::string damaged = skin;
  damaged[damaged.size() - 60] ^= 0x40;  // a byte of the index: its digest no longer matches
  struct Case {
    const char* name;
    std::vector<ZipFixtureEntry> entries;
    std::string model;
    const char* message;
  } cases[] = {
      {"no skin", {{"theme.cdf", DescriptorBytes("<a></a>")}}, "", "holds no skin"},
      {"damaged skin", Package(damaged), "", "the skin theme-skin.bar is damaged: "},
      {"cut skin", Package(skin.substr(0, skin.size() - 1)), "", "is damaged"},
      {"model without a layout", Package(skin), "Osprey_O1", "no screen layout for the model"},
      {"skin of no known model", Package(CSkinFixture().Color("A.b", 1, 2, 3).Bytes()), "",
       "name the model with --model"},
  };
  // The cases share the output paths, so a picture or page left behind by one of them would make
  // the checks of the later ones fail too.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PreviewRequest request = Request(c.entries);
    request.model = c.model;
    CPackagePreview preview;
    EXPECT_FALSE(preview.Run(request));
    EXPECT_THAT(preview.Error(), HasSubstr(c.message));
    EXPECT_FALSE(FileSystem::Exists(request.picture));
    EXPECT_FALSE(FileSystem::Exists(request.report));
  }
  // The request is complete apart from the package's path, which is then pointed at a file that
  // does not exist. That leaves the first check in Run as the one to answer.
  PreviewRequest missing = Request({});
  missing.package = m_folder / "absent.zip";
  CPackagePreview preview;
  EXPECT_FALSE(preview.Run(missing));
  EXPECT_THAT(preview.Error(), HasSubstr("does not exist"));
}

// Covers the three outcomes: the extension in lower case, in upper case, and one that is kept.
TEST(PackagePreview, PicturePathReplacesTheZipExtension) {
  EXPECT_EQ(CPackagePreview::PicturePathFor("out/a-qtheme.zip"), "out/a-qtheme.png");
  EXPECT_EQ(CPackagePreview::PicturePathFor("out/A.ZIP"), "out/A.png");
  EXPECT_EQ(CPackagePreview::PicturePathFor("out/a.pkg"), "out/a.pkg.png");
}

}  // namespace
