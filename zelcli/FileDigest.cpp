// SHA-256 of a file through the platform's digest, read in blocks so that memory stays small for
// any size; the standard library's hash of a text.
#include "FileDigest.h"

#include <functional>
#include <vector>

#include "platform/File.h"
#include "platform/Sha256.h"

namespace FileDigest {

std::optional<std::string> Sha256OfFile(const std::string& path) {
  CFile file = CFile::OpenForRead(path);
  if (!file.IsOpen()) return std::nullopt;
  CSha256 digest;
  std::vector<uint8_t> block(1 << 16);
  for (;;) {
    long got = file.Read(block.data(), block.size());
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    digest.Update(block.data(), static_cast<size_t>(got));
  }
  std::optional<CSha256::Digest> sum = digest.Finish();
  if (!sum) return std::nullopt;
  return CSha256::Hex(*sum);
}

uint64_t OfText(std::string_view text) { return std::hash<std::string_view>{}(text); }

}  // namespace FileDigest
