// End-to-end tests of "zel preview" and "zel convert --preview" on the example packages: the
// picture holds the skin's own pixels and colours where the model's layout puts them, the same
// package always gives the same bytes, and bad input gives a message and no picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "BuildUnderTest.h"
#include "ImageDecoding.h"
#include "OutputPackage.h"
#include "PreviewRenderer.h"
#include "ScreenLayout.h"
#include "SkinReader.h"
#include "testing/RunProcess.h"
#include "testing/TempFolder.h"
#include "testing/ZipFixture.h"

namespace fs = std::filesystem;

namespace {

// Runs zel of the build under test (zel.exe under wine for the Windows build).
ProcessResult RunZel(const ProcessRequest& request) {
  return RunProcess(RequestForBuildUnderTest(request));
}

// The test's folder is the current folder of the run, so the tests can pass relative names such as
// "2x.png" and find the results below temp. TEMP lies in a folder of its own, apart from those
// results, so that a test can check that zel leaves nothing there.
ProcessResult Zel(const CTempFolder& temp, const std::vector<std::string>& arguments) {
  fs::create_directories(temp / "tmp");
  return RunZel({CliProgram(), arguments, temp.Path(), {{"TEMP", temp / "tmp"}}});
}

// A converted example, with its skin and its model's layout read back.
struct Converted {
  std::string package;
  COutputPackage entries;
  CSkin skin;
  // Kept beside the parsed skin because an image in CSkin is only an offset and a size into these
  // bytes; SkinImage cuts it out of them.
  std::string skinBytes;
  CScreenLayout layout;
};

// Fills out step by step and returns nothing, because the ASSERT macros can only leave a void
// function. They leave this function and not the test, so callers wrap the call in
// ASSERT_NO_FATAL_FAILURE; otherwise a test would go on with a half-filled result.
void Convert(const CTempFolder& temp, const std::string& example, Converted& out) {
  fs::copy_file(std::string(ZEL_E2E_EXAMPLES) + "/" + example + ".zip", temp / (example + ".zip"));
  ProcessResult run = Zel(temp, {"convert", example + ".zip", "--preview"});
  ASSERT_TRUE(run.exited);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  out.package = temp / (example + "-qtheme.zip");
  EXPECT_NE(run.out.find("zel: wrote the preview of " + ProgramPath(out.package)),
            std::string::npos)
      << run.out;
  std::string error;
  ASSERT_TRUE(out.entries.Read(ReadFileBytes(out.package), error)) << error;
  const COutputPackage::Entry* skin = out.entries.Skin(error);
  ASSERT_NE(skin, nullptr) << error;
  out.skinBytes = skin->bytes;
  ASSERT_TRUE(ReadSkin(out.skinBytes, out.skin, error)) << error;
}

// Void for the same reason as Convert. The model's name is part of the file's name: Kestrel_K200
// reads layout_Kestrel_K200.json from the build under test, so the expected places come from the
// same data zel is shipped with.
void ReadLayout(const std::string& model, CScreenLayout& layout) {
  std::string error;
  ASSERT_TRUE(
      layout.Read(ReadFileBytes(DistFolder() + "/convtags/layout_" + model + ".json"), error))
      << error;
}

// Returns a value, so it can only use EXPECT: after a failed decode the test goes on with whatever
// the image holds.
DecodedImage Picture(const std::string& path) {
  DecodedImage image;
  std::string error;
  EXPECT_TRUE(DecodeImage(ReadFileBytes(path), image, error)) << path << ": " << error;
  return image;
}

// Follows the field to its node, the node to its entry in the image table, and that entry to the
// slice of the skin's bytes, which is then decoded.
DecodedImage SkinImage(const Converted& converted, const std::string& field) {
  const CSkin::Node* node = converted.skin.Find(field);
  EXPECT_TRUE(node && node->kind == CSkin::Kind::Image) << field;
  // EXPECT does not stop on a missing field, so the null node is caught here and image 0 is taken
  // in its place; the test has failed by then.
  const CSkin::Image& image = converted.skin.images.at(node ? node->image : 0);
  DecodedImage decoded;
  std::string error;
  EXPECT_TRUE(DecodeImage(std::string_view(converted.skinBytes).substr(image.offset, image.size),
                          decoded, error))
      << error;
  return decoded;
}

// Puts the colour in the form of a decoded pixel, alpha in the top byte and then red, green and
// blue: {0x12, 0x34, 0x56} becomes 0xFF123456.
uint32_t Opaque(const std::array<uint8_t, 3>& rgb) {
  return 0xFF000000u | rgb[0] << 16 | rgb[1] << 8 | rgb[2];
}

// Takes x and y in the handset's own pixels, counted from the corner of the given screen. With an
// origin of (10, 20), the point (3, 40) at scale 2 is column 26 of row 120, the top left pixel of
// the 2 by 2 block drawn for it. A point outside the pixels makes at() throw instead of reading
// past them.
uint32_t PixelAt(const DecodedImage& picture, const CScreenLayout& layout, size_t screen, int x,
                 int y, int scale) {
  const auto origin = CPreviewRenderer::ScreenOrigin(layout, screen);
  return picture.pixels.at(static_cast<size_t>((origin.y + y) * scale) * picture.width +
                           (origin.x + x) * scale);
}

// The expected values are read from the converted skin and the layout, not written down here, so a
// new wallpaper or colour needs no change to the test as long as the chosen points stay clear of
// other drawing.
TEST(ZelPreview, ExamplesShowTheSkinsPixelsAndColoursWhereTheLayoutPutsThem) {
  struct Case {
    const char* example;
    const char* model;
    // Eight pixels are read downwards from here, so all of those rows must be free: 40 to 47 for
    // amber_dusk and 200 to 207 for harbour_night.
    int freeX, freeY;  // a pixel of the idle background that nothing is drawn over
    // Index of the screen in the layout, as ScreenOrigin takes it. The background pixels are
    // always read from screen 0.
    size_t colourScreen;
    const char* colourField;
    int colourX, colourY;  // inside the colour's rectangle, clear of texts
  } cases[] = {
      {"amber_dusk", "Kestrel_K200", 3, 40, 2, "ListView.ScrollBar.color", 124, 30},
      {"harbour_night", "Heron_H350", 3, 200, 3, "Dialog.Button.focus_color", 46, 186},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.example);
    CTempFolder temp;
    Converted converted;
    ASSERT_NO_FATAL_FAILURE(Convert(temp, c.example, converted));
    CScreenLayout layout;
    ASSERT_NO_FATAL_FAILURE(ReadLayout(c.model, layout));
    const DecodedImage wallpaper = SkinImage(converted, "IdleScreen.Background.image");
    // The comparison below uses the same x and y in the wallpaper and on the screen, which holds
    // only when the wallpaper is not resized.
    ASSERT_EQ(wallpaper.width, layout.Width()) << "drawn at its own size, pixel for pixel";
    const CSkin::Node* colour = converted.skin.Find(c.colourField);
    ASSERT_TRUE(colour && colour->kind == CSkin::Kind::Rgb);

    // Only the double size is drawn here. The picture at scale 1 is the one "convert --preview"
    // wrote in Convert, so the loop below checks the output of both commands.
    ProcessResult scaled = Zel(temp, {"preview", converted.package, "--scale", "-o", "2x.png"});
    ASSERT_EQ(scaled.exitCode, 0) << scaled.err;
    EXPECT_EQ(scaled.err, "") << "the examples' skins hold every field their layout draws";
    for (int scale : {1, 2}) {
      SCOPED_TRACE(scale);
      const DecodedImage picture =
          Picture(scale == 1 ? temp / (std::string(c.example) + "-qtheme.png") : temp / "2x.png");
      EXPECT_EQ(picture.width, CPreviewRenderer::PictureSize(layout).x * scale);
      EXPECT_EQ(picture.height, CPreviewRenderer::PictureSize(layout).y * scale);
      // A run of pixels down one column also shows a picture shifted by some rows, wherever the
      // wallpaper changes from row to row; one pixel could match by chance.
      for (int dy = 0; dy < 8; ++dy) {
        const int x = c.freeX, y = c.freeY + dy;
        EXPECT_EQ(PixelAt(picture, layout, 0, x, y, scale),
                  wallpaper.pixels[static_cast<size_t>(y) * wallpaper.width + x])
            << x << "," << y;
      }
      EXPECT_EQ(PixelAt(picture, layout, c.colourScreen, c.colourX, c.colourY, scale),
                Opaque(colour->rgb));
    }
  }
}

