// SHA-256 of a file through nettle, read in blocks so that memory stays small for any size; the
// standard library's hash of a text.
#include "FileDigest.h"

#include <nettle/sha2.h>

#include <array>
#include <functional>
#include <vector>

#include "platform/File.h"

namespace FileDigest {

std::optional<std::string> Sha256OfFile(const std::string& path) {
  CFile file = CFile::OpenForRead(path);
  if (!file.IsOpen()) return std::nullopt;
  sha256_ctx context;
  sha256_init(&context);
  std::vector<uint8_t> block(1 << 16);
  for (;;) {
    long got = file.Read(block.data(), block.size());
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    sha256_update(&context, static_cast<size_t>(got), block.data());
  }
  std::array<uint8_t, SHA256_DIGEST_SIZE> digest{};
  sha256_digest(&context, digest.size(), digest.data());

  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (uint8_t byte : digest) {
    hex += kHex[byte >> 4];
    hex += kHex[byte & 15];
  }
  return hex;
}

uint64_t OfText(std::string_view text) { return std::hash<std::string_view>{}(text); }

}  // namespace FileDigest
