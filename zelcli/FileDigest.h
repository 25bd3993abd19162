// The SHA-256 digest of a file, as lower-case hex; a short digest of a text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace FileDigest {

// The 64 hex digits of the file's SHA-256; none when the file cannot be read to its end.
std::optional<std::string> Sha256OfFile(const std::string& path);

// 64 bits that stand for the text within this process, so that many texts can be told apart
// in little memory: equal texts get equal digests, and texts with equal digests must still be
// compared, as two different texts may share one.
uint64_t OfText(std::string_view text);

}  // namespace FileDigest
