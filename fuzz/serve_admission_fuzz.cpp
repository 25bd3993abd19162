// Fuzzes the admission rule of zel serve over fuzzed Host headers, Cookie headers and tokens:
// a request is admitted only with a loopback Host of the port and the secret itself, in the
// token or in the first cookie of its name; the cookie is set only for the token; a cookie's
// value is a part of its header.
//
// The input is split at zero bytes: the Host header, the Cookie header, the token parameter.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "ServeAdmission.h"

namespace {

constexpr std::string_view kSecret = "0123456789abcdef0123456789abcdef";
constexpr int kPort = 8123;

std::string_view Next(std::string_view& input) {
  const size_t zero = input.find('\0');
  std::string_view part = input.substr(0, zero);
  input = zero == std::string_view::npos ? std::string_view() : input.substr(zero + 1);
  return part;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string_view host = Next(input);
  const std::string_view cookie = Next(input);
  const std::string_view token = Next(input);

  const std::string_view value = ServeAdmission::CookieValue(cookie, ServeAdmission::kCookie);
  FuzzCheck(value.empty() || (value.data() >= cookie.data() &&
                              value.data() + value.size() <= cookie.data() + cookie.size()),
            "a cookie's value lies in its header");

  const ServeAdmission::Verdict verdict =
      ServeAdmission::Judge(host, cookie, token, kSecret, kPort);
  const bool loopback = host == "127.0.0.1:8123" || host == "localhost:8123";
  FuzzCheck(!verdict.admitted || loopback, "admitted only with a loopback Host of the port");
  FuzzCheck(verdict.setCookie == (loopback && token == kSecret), "the cookie is set for the token");
  FuzzCheck(verdict.admitted == (loopback && (token == kSecret || value == kSecret)),
            "admitted exactly with the secret");
  FuzzCheck(!ServeAdmission::Judge(host, cookie, token, "", kPort).admitted,
            "an empty secret admits nothing");
  return 0;
}
