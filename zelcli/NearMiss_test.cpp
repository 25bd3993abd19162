// Tests of near misses: the edit distance and which names count as near.
#include "NearMiss.h"

#include <gtest/gtest.h>

namespace {

TEST(NearMiss, CountsEditsAndSwapsOfNeighbours) {
  // "ca" to "abc" tells this distance from the unrestricted one: swapping and then inserting
  // between the swapped letters would take 2, but a swapped pair may not be edited again, so it is
  // 3.
  const std::vector<std::tuple<std::string, std::string, size_t>> cases = {
      {"", "", 0},          {"abc", "abc", 0},     {"abc", "abd", 1},   {"abc", "acb", 1},
      {"abc", "ab", 1},     {"ab", "abc", 1},      {"", "abc", 3},      {"ca", "abc", 3},
      {"title_bar", "title_bars", 1}, {"Titel:", "Title:", 1}, {"kitten", "sitting", 3},
  };
  for (const auto& [a, b, distance] : cases)
    EXPECT_EQ(NearMiss::Distance(a, b), distance) << a << " / " << b;
}

TEST(NearMiss, SuggestsOnlyNamesCloseForTheirLength) {
  const std::vector<std::string> models = {"Heron_H350", "Kestrel_K200"};
  EXPECT_EQ(NearMiss::DidYouMean("kestrel_k200", models), "did you mean Kestrel_K200?");
  // One edit at 13 letters, where two are allowed.
  EXPECT_EQ(NearMiss::DidYouMean("Kestrel_K2000", models), "did you mean Kestrel_K200?");
  EXPECT_EQ(NearMiss::DidYouMean("Kestrel_K200", models), "");
  EXPECT_EQ(NearMiss::DidYouMean("Nokia_6300", models), "");
  // Two letters allow 2 / 3 = 0 edits, and these differ by 2.
  EXPECT_EQ(NearMiss::DidYouMean("ab", {"cd"}), "") << "short names are not near everything";
  EXPECT_EQ(NearMiss::DidYouMean("Normal", {"normal", "standard"}), "did you mean normal?");
  // All three are near, at distances 1, 1 and 2; the hint keeps the first two.
  EXPECT_EQ(NearMiss::DidYouMean("bg.png", {"bq.png", "bg.pnf", "x.png"}),
            "did you mean bq.png or bg.pnf?");
  EXPECT_EQ(NearMiss::Nearest("CONFIG.SPC", {"a.col", "CONFIG.SPC", "config.spx"}),
            std::nullopt)
      << "a name that is one of the candidates is no miss";
  // Distances are taken in lower case, so the later candidate wins with 0 against 1.
  EXPECT_EQ(NearMiss::Nearest("config.spc", {"confg.spc", "CONFIG.SPC"}), "CONFIG.SPC");
}

}  // namespace
