// The script after a copy of the child program: each word as its length in decimal digits, a
// colon and its bytes (so any byte may be in a word), then the length of all that in ten
// decimal digits and a closing mark.
#include "testing/ChildScript.h"

#include <cstdio>

namespace ChildScript {
namespace {

constexpr std::string_view kMark = "#zel-test-child-script";
constexpr size_t kLengthDigits = 10;

bool IsDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

std::string Appended(const std::string& program, const std::vector<std::string>& words) {
  std::string script;
  for (const std::string& word : words) script += std::to_string(word.size()) + ":" + word;
  char length[kLengthDigits + 1];
  std::snprintf(length, sizeof length, "%010zu", script.size());
  return program + script + length + std::string(kMark);
}

std::optional<std::vector<std::string>> WordsOf(const std::string& bytes) {
  std::string_view text(bytes);
  if (!text.ends_with(kMark) || text.size() < kMark.size() + kLengthDigits) return std::nullopt;
  std::string_view digits = text.substr(text.size() - kMark.size() - kLengthDigits, kLengthDigits);
  if (!IsDigits(digits)) return std::nullopt;
  size_t length = std::stoul(std::string(digits));
  size_t end = text.size() - kMark.size() - kLengthDigits;
  if (length > end) return std::nullopt;
  std::string_view script = text.substr(end - length, length);
  std::vector<std::string> words;
  while (!script.empty()) {
    size_t colon = script.find(':');
    if (colon == std::string_view::npos || !IsDigits(script.substr(0, colon))) return std::nullopt;
    size_t size = std::stoul(std::string(script.substr(0, colon)));
    if (size > script.size() - colon - 1) return std::nullopt;
    words.emplace_back(script.substr(colon + 1, size));
    script.remove_prefix(colon + 1 + size);
  }
  return words;
}

}  // namespace ChildScript
