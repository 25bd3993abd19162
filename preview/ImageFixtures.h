// Test images built in code in the shapes the decoders must get right: PNGs of every colour
// type, depth and interlacing, BMPs of every header and depth, GIFs from their frames, JPEGs
// through libjpeg with any scan script; and hostile ones: a PNG whose data inflates far past
// its rows, a large progressive JPEG of many empty scans.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ImageDecoding.h"

struct PngLayout {
  uint32_t width = 1;
  uint32_t height = 1;
  int bitDepth = 8;
  int colourType = 6;
  bool interlaced = false;
  int paletteEntries = 0;         // a PLTE chunk of this many colours when more than 0
  std::string transparency = "";  // the data of a tRNS chunk when not empty
  size_t imageDataChunk = 0;      // the image data split into IDAT chunks of this size; 0: one
  int dataSlack = 0;              // zero bytes added to (or, negative, cut from) the rows' data
};

// A PNG whose samples run through every value of its depth, stored unfiltered and deflated.
std::string PatternPng(const PngLayout& layout);
// The data of a PNG chunk of this type, with its length and CRC.
std::string PngChunk(const std::string& type, const std::string& data);
// A 1 x 1 RGBA PNG whose image data is a zlib stream of `inflated` zero bytes, built from one
// deflated block repeated, so that gigabytes cost a few megabytes of fixture.
std::string PngInflatingTo(uint64_t inflated);

struct BmpLayout {
  uint32_t infoSize = 40;  // 12, 40, 56, 108 or 124
  int bitsPerPixel = 24;
  uint32_t compression = 0;
  uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha, written for compression 3
  int32_t width = 1;
  int32_t height = 1;  // negative: rows top to bottom
  bool alpha = true;   // 32 bits a pixel: the fourth byte varies; else it is 0
};

// A BMP whose pixels run through their palette or their bits.
std::string PatternBmp(const BmpLayout& layout);

struct GifFrame {
  int left = 0, top = 0, width = 1, height = 1;
  bool interlaced = false;
  int localColours = 0;  // a local colour table of this many colours (a power of two) when > 0
  int transparent = -1;  // the graphic control block's transparent index, when 0 or more
  std::vector<uint8_t> indices = {};  // width x height colour indices, row by row
};

// A GIF89a of a logical screen with a global table of `globalColours` colours (a power of two,
// or 0 for none), the background index, and the frames.
std::string GifOf(int width, int height, int globalColours, int background,
                  const std::vector<GifFrame>& frames);

struct JpegLayout {
  int width = 8;
  int height = 8;
  int components = 3;  // 1 grey, 2 unknown, 3 YCbCr, 4 CMYK
  bool progressive = false;
  int sampling = 0;  // each component sampled this many times across and down when > 0
  // Progressive scripts of one component a scan: with `scans` > 0 for a greyscale image, its
  // DC and then that many scans in all of single coefficients; else each component's DC, then
  // its AC coefficients, when `separateScans`.
  int scans = 0;
  bool separateScans = false;
  int quality = 90;
};

// A JPEG encoded by libjpeg from a pattern of its pixels.
std::string PatternJpeg(const JpegLayout& layout);

// A greyscale progressive JPEG of all-zero blocks: one DC scan, then `scans - 1` AC scans of
// one coefficient each, every one a run of empty blocks, in a valid progression (up to 883).
std::string EmptyScansJpeg(int width, int height, int scans);

// The pixels stb_image decodes from the bytes, premultiplied as DecodedImage holds them.
bool DecodeWithStb(const std::string& bytes, DecodedImage& image);
