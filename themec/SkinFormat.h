// The fixed numbers of the skin file layout and the bounds that writer and reader share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace SkinFormat {

inline constexpr std::string_view kMagic{"ZELSKIN\0", 8};
inline constexpr std::string_view kEndMagic{"ZSKNEND\0", 8};
inline constexpr uint32_t kVersion = 1;

inline constexpr size_t kHeaderSize = 16;  // magic, version, flags
inline constexpr size_t kFooterSize = 56;  // index offset, index size, index SHA-256, end magic
inline constexpr size_t kDigestSize = 32;

// Tables below the root; deeper trees are refused on both sides so no walk can run out of stack.
inline constexpr int kMaxDepth = 64;

}  // namespace SkinFormat
