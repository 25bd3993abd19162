// The JSON view of a skin that --dump prints: every field under its dotted path.
#pragma once

#include <string>

#include "Skin.h"

class CSkinJson {
 public:
  // {"fields": {"<dotted path>": VALUE, ...}} with VALUE one of {"image": PATH, "size": N,
  // "sha256": HEX}, {"rgb": [R, G, B]}, {"none": true}, {"int": N}, {"string": S},
  // {"bool": B}. Bytes that are not UTF-8 are shown as U+FFFD.
  static std::string Dump(const CSkin& skin);
};