// The two pictures come from two processes and two commands, "convert --preview" and "preview".
// Equal bytes therefore also mean that nothing which differs between runs, such as the time, gets
// into the file.
TEST(ZelPreview, SamePackageGivesTheSameBytes) {
  CTempFolder temp;
  Converted converted;
  ASSERT_NO_FATAL_FAILURE(Convert(temp, "harbour_night", converted));
  ProcessResult again = Zel(temp, {"preview", converted.package, "-o", "again.png"});
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(ReadFileBytes(temp / "again.png"), ReadFileBytes(temp / "harbour_night-qtheme.png"));
}

TEST(ZelPreview, ANorvekPackageOrThemeFolderIsConvertedFirstAndDrawnAsItsConversion) {
  CTempFolder temp;
  Converted converted;
  ASSERT_NO_FATAL_FAILURE(Convert(temp, "amber_dusk", converted));
  fs::create_directories(temp / "folder");
  // The second copy has a dot in its name. What follows the dot is dropped like an extension, so
  // amber.dusk is expected to give amber-qtheme.zip, where amber_dusk gives amber_dusk-qtheme.zip.
  for (const char* name : {"amber_dusk", "amber.dusk"})
    fs::copy(std::string(ZEL_SOURCE_DIR) + "/examples/amber_dusk", fs::path(temp / "folder") / name,
             fs::copy_options::recursive);
  const std::string expected = ReadFileBytes(temp / "amber_dusk-qtheme.png");
  // Two empty strings would compare equal below, so the reference picture must hold something.
  ASSERT_FALSE(expected.empty());
  // The package drawn has the name zel convert gives the theme's conversion.
  for (const auto& [theme, package] : {std::pair{"amber_dusk.zip", "amber_dusk-qtheme.zip"},
                                       std::pair{"folder/amber_dusk", "amber_dusk-qtheme.zip"},
                                       std::pair{"folder/amber.dusk", "amber-qtheme.zip"}}) {
    SCOPED_TRACE(theme);
    ProcessResult run = Zel(temp, {"preview", theme, "-o", "theme.png", "--html", "theme.html"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Compared inside EXPECT_TRUE so that a failure does not print two whole pictures.
    EXPECT_TRUE(ReadFileBytes(temp / "theme.png") == expected) << "the picture of its conversion";
    const std::string page = ReadFileBytes(temp / "theme.html");
    EXPECT_NE(page.find("<h1>Amber Dusk</h1>\n<p class=\"facts\">by In"), std::string::npos);
    EXPECT_NE(page.find("version 1.2 &middot; model Kestrel_K200"), std::string::npos);
    EXPECT_NE(page.find(".col line 15</span>: none in the skin"), std::string::npos)
        << "line 15 of amber_dusk.col is unset and drawn in the handset's own colour";
    EXPECT_NE(page.find("[unknown-key]"), std::string::npos) << "the findings are on the page";
    EXPECT_NE(page.find(std::string("<p class=\"facts\">") + package + " &middot; "),
              std::string::npos);
    EXPECT_FALSE(fs::exists(fs::path(temp / "folder") / package)) << "nothing converted is kept";
  }
  // Without -o the picture goes beside the theme folder, under the name of the package its
  // conversion would have: folder/amber_dusk gives folder/amber_dusk-qtheme.png.
  ProcessResult beside = Zel(temp, {"preview", "-q", "folder/amber_dusk"});
  ASSERT_EQ(beside.exitCode, 0) << beside.err;
  EXPECT_TRUE(ReadFileBytes(temp / "folder/amber_dusk-qtheme.png") == expected);
  EXPECT_TRUE(fs::is_empty(temp / "tmp")) << "the temporary folder is removed";
}

TEST(ZelPreview, APictureOrPageThatIsTheThemeOrLiesInItsFolderIsRefused) {
  CTempFolder temp;
  fs::copy(std::string(ZEL_SOURCE_DIR) + "/examples/amber_dusk", temp / "folder",
           fs::copy_options::recursive);
  fs::copy_file(std::string(ZEL_E2E_EXAMPLES) + "/amber_dusk.zip", temp / "amber_dusk.zip");
  // The target is relative and is resolved from the folder that holds the link, so "linked" is a
  // second name of temp/folder.
  fs::create_symlink("folder", temp / "linked");
  const std::string zipBytes = ReadFileBytes(temp / "amber_dusk.zip");
  const std::string wallpaper = ReadFileBytes(temp / "folder/wallpaper.png");
  ASSERT_FALSE(wallpaper.empty());
  // Comparing the paths as text would catch only the first and third case. The others reach the
  // theme as "./amber_dusk.zip", through the link in the output, or through the link in the input.
  // Two of the outputs do not exist yet, so the check has to work for new files too.
  struct Case {
    std::vector<std::string> arguments;
  } cases[] = {
      {{"preview", "amber_dusk.zip", "-o", "amber_dusk.zip"}},
      {{"preview", "amber_dusk.zip", "-o", "x.png", "--html", "./amber_dusk.zip"}},
      {{"preview", "folder", "-o", "folder/wallpaper.png"}},
      {{"preview", "folder", "-o", "x.png", "--html", "linked/report.html"}},
      {{"preview", "linked", "-o", "folder/new.png"}},
  };
  for (const Case& c : cases) {
    // Each case has at least four arguments, so index 3 is there.
    SCOPED_TRACE(c.arguments[1] + " " + c.arguments[2] + " " + c.arguments[3]);
    ProcessResult run = Zel(temp, c.arguments);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("ZEL_CMD_Output_overwrites_input"), std::string::npos) << run.err;
    EXPECT_TRUE(ReadFileBytes(temp / "amber_dusk.zip") == zipBytes);
    EXPECT_TRUE(ReadFileBytes(temp / "folder/wallpaper.png") == wallpaper);
    // In two cases x.png is itself an allowed place and only the page is refused. It must be
    // missing all the same: both outputs are checked before either is written.
    EXPECT_FALSE(fs::exists(temp / "x.png"));
    EXPECT_FALSE(fs::exists(temp / "folder/new.png"));
    EXPECT_FALSE(fs::exists(temp / "folder/report.html"));
  }
  // Beside the folder is not in it, and the picture arrives whole.
  ProcessResult beside = Zel(temp, {"preview", "-q", "folder", "-o", "folder.png"});
  ASSERT_EQ(beside.exitCode, 0) << beside.err;
  // The signature of a PNG file has the letters PNG in its second to fourth byte.
  EXPECT_EQ(ReadFileBytes(temp / "folder.png").substr(1, 3), "PNG");
  // A name with the prefix ".zel-" would be a private folder left beside the output. Here rfind
  // looks at position 0 only, so it gives 0 exactly when the name starts with the prefix.
  for (const auto& entry : fs::directory_iterator(temp.Path()))
    EXPECT_NE(entry.path().filename().string().rfind(".zel-", 0), 0u) << entry.path();
}

TEST(ZelPreview, BadInputGivesAMessageAndNoPicture) {
  CTempFolder temp;
  Converted converted;
  ASSERT_NO_FATAL_FAILURE(Convert(temp, "amber_dusk", converted));
  std::vector<ZipFixtureEntry> damaged;
  // The package is packed anew from its entries with one bit of the skin changed, so the damage
  // lies in the skin's bytes and not in the archive around them.
  for (const COutputPackage::Entry& entry : converted.entries.Entries()) {
    damaged.push_back({entry.name, entry.bytes});
    // Flipping a bit changes the byte whatever it holds; writing a fixed value might not.
    if (entry.name.ends_with("-skin.bar")) damaged.back().bytes[20] ^= 0x01;
  }
  ASSERT_TRUE(WriteZipFixture(temp / "damaged.zip", damaged));
  // A Norvek package is converted first; one without its skin scheme does not convert.
  ASSERT_TRUE(WriteZipFixture(temp / "unconvertible.zip", {{"config.spc",
                                                            "<?xml version=\"1.0\"?><theme><model "
                                                            "name=\"Kestrel_K200\"/></theme>"}}));
  struct Case {
    std::vector<std::string> arguments;
    // A part of the message that belongs to this case alone; the opening that all cases share is
    // checked separately.
    const char* said;
  } cases[] = {
      {{"preview", "unconvertible.zip", "-o", "x.png"}, "unconvertible.zip: "},
      {{"preview", "damaged.zip", "-o", "x.png"}, "the skin amberdusk-skin.bar is damaged"},
      {{"preview", converted.package, "--model", "Osprey_O1", "-o", "x.png", "--html", "x.html"},
       "no screen layout for the model Osprey_O1"},
      {{"preview", "absent.zip", "-o", "x.png"}, "does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[1]);
    ProcessResult run = Zel(temp, c.arguments);
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("zel: error: the preview was not written (ZEL_CMD_Preview_failed): "),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    // The case of the unknown model asks for a picture and a page, and neither may appear.
    EXPECT_FALSE(fs::exists(temp / "x.png"));
    EXPECT_FALSE(fs::exists(temp / "x.html"));
  }
}

}  // namespace

namespace {

// The pictures of the README are what zel draws today: scripts/preview-pictures.sh redraws them.
TEST(ZelPreview, TheReadmePicturesAreCurrent) {
  for (const char* example : {"amber_dusk", "harbour_night"}) {
    SCOPED_TRACE(example);
    CTempFolder temp;
    Converted converted;
    ASSERT_NO_FATAL_FAILURE(Convert(temp, example, converted));
    std::vector<std::string> arguments{"preview", converted.package, "-o", "readme.png"};
    // The stored picture of amber_dusk has the double size and that of harbour_night the single
    // one, so the arguments here must stay in step with the script that redraws them.
    if (std::string(example) == "amber_dusk") arguments.push_back("--scale");
    ProcessResult run = Zel(temp, arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Whole files are compared, so a change in how the PNG is packed also calls for new pictures,
    // even when every pixel is the same.
    EXPECT_TRUE(ReadFileBytes(temp / "readme.png") ==
                ReadFileBytes(std::string(ZEL_SOURCE_DIR) + "/docs/preview-" + example + ".png"))
        << "run scripts/preview-pictures.sh";
  }
}

}  // namespace

namespace {

// Runs a whole folder with one bad package among good ones: the bad one must not cost the others
// their pictures, and it must still have its line in the report.
TEST(ZelPreview, CatalogDrawsEveryConvertedPackageAndItsReportNamesThePicture) {
  CTempFolder temp;
  fs::create_directories(temp / "in");
  for (const char* example : {"amber_dusk", "harbour_night"}) {
    fs::copy_file(std::string(ZEL_E2E_EXAMPLES) + "/" + example + ".zip",
                  temp / (std::string("in/") + example + ".zip"));
  }
  fs::copy_file(temp / "in/amber_dusk.zip", temp / "in/broken.zip");
  // A zip has its central directory at the end, so a file cut to its first 100 bytes cannot be
  // opened as one.
  fs::resize_file(temp / "in/broken.zip", 100);
  ProcessResult run = Zel(temp, {"convert", "in", "--output-dir", "out", "--preview", "--json"});
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.exitCode, 1) << "one package does not convert";
  std::map<std::string, nlohmann::json> lines;
  std::istringstream out(ReadFileBytes(temp / "out/zel-report.jsonl"));
  for (std::string line; std::getline(out, line);) {
    nlohmann::json entry = nlohmann::json::parse(line);
    // Keyed by the input's name without folder and extension, so that in/amber_dusk.zip is found
    // as "amber_dusk" whatever the order of the lines.
    lines[fs::path(HostPath(entry["input"].get<std::string>())).stem().string()] = entry;
  }
  ASSERT_EQ(lines.size(), 3u);
  for (const char* example : {"amber_dusk", "harbour_night"}) {
    SCOPED_TRACE(example);
    const std::string picture = temp / (std::string("out/") + example + "-qtheme.png");
    EXPECT_EQ(lines[example]["preview"], ProgramPath(picture));
    // The eight bytes of the PNG signature. The escape \x89 ends before the P, which is no
    // hexadecimal digit.
    EXPECT_EQ(ReadFileBytes(picture).substr(0, 8), "\x89PNG\r\n\x1a\n");
  }
  EXPECT_FALSE(lines["broken"].contains("preview")) << "no picture of a package not converted";
  EXPECT_FALSE(fs::exists(temp / "out/broken-qtheme.png"));
}

}  // namespace
