// Near misses of names: what a person probably meant by a name that is not one of the names.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace NearMiss {

// The optimal string alignment distance (Damerau-Levenshtein without edits of edited
// letters): the fewest insertions, deletions, replacements and swaps of two neighbours that
// turn one text into the other, byte by byte.
size_t Distance(std::string_view a, std::string_view b);

// Whether the candidate is near the name: the same but for letter case, or, in lower case, at
// most two edits apart and at most one edit per three letters of the longer, so that short names
// are not near every other short name.
bool IsNear(std::string_view name, std::string_view candidate);

// The candidate nearest the name among those near it (the first of equally near ones); none
// when no candidate is near or the name is one of them.
std::optional<std::string> Nearest(std::string_view name, const std::vector<std::string>& candidates);

// "did you mean X?", or "did you mean X or Y?" with the nearest two, for a finding's hint.
std::string DidYouMean(std::string_view name, const std::vector<std::string>& candidates);

}  // namespace NearMiss
