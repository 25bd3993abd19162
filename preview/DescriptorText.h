// The text of a content descriptor (".cdf"): UTF-16 little-endian after a byte-order mark,
// turned into UTF-8 for showing.
#pragma once

#include <string>
#include <string_view>

// The UTF-8 form of the bytes. A leading FF FE is dropped; an unpaired surrogate and a last odd
// byte each become U+FFFD, so any bytes give a text.
std::string DescriptorText(std::string_view bytes);
