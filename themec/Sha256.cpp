// SHA-256 through OpenSSL's EVP digest calls.
#include "Sha256.h"

#include <openssl/evp.h>

namespace {
// Hashes bytes fed in pieces or in one call. A failed step clears m_good, which turns later calls
// into no-ops, so a caller need check only the result of Finish.
EVP_MD_CTX* Context(void* context) { return static_cast<EVP_MD_CTX*>(context); }
}  // namespace

void CSha256::ContextFree::operator()(void* context) const { EVP_MD_CTX_free(Context(context)); }

CSha256::CSha256() : m_context(EVP_MD_CTX_new()) {
  m_good = m_context && EVP_DigestInit_ex(Context(m_context.get()), EVP_sha256(), nullptr) == 1;
}

void CSha256::Update(const void* data, size_t size) {
  if (!m_good || size == 0) return;
  m_good = EVP_DigestUpdate(Context(m_context.get()), data, size) == 1;
}

std::optional<CSha256::Digest> CSha256::Finish() {
  if (!m_good) return std::nullopt;
  // Cleared before the final step, so a second Finish gives nothing and a later Update does
  // nothing.
  m_good = false;
  Digest digest{};
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(Context(m_context.get()), digest.data(), &length) != 1)
    return std::nullopt;
  if (length != digest.size()) return std::nullopt;
  return digest;
}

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
    // High half first: byte 0x3a gives '3', then 'a'.
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0x0f];
  }
  return hex;
}
