// Builds the test images, skins and packages of the preview tests.
#include "PreviewFixtures.h"

#include <stb_image_write.h>
#include <zlib.h>

#include <algorithm>
#include <stdexcept>

#include "ScreenLayout.h"
#include "platform/Sha256.h"
#include "SkinFieldPlacing.h"
#include "SkinFormat.h"
#include "SkinWriter.h"
#include "testing/TempFolder.h"
#include "testing/ZipFixture.h"

namespace {

// Makes test data in memory: encoded images, skin files and zip packages. A CSkinFixture gathers
// fields in call order; Skin() turns them into a tree with an image table sorted by path and
// running offsets, and Bytes() calls Skin() and writes header, image data, index and trailer in
// the order those offsets assume. ModelSkin fills a fixture from a layout's fields, so the
// renderer finds what it looks up. Helpers that decode, parse or zip throw std::runtime_error on
// failure.
void PutU32(std::string& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>(value >> shift);
}

void PutU64(std::string& out, uint64_t value) {
  for (int shift = 0; shift < 64; shift += 8) out += static_cast<char>(value >> shift);
}

void PutBigU32(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(value >> shift);
}

// The stb writers hand over their output in pieces, so each call appends; the context must be the
// std::string whose address Encode passes.
void Collect(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                             static_cast<size_t>(size));
}

std::string Encode(ImageFormat format, int width, int height, const std::vector<Rgba>& pixels) {
  std::string out;
  std::vector<uint8_t> rgb;
  // The BMP and JPEG calls take three packed bytes per pixel, so alpha is dropped here; PNG reads
  // the four-byte pixels directly.
  for (const Rgba& p : pixels) rgb.insert(rgb.end(), p.begin(), p.begin() + 3);
  switch (format) {
    case ImageFormat::Png:
      stbi_write_png_to_func(Collect, &out, width, height, 4, pixels.data(), width * 4);
      break;
    case ImageFormat::Bmp:
      stbi_write_bmp_to_func(Collect, &out, width, height, 3, rgb.data());
      break;
    case ImageFormat::Jpeg:
      // Even at quality 100 JPEG is lossy, so decoded pixels may differ slightly from the input.
      stbi_write_jpg_to_func(Collect, &out, width, height, 3, rgb.data(), 100);
      break;
    default: throw std::invalid_argument("no encoder for this format");
  }
  return out;
}

}  // namespace

// Pixel (2, 3) is 80, 155, 53. The casts wrap: red reaches 240 at x = 10 and becomes 4 at x = 11,
// and green wraps from y = 14, so colours run smoothly only in small images.
Rgba PatternPixel(int x, int y) {
  return {static_cast<uint8_t>(40 + 20 * x), static_cast<uint8_t>(200 - 15 * y),
          static_cast<uint8_t>((x * 7 + y * 13) % 256), 255};
}

std::string SolidImage(ImageFormat format, int width, int height, Rgba colour) {
  return Encode(format, width, height,
                std::vector<Rgba>(static_cast<size_t>(width * height), colour));
}

std::string PatternImage(ImageFormat format, int width, int height) {
  std::vector<Rgba> pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) pixels.push_back(PatternPixel(x, y));
  }
  return Encode(format, width, height, pixels);
}

// The lengths are given explicitly because the literals hold zero bytes, at which a plain C string
// would end.
std::string TwoFrameGif() {
  // Header, a logical screen of 1 x 1 with a global table of two colours (red, blue), then two
  // frames of one pixel each: index 0, then index 1 (LZW codes clear, index, end at 3 bits).
  return std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\xff", 19) +
         std::string(",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00", 15) +
         std::string(",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x4c\x01\x00", 15) + ";";
}

// Gives 33 bytes: signature 8, length 4, type 4, data 13 and CRC 4, just enough for PngDecoding to
// read the size.
std::string PngHeaderOnly(uint32_t width, uint32_t height) {
  // The type is gathered together with the data because a PNG chunk's CRC covers both, but not the
  // length.
  std::string chunk = "IHDR";
  PutBigU32(chunk, width);
  PutBigU32(chunk, height);
  chunk += std::string("\x08\x06\x00\x00\x00", 5);
  std::string png("\x89PNG\r\n\x1a\n", 8);
  PutBigU32(png, 13);
  png += chunk;
  PutBigU32(png, static_cast<uint32_t>(
                     crc32(0, reinterpret_cast<const Bytef*>(chunk.data()), chunk.size())));
  return png;
}

DecodedImage DecodePng(const std::string& png) {
  DecodedImage image;
  std::string error;
  if (!DecodeImage(png, image, error)) throw std::runtime_error("picture unreadable: " + error);
  return image;
}

Rgba PixelOf(const DecodedImage& image, int x, int y) {
  // The word holds alpha in its top byte, so 0xFF2050A0 gives 32, 80, 160, 255. Colours stay
  // premultiplied. at() checks only the index as a whole: an x past the width reads from the next
  // row.
  const uint32_t p = image.pixels.at(static_cast<size_t>(y) * image.width + x);
  return {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p),
          static_cast<uint8_t>(p >> 24)};
}

// Only the kind is set here; Skin() fills in the index and path once all images are known and
// sorted. The bytes are not checked, so damaged data can be passed too.
CSkinFixture& CSkinFixture::Image(const std::string& field, std::string bytes) {
  CSkin::Node node;
  node.kind = CSkin::Kind::Image;
  m_fields.push_back({field, node, std::move(bytes)});
  return *this;
}

