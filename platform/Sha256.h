// An incremental SHA-256 digest: nettle on POSIX systems, the CNG (BCrypt) calls on Windows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class CSha256 {
 public:
  using Digest = std::array<uint8_t, 32>;

  CSha256();
  void Update(const void* data, size_t size);
  void Update(std::string_view bytes) { Update(bytes.data(), bytes.size()); }
  // Ends the digest; none when any step failed. Later updates are ignored.
  std::optional<Digest> Finish();

  static std::optional<Digest> Of(std::string_view bytes);
  static std::string Hex(const Digest& digest);

 private:
  struct ContextFree {
    void operator()(void* context) const;
  };
  std::unique_ptr<void, ContextFree> m_context;
  bool m_good = false;
};
