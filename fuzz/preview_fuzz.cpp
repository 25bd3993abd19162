// Fuzzes the readers of the preview: the bytes are read as a converted package (every entry,
// its descriptors as text, its skin), and drawn as the image of every image field of a
// handset's screens. Any bytes give a picture or a message; a decoded image never exceeds the
// pixel limit; the same bytes always draw the same picture.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "DescriptorText.h"
#include "FuzzCheck.h"
#include "ImageDecoding.h"
#include "OutputPackage.h"
#include "PreviewRenderer.h"
#include "ScreenLayout.h"
#include "SkinFieldPlacing.h"
#include "SkinReader.h"
#include "platform/BoundedFile.h"

namespace {

// The smaller shipped handset: every image field is drawn from the input.
const CScreenLayout& Layout() {
  static const CScreenLayout layout = [] {
    CScreenLayout read;
    std::string error;
    auto text = BoundedFile::ReadAll(ZEL_LAYOUT_FILE, 1 << 20);
    FuzzCheck(text && read.Read(*text, error), "the shipped layout reads");
    return read;
  }();
  return layout;
}

// A skin whose image fields all name the input as their one image, and whose colour fields hold
// a colour.
CSkin SkinAround(std::string_view image) {
  CSkin skin;
  skin.images.push_back({"./res/images/fuzz", "", 0, image.size(), {}});
  for (const CScreenLayout::Screen& screen : Layout().Screens()) {
    for (const CScreenLayout::Item& item : screen.items) {
      CSkin::Node node;
      node.kind =
          item.kind == CScreenLayout::ItemKind::Image ? CSkin::Kind::Image : CSkin::Kind::Rgb;
      node.rgb = {10, 200, 30};
      PlaceSkinField(skin.root, item.field, node);
    }
  }
  return skin;
}

void ReadAsPackage(std::string_view bytes) {
  COutputPackage package;
  std::string error;
  if (!package.Read(bytes, error)) {
    FuzzCheck(!error.empty() && package.Entries().empty(), "a refused package has a message");
    return;
  }
  for (const COutputPackage::Entry& entry : package.Entries()) {
    FuzzCheck(entry.bytes.size() <= COutputPackage::kMaxEntrySize, "entries keep their bound");
    DescriptorText(entry.bytes);
  }
  const COutputPackage::Entry* skinEntry = package.Skin(error);
  if (!skinEntry) return;
  CSkin skin;
  if (!ReadSkin(skinEntry->bytes, skin, error)) return;
  CImageCache images;
  CPreviewRenderer renderer(Layout(), skin, skinEntry->bytes, images, nullptr);
  std::string png;
  FuzzCheck(renderer.RenderPng(1, png, error), "a read skin always draws");
}

void DrawAsImage(std::string_view bytes) {
  DecodedImage image;
  std::string error;
  const bool decoded = DecodeImage(bytes, image, error);
  FuzzCheck(decoded == error.empty() || decoded, "a refused image has a message");
  if (decoded) {
    FuzzCheck(image.width > 0 && image.height > 0, "a decoded image has pixels");
    FuzzCheck(static_cast<uint64_t>(image.width) * image.height <= kMaxImagePixels,
              "a decoded image keeps the pixel limit");
    FuzzCheck(image.pixels.size() == static_cast<size_t>(image.width) * image.height,
              "one word per pixel");
  }
  const CSkin skin = SkinAround(bytes);
  CImageCache images;
  CPreviewRenderer renderer(Layout(), skin, bytes, images, nullptr);
  std::string first, second;
  FuzzCheck(renderer.RenderPng(1, first, error), "any image bytes draw");
  FuzzCheck(decoded || !renderer.Warnings().empty(), "an image that does not decode is warned of");
  FuzzCheck(renderer.RenderPng(1, second, error) && first == second, "drawing is deterministic");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ReadAsPackage(bytes);
  DrawAsImage(bytes);
  return 0;
}
