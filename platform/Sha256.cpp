// The one-call digest and the hexadecimal form, the same on every platform.
#include "platform/Sha256.h"

std::optional<CSha256::Digest> CSha256::Of(std::string_view bytes) {
  CSha256 sha;
  sha.Update(bytes);
  return sha.Finish();
}

std::string CSha256::Hex(const Digest& digest) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(digest.size() * 2);
  for (uint8_t byte : digest) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0x0f];
  }
  return hex;
}
