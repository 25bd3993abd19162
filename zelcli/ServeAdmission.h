// Which requests the live page of zel serve answers: a loopback Host and the server's token.
#pragma once

#include <string>
#include <string_view>

namespace ServeAdmission {

// The cookie that carries the token after the first page.
inline constexpr std::string_view kCookie = "zel_token";

struct Verdict {
  bool admitted = false;
  bool setCookie = false;  // the token came in the address: the answer sets the cookie
};

// A request is admitted only with the Host "127.0.0.1:PORT" or "localhost:PORT" (a page of
// another site that a DNS name leads to this computer sends its own name) and the token, in
// the address's "token" parameter or in the cookie. An empty secret admits nothing.
Verdict Judge(std::string_view host, std::string_view cookieHeader, std::string_view token,
              std::string_view secret, int port);

// The value of the first cookie of that name in a Cookie header; empty when there is none.
std::string_view CookieValue(std::string_view header, std::string_view name);

// Compares in a time that does not depend on where the texts first differ.
bool SameSecret(std::string_view a, std::string_view b);

}  // namespace ServeAdmission
