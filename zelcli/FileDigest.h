// The SHA-256 digest of a file, as lower-case hex.
#pragma once

#include <optional>
#include <string>

namespace FileDigest {

// The 64 hex digits of the file's SHA-256; none when the file cannot be read to its end.
std::optional<std::string> Sha256OfFile(const std::string& path);

}  // namespace FileDigest
