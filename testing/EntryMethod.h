// The zip method an entry of the archive writer has: stored (0) where a deflate stream of the
// file's bytes is larger than the bytes, deflated (8) elsewhere. A build without the fast
// engines deflates every entry.
#pragma once

#include <zlib.h>

#include <string>

#include "package/EntryDeflater.h"

inline int ExpectedEntryMethod(const std::string& bytes) {
  if (!CEntryDeflater::HasFastEngines()) return 8;
  z_stream stream{};
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8,
                   Z_DEFAULT_STRATEGY) != Z_OK) {
    return -1;
  }
  std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  int status = deflate(&stream, Z_FINISH);
  size_t made = stream.total_out;
  deflateEnd(&stream);
  if (status != Z_STREAM_END) return -1;
  return made > bytes.size() ? 0 : 8;
}
