// Fuzzes the skin scheme (".col") reader through the input theme: the colour list must match
// the file line for line, and every colour text must be well formed.
#include <algorithm>
#include <cinttypes>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "FuzzScratch.h"
#include "input/InputTheme.h"

namespace {

// Writes each input as the skin scheme of a small theme folder and reads that folder through a new
// CInputTheme. The same bytes are then split and parsed a second time by the helpers here, and the
// two results are compared. The description file is written once at start-up and stays in the
// scratch folder that all runs share, while the scheme is overwritten by each input.
constexpr const char* kSchemeName = "scheme.col";
// The reader refuses a skin scheme larger than this.
constexpr size_t kSchemeBound = 1024 * 1024;
// The file name here repeats kSchemeName, so the two must change together.
constexpr const char* kDescription =
    "<theme><res key=\"skin_scheme\" file=\"scheme.col\"/></theme>";

const CFuzzScratch& Scratch() {
  static CFuzzScratch scratch("skin-scheme");
  return scratch;
}

// Holds red, green, blue and flag, in the order they stand on the line.
struct Colour {
  int32_t values[4];
};

// The lines of the file as a reader of text lines sees them.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A '\r' is dropped only before a '\n': "a\r\nb\r" gives "a" and "b\r". A closing '\n' adds no
    // empty line after it.
    if (end != std::string_view::npos && !line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    lines.push_back(line);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return lines;
}

// The C library's reading of a leading integer, held to the 32-bit range.
int32_t CLibraryInteger(std::string_view token) {
  // strtoll needs a terminated string, which a view into the line is not.
  std::string text(token);
  long long value = std::strtoll(text.c_str(), nullptr, 10);
  // Text without leading digits gives 0, and 99999999999 is held to 2147483647.
  return static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

Colour ExpectedColour(std::string_view line) {
  Colour colour{};
  size_t at = 0;
  // Runs of spaces count as one separator, and a missing number reads as 0: "10 20" gives 10, 20,
  // 0, 0.
  for (int32_t& value : colour.values) {
    while (at < line.size() && line[at] == ' ') ++at;
    size_t end = std::min(line.find(' ', at), line.size());
    value = CLibraryInteger(line.substr(at, end - at));
    at = end;
  }
  return colour;
}

std::string ExpectedText(const Colour& colour) {
  // A zero flag means no colour, whatever the other three numbers are.
  if (colour.values[3] == 0) return "-1";
  char text[64];
  std::snprintf(text, sizeof text, "%" PRId32 ",%" PRId32 ",%" PRId32, colour.values[0],
                colour.values[1], colour.values[2]);
  return text;
}

void CheckColours(const CInputTheme& theme, std::string_view file) {
  std::vector<std::string_view> lines = Lines(file);
  const SkinScheme& scheme = theme.GetSkinScheme();
  // The size is compared first because the unsigned subtraction would wrap on a file of fewer than
  // six lines.
  size_t expectedCount = lines.size() > 6 ? lines.size() - 6 : 0;
  FuzzCheck(scheme.Count() == expectedCount, "one colour per line from line 7 on");
  if (!lines.empty()) FuzzCheck(scheme.GetName() == lines.front(), "line 1 names the scheme");
  for (size_t index = 6; index < lines.size(); ++index) {
    int32_t number = static_cast<int32_t>(index + 1);
    const ColorEntry* entry = scheme.FindColor(number);
    FuzzCheck(entry != nullptr && entry->number == number, "a colour is found by its line number");
    Colour expected = ExpectedColour(lines[index]);
    FuzzCheck(entry->red == expected.values[0] && entry->green == expected.values[1] &&
                  entry->blue == expected.values[2] && entry->flag == expected.values[3],
              "a colour line is read as the C library reads its numbers");
    FuzzCheck(theme.ColorText(number) == ExpectedText(expected), "a colour text is \"%d,%d,%d\"");
  }
  // The first number after the last colour: 9 for eight lines, 7 for three.
  int32_t past = static_cast<int32_t>(std::max<size_t>(lines.size(), 6) + 1);
  for (int32_t number : {INT32_MIN, -1, 0, 6, past, INT32_MAX}) {
    FuzzCheck(theme.ColorText(number) == "-1", "a number without a colour gives \"-1\"");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzCheck(Scratch().WriteFile("config.spc", kDescription), "cannot write config.spc");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view file(reinterpret_cast<const char*>(data), size);
  FuzzCheck(Scratch().WriteFile(kSchemeName, file), "cannot write the skin scheme");
  CInputTheme theme;
  theme.SetFolder(Scratch().Path());
  // The bound itself is still accepted; one byte more must make Read fail.
  bool withinBound = size <= kSchemeBound;
  FuzzCheck(theme.Read() == withinBound, "a skin scheme reads exactly when it is within the bound");
  if (withinBound) CheckColours(theme, file);
  return 0;
}