CSkinFixture& CSkinFixture::Color(const std::string& field, uint8_t r, uint8_t g, uint8_t b) {
  CSkin::Node node;
  node.kind = CSkin::Kind::Rgb;
  node.rgb = {r, g, b};
  m_fields.push_back({field, node, ""});
  return *this;
}

CSkinFixture& CSkinFixture::NoColor(const std::string& field) {
  CSkin::Node node;
  node.kind = CSkin::Kind::None;
  m_fields.push_back({field, node, ""});
  return *this;
}

CSkinFixture& CSkinFixture::Number(const std::string& field, int64_t value) {
  CSkin::Node node;
  node.kind = CSkin::Kind::Int;
  node.integer = value;
  m_fields.push_back({field, node, ""});
  return *this;
}

CSkin CSkinFixture::Skin() const {
  CSkin skin;
  std::vector<const Field*> images;
  for (const Field& field : m_fields) {
    if (field.node.kind == CSkin::Kind::Image) images.push_back(&field);
  }
  // Each image field has its own file; the list is ordered by path.
  std::sort(images.begin(), images.end(),
            [](const Field* a, const Field* b) { return a->path < b->path; });
  // Images lie back to back after the header: with sizes 100 and 50 the second starts at
  // kHeaderSize + 100.
  uint64_t offset = SkinFormat::kHeaderSize;
  for (const Field* field : images) {
    CSkin::Image image;
    image.path = "./res/images/" + field->path;
    image.usedBy = field->path;
    image.offset = offset;
    image.size = field->imageBytes.size();
    image.sha256 = *CSha256::Of(field->imageBytes);
    offset += image.size;
    skin.images.push_back(image);
  }
  for (const Field& field : m_fields) {
    CSkin::Node node = field.node;
    if (node.kind == CSkin::Kind::Image) {
      // The search compares addresses of the fields in m_fields, so the position found is the
      // field's index in the sorted table.
      auto at = std::find(images.begin(), images.end(), &field);
      node.image = static_cast<uint32_t>(at - images.begin());
      node.text = skin.images[node.image].path;
    }
    PlaceSkinField(skin.root, field.path, node);
  }
  return skin;
}

std::string CSkinFixture::Bytes() const {
  const CSkin skin = Skin();
  std::string bytes(SkinFormat::kMagic);
  PutU32(bytes, SkinFormat::kVersion);
  PutU32(bytes, 0);
  // Image data follows the sorted table, not the order of the calls, or the offsets from Skin()
  // would point at other images. Fields are matched by path, so image fields need distinct paths.
  for (const CSkin::Image& image : skin.images) {
    for (const Field& field : m_fields) {
      if (image.usedBy == field.path) bytes += field.imageBytes;
    }
  }
  const std::string index = CSkinWriter::EncodeIndex(skin);
  // Taken before the index is appended, so it is where the index starts; the trailer repeats it
  // with the size and digest.
  const uint64_t indexOffset = bytes.size();
  bytes += index;
  PutU64(bytes, indexOffset);
  PutU64(bytes, index.size());
  const auto digest = *CSha256::Of(index);
  bytes.append(digest.begin(), digest.end());
  bytes += SkinFormat::kEndMagic;
  return bytes;
}

CSkinFixture ModelSkin(const std::string& layoutJson) {
  CScreenLayout layout;
  std::string error;
  if (!layout.Read(layoutJson, error)) throw std::runtime_error(error);
  CSkinFixture skin;
  int shade = 0;
  for (const std::string& field : layout.FieldNames()) {
    bool image = false;
    for (const auto& screen : layout.Screens()) {
      for (const auto& item : screen.items) {
        // When several items name the field, the last one decides whether it becomes an image or a
        // colour.
        if (item.field == field) image = item.kind == CScreenLayout::ItemKind::Image;
      }
    }
    // Steps through 37, 74, 111, 148, 185, 22, so successive fields get different shades; level
    // stays within 30 to 229 and fits a byte.
    shade = (shade + 37) % 200;
    const auto level = static_cast<uint8_t>(30 + shade);
    if (image) {
      skin.Image(field, SolidImage(ImageFormat::Png, 8, 8, {level, 90, 160, 255}));
    } else {
      skin.Color(field, 250, level, 40);
    }
  }
  return skin;
}

std::string LayoutFolder() { return std::string(ZEL_SOURCE_DIR) + "/convtags"; }

std::string ShippedLayout(const std::string& model) {
  return ReadFileBytes(LayoutFolder() + "/layout_" + model + ".json");
}

std::string DescriptorBytes(const std::string& ascii) {
  std::string bytes("\xFF\xFE", 2);
  // "AB" becomes FF FE 41 00 42 00; the zero high byte is right only for ASCII input.
  for (char c : ascii) {
    bytes += c;
    bytes += '\0';
  }
  return bytes;
}

COutputPackage PackageOf(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::vector<ZipFixtureEntry> zipEntries;
  for (const auto& [name, bytes] : entries) zipEntries.push_back({name, bytes});
  CTempFolder folder;
  COutputPackage package;
  std::string error;
  // Read runs only if the zip was written; a failed write leaves error empty.
  if (!WriteZipFixture(folder / "p.zip", zipEntries) ||
      !package.Read(ReadFileBytes(folder / "p.zip"), error)) {
    throw std::runtime_error("cannot build the package: " + error);
  }
  return package;
}
