// Edit distances between names and the nearest of a list.
#include "NearMiss.h"

#include <algorithm>

#include "platform/TextCodec.h"

namespace NearMiss {
namespace {

// Together these allow one edit from three letters on and two from six on; names of one or two
// letters may differ in case only.
constexpr size_t kMostEdits = 2;
constexpr size_t kLettersPerEdit = 3;

// Names of this length and longer are no names a person types; measuring them costs their
// square.
constexpr size_t kLongestName = 256;

}  // namespace

// Fills the edit table row by row and keeps just three rows: the current one, the one above, and
// the one above that, which a swap reaches back to.
size_t Distance(std::string_view a, std::string_view b) {
  const size_t columns = b.size() + 1;
  std::vector<size_t> before(columns), previous(columns), current(columns);
  // Row 0: making the first j letters out of nothing takes j insertions.
  for (size_t j = 0; j < columns; ++j) previous[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    current[0] = i;
    for (size_t j = 1; j < columns; ++j) {
      size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
      // A swap of neighbours costs one edit on top of the table two rows up and two columns back:
      // "abc" to "acb" gives 1, not 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        current[j] = std::min(current[j], before[j - 2] + 1);
    }
    // The order matters: the row above moves to before first, then the finished row becomes
    // previous. The oldest row is left in current to be overwritten.
    before.swap(previous);
    previous.swap(current);
  }
  return previous[b.size()];
}

bool IsNear(std::string_view name, std::string_view candidate) {
  // The lengths are checked before the table is filled, as its cost grows with their product.
  if (name == candidate || name.size() > kLongestName || candidate.size() > kLongestName)
    return false;
  std::string a = TextCodec::AsciiLower(name);
  std::string b = TextCodec::AsciiLower(candidate);
  size_t longer = std::max(a.size(), b.size());
  size_t allowed = std::min(kMostEdits, longer / kLettersPerEdit);
  return Distance(a, b) <= allowed;
}

namespace {

// The candidates near the name, nearest first, ties in list order.
std::vector<std::string> NearOnes(std::string_view name, const std::vector<std::string>& candidates) {
  // A name that is in the list is no miss, even when others lie near it.
  if (std::find(candidates.begin(), candidates.end(), name) != candidates.end()) return {};
  std::vector<std::pair<size_t, std::string>> near;
  std::string lower = TextCodec::AsciiLower(name);
  for (const std::string& candidate : candidates) {
    if (!IsNear(name, candidate)) continue;
    size_t distance = Distance(lower, TextCodec::AsciiLower(candidate));
    // A candidate listed twice is offered once, so the hint cannot read "X or X".
    if (std::none_of(near.begin(), near.end(), [&](const auto& n) { return n.second == candidate; }))
      near.emplace_back(distance, candidate);
  }
  // The sort must be stable to keep ties in list order.
  std::stable_sort(near.begin(), near.end(),
                   [](const auto& x, const auto& y) { return x.first < y.first; });
  std::vector<std::string> names;
  for (auto& [distance, candidate] : near) names.push_back(std::move(candidate));
  return names;
}

}  // namespace

std::optional<std::string> Nearest(std::string_view name, const std::vector<std::string>& candidates) {
  std::vector<std::string> near = NearOnes(name, candidates);
  if (near.empty()) return std::nullopt;
  return near.front();
}

std::string DidYouMean(std::string_view name, const std::vector<std::string>& candidates) {
  std::vector<std::string> near = NearOnes(name, candidates);
  if (near.empty()) return {};
  std::string hint = "did you mean " + near[0];
  // Further near names are dropped.
  if (near.size() > 1) hint += " or " + near[1];
  return hint + "?";
}

}  // namespace NearMiss
