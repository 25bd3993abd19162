// Reads a small file of the package whole, refusing one larger than its limit.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace BoundedFile {

// The bytes of the file; none when it cannot be opened or read, or holds more than maxBytes.
std::optional<std::string> ReadAll(const std::string& path, size_t maxBytes);

}  // namespace BoundedFile
