// Test helpers of the preview: images encoded in code in every supported format, skins built
// from a list of fields, and packages around them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ImageDecoding.h"
#include "OutputPackage.h"
#include "Skin.h"

using Rgba = std::array<uint8_t, 4>;

// A width x height image of one colour in the format (BMP and JPEG drop alpha).
std::string SolidImage(ImageFormat format, int width, int height, Rgba colour);
// An image whose pixel (x, y) is PatternPixel(x, y), in the format.
std::string PatternImage(ImageFormat format, int width, int height);
Rgba PatternPixel(int x, int y);
// A 1 x 1 GIF of two frames: red, then blue.
std::string TwoFrameGif();
// A PNG whose header claims the size and that holds no pixel data.
std::string PngHeaderOnly(uint32_t width, uint32_t height);

// The pixel of a decoded PNG as red, green, blue, alpha (alpha 255 for the opaque pixels the
// tests look at).
Rgba PixelOf(const DecodedImage& image, int x, int y);
DecodedImage DecodePng(const std::string& png);

// A skin built from fields; Bytes() gives the skin file, Skin() its tree as the reader gives it.
class CSkinFixture {
 public:
  CSkinFixture& Image(const std::string& field, std::string bytes);
  CSkinFixture& Color(const std::string& field, uint8_t r, uint8_t g, uint8_t b);
  CSkinFixture& NoColor(const std::string& field);
  CSkinFixture& Number(const std::string& field, int64_t value);

  std::string Bytes() const;
  CSkin Skin() const;

 private:
  struct Field {
    std::string path;
    CSkin::Node node;
    std::string imageBytes;
  };
  std::vector<Field> m_fields;
};

// The example skins' fields for one model: every field its layout draws, images and colours
// made up in code.
CSkinFixture ModelSkin(const std::string& layoutJson);

// The text of a shipped layout file.
std::string ShippedLayout(const std::string& model);
// The folder of the shipped layouts.
std::string LayoutFolder();
// A package read back from a zip of the entries (name, bytes), deflated.
COutputPackage PackageOf(const std::vector<std::pair<std::string, std::string>>& entries);
// UTF-16LE with a byte-order mark, as descriptors are written (ASCII input).
std::string DescriptorBytes(const std::string& ascii);
