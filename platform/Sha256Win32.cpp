// SHA-256 through the Windows CNG (BCrypt) hash calls.
#include <windows.h>
#include <bcrypt.h>

#include "platform/Sha256.h"

namespace {

struct CHashContext {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
  // The hash goes before the provider it was created from; a handle left null by a failed
  // constructor step is skipped.
  ~CHashContext() {
    if (hash != nullptr) ::BCryptDestroyHash(hash);
    if (algorithm != nullptr) ::BCryptCloseAlgorithmProvider(algorithm, 0);
  }
};

CHashContext* Context(void* context) { return static_cast<CHashContext*>(context); }

bool Succeeded(NTSTATUS status) { return status >= 0; }

}  // namespace

void CSha256::ContextFree::operator()(void* context) const { delete Context(context); }

CSha256::CSha256() : m_context(new CHashContext) {
  CHashContext* context = Context(m_context.get());
  // The && keeps BCryptCreateHash from running on a provider that did not open. Either failure
  // leaves m_good false, which turns Update into a no-op and makes Finish give none.
  m_good = Succeeded(::BCryptOpenAlgorithmProvider(&context->algorithm, BCRYPT_SHA256_ALGORITHM,
                                                   nullptr, 0)) &&
           Succeeded(::BCryptCreateHash(context->algorithm, &context->hash, nullptr, 0, nullptr, 0, 0));
}

void CSha256::Update(const void* data, size_t size) {
  const UCHAR* bytes = static_cast<const UCHAR*>(data);
  while (m_good && size > 0) {
    // BCryptHashData takes a 32-bit length, so large input goes in pieces of at most 1 GiB: 2.5
    // GiB takes three calls, of 1, 1 and 0.5 GiB.
    ULONG chunk = size > 0x40000000 ? 0x40000000 : static_cast<ULONG>(size);
    m_good = Succeeded(::BCryptHashData(Context(m_context.get())->hash, const_cast<UCHAR*>(bytes),
                                        chunk, 0));
    bytes += chunk;
    size -= chunk;
  }
}

std::optional<CSha256::Digest> CSha256::Finish() {
  if (!m_good) return std::nullopt;
  // Cleared even if the next call fails, since a finished hash object takes no more data.
  m_good = false;
  Digest digest{};
  if (!Succeeded(::BCryptFinishHash(Context(m_context.get())->hash, digest.data(),
                                    static_cast<ULONG>(digest.size()), 0)))
    return std::nullopt;
  return digest;
}
