// Fuzzes the tag file reader: the table must hold exactly the entries a line-by-line reading
// finds, equal keys in file order, and walking a key must give its tags in that order.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "FuzzCheck.h"
#include "FuzzScratch.h"
#include "resources/ConvTagTable.h"

namespace {

constexpr std::string_view kBlanks = " \t\n\v\f\r";

const CFuzzScratch& Scratch() {
  static CFuzzScratch scratch("conv-tags");
  return scratch;
}

std::string_view Trimmed(std::string_view text) {
  size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// Key and tag of one line: the first two runs of characters other than ':'.
std::vector<std::pair<std::string, std::string>> ExpectedEntries(std::string_view text) {
  std::vector<std::pair<std::string, std::string>> entries;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = Trimmed(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;
    std::vector<std::string_view> tokens;
    for (size_t at = 0; tokens.size() < 2;) {
      at = line.find_first_not_of(':', at);
      if (at == std::string_view::npos) break;
      size_t stop = line.find(':', at);
      if (stop == std::string_view::npos) stop = line.size();
      tokens.push_back(line.substr(at, stop - at));
      at = stop;
    }
    if (tokens.size() < 2) continue;
    std::string_view key = Trimmed(tokens[0]);
    std::string_view tag = Trimmed(tokens[1]);
    if (!key.empty() && !tag.empty()) entries.emplace_back(key, tag);
  }
  return entries;
}

void CheckTable(CConvTagTable& table, std::string_view text) {
  std::map<std::string, std::vector<std::string>> expected;
  size_t total = 0;
  for (auto& [key, tag] : ExpectedEntries(text)) {
    expected[key].push_back(tag);
    ++total;
  }
  FuzzCheck(table.Entries().size() == total, "the table holds one entry per usable line");
  for (const auto& [key, tags] : expected) {
    FuzzCheck(table.CountTags(key) == static_cast<int32_t>(tags.size()), "a key counts its lines");
    auto [first, last] = table.Entries().equal_range(key);
    for (const std::string& tag : tags) {
      FuzzCheck(first != last && first->second == tag, "equal keys keep their file order");
      ++first;
    }
    // Walked twice round: after its last tag a key starts again at its first.
    for (int round = 0; round < 2; ++round) {
      for (const std::string& tag : tags) {
        FuzzCheck(table.NextTag(key) == tag, "walking a key gives its tags in file order");
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  CConvTagTable fromText;
  fromText.ReadText(text);
  CheckTable(fromText, text);

  FuzzCheck(Scratch().WriteFile("convtag_fuzz.zel", text), "cannot write the tag file");
  CConvTagTable fromFile;
  FuzzCheck(fromFile.ReadFile(Scratch() / "convtag_fuzz.zel"), "a tag file that exists opens");
  FuzzCheck(fromFile.Entries() == fromText.Entries(), "a tag file reads as its text does");

  // Reading into a filled table adds to it: every key then has its tags twice over.
  fromText.ReadText(text);
  FuzzCheck(fromText.Entries().size() == 2 * fromFile.Entries().size(), "a second read adds");
  fromText.Clear();
  FuzzCheck(fromText.Entries().empty() && fromText.NextTag("k").empty(),
            "a cleared table is empty");
  return 0;
}
