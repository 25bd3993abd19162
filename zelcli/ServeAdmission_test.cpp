// Tests of the rules of the live page: the admission (loopback Host and token, or its cookie)
// and the header that names the downloaded package.
#include "ServeAdmission.h"

#include <gtest/gtest.h>

#include "ServeServer.h"

// Runs tables of labelled inputs through Judge, CookieValue and CServeServer::Attachment and
// compares the results exactly. SCOPED_TRACE names the row in a failure, and the EXPECT macros let
// the remaining rows run after one. The cases share no state, so rows can be added or reordered
// freely.
TEST(ServeAdmission, OnlyALoopbackHostWithTheTokenOrItsCookieIsAdmitted) {
  const std::string secret = "0123456789abcdef0123456789abcdef";
  // Differs from the secret only in its last character, so a comparison that stopped early would
  // wrongly accept it.
  const std::string other = "0123456789abcdef0123456789abcdee";
  struct Case {
    const char* label;
    std::string host, cookie, token;
    // The two differ for a request admitted by its cookie: setCookie is true only when the token
    // itself matched.
    bool admitted, setCookie;
  } cases[] = {
      {"the token in the address", "127.0.0.1:8123", "", secret, true, true},
      {"localhost with the token", "localhost:8123", "", secret, true, true},
      {"the cookie", "127.0.0.1:8123", "zel_token=" + secret, "", true, false},
      {"the cookie among others", "127.0.0.1:8123", "a=1; zel_token=" + secret + "; b=2", "",
       true, false},
      {"the first cookie of the name counts", "127.0.0.1:8123",
       "zel_token=" + other + "; zel_token=" + secret, "", false, false},
      {"nothing", "127.0.0.1:8123", "", "", false, false},
      {"a wrong token", "127.0.0.1:8123", "", other, false, false},
      {"a token one longer", "127.0.0.1:8123", "", secret + "0", false, false},
      {"a token cut short", "127.0.0.1:8123", "", secret.substr(1), false, false},
      {"a wrong cookie", "127.0.0.1:8123", "zel_token=" + other, "", false, false},
      {"a cookie of a longer name", "127.0.0.1:8123", "xzel_token=" + secret, "", false, false},
      {"a cookie name without its value", "127.0.0.1:8123", "zel_token", "", false, false},
      {"a foreign host with the token", "attacker.example:8123", "", secret, false, false},
      {"a foreign host with the cookie", "attacker.example", "zel_token=" + secret, "", false,
       false},
      {"another port", "127.0.0.1:8124", "", secret, false, false},
      {"no port", "127.0.0.1", "", secret, false, false},
      {"no host", "", "", secret, false, false},
      {"a name that ends in the address", "evil127.0.0.1:8123", "", secret, false, false},
      {"another loopback address", "127.0.0.2:8123", "", secret, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The secret and port 8123 are the same for every row, so a row with port 8124 or with no port
    // must fail on its host alone.
    ServeAdmission::Verdict verdict = ServeAdmission::Judge(c.host, c.cookie, c.token, secret, 8123);
    EXPECT_EQ(verdict.admitted, c.admitted);
    EXPECT_EQ(verdict.setCookie, c.setCookie);
  }
}

// The host fits port 1, and the empty token and cookie value both equal the empty secret, so only
// Judge's early test of the secret can refuse these requests.
TEST(ServeAdmission, AnEmptySecretAdmitsNothing) {
  EXPECT_FALSE(ServeAdmission::Judge("127.0.0.1:1", "zel_token=", "", "", 1).admitted);
  EXPECT_FALSE(ServeAdmission::Judge("127.0.0.1:1", "", "", "", 1).admitted);
}

// A present but empty cookie and a missing one both give "", as "a=b; zel_token=" and
// "zel_tokens=abc" show. The value runs to the semicolon, so "a=b" keeps its own equals sign, and
// in "a=zel_token=abc" the name does not start the part and is not found.
TEST(ServeAdmission, CookieValuesAreFoundBetweenSemicolonsAndSpaces) {
  struct Case {
    const char* header;
    const char* value;
  } cases[] = {
      {"zel_token=abc", "abc"},   {"  zel_token=abc", "abc"}, {"a=b;zel_token=abc", "abc"},
      {"a=b; zel_token=", ""},    {"zel_tokens=abc", ""},     {";;;", ""},
      {"", ""},                   {"zel_token=a=b", "a=b"},   {"a=zel_token=abc", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    EXPECT_EQ(ServeAdmission::CookieValue(c.header, "zel_token"), c.value);
  }
}

// Each name is expected twice: in plain ASCII with "_" for the replaced bytes, and percent-encoded
// in full. The replacement goes byte by byte, so the two-byte character C3 A8 becomes "__" in the
// first and "%C3%A8" in the second.
TEST(ServeServer, TheDownloadNamesThePackageInOneSafeHeader) {
  struct Case {
    const char* label;
    std::string name, header;
  } cases[] = {
      {"a plain name", "amber_dusk-qtheme.zip",
       "attachment; filename=\"amber_dusk-qtheme.zip\"; filename*=UTF-8''amber_dusk-qtheme.zip"},
      {"a space", "my theme.zip",
       "attachment; filename=\"my theme.zip\"; filename*=UTF-8''my%20theme.zip"},
      {"a quote", "a\"b.zip", "attachment; filename=\"a_b.zip\"; filename*=UTF-8''a%22b.zip"},
      {"a backslash", "a\\b.zip", "attachment; filename=\"a_b.zip\"; filename*=UTF-8''a%5Cb.zip"},
      {"a line break", "a\r\nSet-Cookie: x=1.zip",
       "attachment; filename=\"a__Set-Cookie: x=1.zip\"; "
       "filename*=UTF-8''a%0D%0ASet-Cookie%3A%20x%3D1.zip"},
      {"a tab and a delete", "a\tb\x7f.zip",
       "attachment; filename=\"a_b_.zip\"; filename*=UTF-8''a%09b%7F.zip"},
      {"a percent sign", "100%.zip",
       "attachment; filename=\"100_.zip\"; filename*=UTF-8''100%25.zip"},
      {"a semicolon", "a;b.zip", "attachment; filename=\"a;b.zip\"; filename*=UTF-8''a%3Bb.zip"},
      {"UTF-8", "th\xc3\xa8me.zip",
       "attachment; filename=\"th__me.zip\"; filename*=UTF-8''th%C3%A8me.zip"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string header = CServeServer::Attachment(c.name);
    EXPECT_EQ(header, c.header);
    // Checks the range apart from the expected text, so a mistake in a row cannot let a line break
    // through. The unsigned type makes a byte above 0x7f print as its positive value.
    for (unsigned char byte : header) EXPECT_TRUE(byte >= 0x20 && byte < 0x7f) << int(byte);
  }
}
