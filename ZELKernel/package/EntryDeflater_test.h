// Helpers of the tests of the entry deflater: deflating a file into memory and inflating the
// stream back through zlib.
#pragma once

#include <zlib.h>

#include <optional>
#include <string>

#include "package/EntryDeflater.h"
#include "platform/File.h"

// Small limits, so that every path is taken with small files.
inline constexpr CEntryDeflater::Limits kSmallLimits = {200 * 1000, 8 * 1024};

// The bytes of the raw deflate stream; ended tells whether it ended where the bytes do.
inline std::string Inflated(const std::string& deflated, bool& ended) {
  z_stream stream{};
  ended = false;
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return {};
  std::string out;
  std::string piece(64 * 1024, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.data()));
  stream.avail_in = static_cast<uInt>(deflated.size());
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(piece.data());
    stream.avail_out = static_cast<uInt>(piece.size());
    status = inflate(&stream, Z_NO_FLUSH);
    out.append(piece.data(), piece.size() - stream.avail_out);
  }
  // Nothing may follow the end of the stream.
  ended = status == Z_STREAM_END && stream.avail_in == 0;
  inflateEnd(&stream);
  return out;
}

struct Deflated {
  std::optional<CEntryDeflater::Entry> entry;
  std::string bytes;
  int begins = 0;       // how often the deflater told the form of the entry
  bool stored = false;  // the form it told: the bytes as they are
  bool begunFirst = true;  // no byte reached the sink before the form was told
};

// The file's bytes again: the stored bytes, or the inflated stream (ended as for Inflated).
inline std::string Restored(const Deflated& deflated, bool& ended) {
  if (!deflated.stored) return Inflated(deflated.bytes, ended);
  ended = true;
  return deflated.bytes;
}

inline Deflated DeflateFile(CEntryDeflater& deflater, const std::string& path) {
  Deflated result;
  CFile file = CFile::OpenForRead(path);
  if (!file.IsOpen()) return result;
  auto begin = [&](bool stored) {
    ++result.begins;
    result.stored = stored;
    return true;
  };
  result.entry = deflater.Deflate(file, begin, [&](const unsigned char* bytes, size_t size) {
    result.begunFirst = result.begunFirst && result.begins == 1;
    result.bytes.append(reinterpret_cast<const char*>(bytes), size);
    return true;
  });
  return result;
}
