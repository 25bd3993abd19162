// The admission rule of the live page.
#include "ServeAdmission.h"

namespace ServeAdmission {

// Decides from the Host, the Cookie header and the token whether a request is admitted. Judge
// tests the secret and the host first, then compares the token, and failing that the cookie's
// value, through SameSecret. That function gathers the differences of all bytes before it looks at
// the result.
bool SameSecret(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  for (size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  return difference == 0;
}

std::string_view CookieValue(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    const size_t end = header.find(';');
    std::string_view part = header.substr(0, end);
    header = end == std::string_view::npos ? std::string_view() : header.substr(end + 1);
    const size_t start = part.find_first_not_of(' ');
    if (start == std::string_view::npos) continue;
    part.remove_prefix(start);
    // The longer size guarantees a character after the name, and it must be "=", so
    // "zel_tokens=abc" does not match "zel_token".
    if (part.size() > name.size() && part.substr(0, name.size()) == name &&
        part[name.size()] == '=')
      return part.substr(name.size() + 1);
  }
  return {};
}

Verdict Judge(std::string_view host, std::string_view cookieHeader, std::string_view token,
              std::string_view secret, int port) {
  Verdict verdict;
  // Without this, an empty token would equal an empty secret and be admitted.
  if (secret.empty()) return verdict;
  const std::string suffix = std::string(":").append(std::to_string(port));
  if (host != std::string("127.0.0.1").append(suffix) &&
      host != std::string("localhost").append(suffix))
    return verdict;
  verdict.setCookie = SameSecret(token, secret);
  verdict.admitted = verdict.setCookie || SameSecret(CookieValue(cookieHeader, kCookie), secret);
  return verdict;
}

}  // namespace ServeAdmission
