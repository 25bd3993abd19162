// Random bytes from the system's own source, for secrets such as the token of a local server.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace RandomSource {

// The count of bytes from the system's cryptographic random source; none when it fails.
std::optional<std::string> Bytes(size_t count);

}  // namespace RandomSource
