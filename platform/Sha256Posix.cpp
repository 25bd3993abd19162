// SHA-256 through nettle on POSIX systems, which loads in a fraction of the time OpenSSL's
// library takes: the compiler is started once per conversion.
#include "platform/Sha256.h"

#include <nettle/sha2.h>

namespace {
sha256_ctx* Context(void* context) { return static_cast<sha256_ctx*>(context); }
}  // namespace

void CSha256::ContextFree::operator()(void* context) const { delete Context(context); }

CSha256::CSha256() : m_context(new sha256_ctx) {
  sha256_init(Context(m_context.get()));
  m_good = true;
}

void CSha256::Update(const void* data, size_t size) {
  if (!m_good || size == 0) return;
  sha256_update(Context(m_context.get()), size, static_cast<const uint8_t*>(data));
}

std::optional<CSha256::Digest> CSha256::Finish() {
  if (!m_good) return std::nullopt;
  m_good = false;
  Digest digest{};
  sha256_digest(Context(m_context.get()), digest.size(), digest.data());
  return digest;
}
