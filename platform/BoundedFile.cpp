// Reads a small file of the package whole, refusing one larger than its limit.
#include "platform/BoundedFile.h"

#include "platform/File.h"

namespace BoundedFile {

std::optional<std::string> ReadAll(const std::string& path, size_t maxBytes) {
  CFile file = CFile::OpenForRead(path);
  if (!file.IsOpen()) return std::nullopt;
  std::string bytes;
  char chunk[16 * 1024];
  for (;;) {
    long got = file.Read(chunk, sizeof chunk);
    if (got < 0) return std::nullopt;
    if (got == 0) return bytes;
    if (bytes.size() + static_cast<size_t>(got) > maxBytes) return std::nullopt;
    bytes.append(chunk, static_cast<size_t>(got));
  }
}

}  // namespace BoundedFile
