// Tests of the incremental SHA-256 digest.
#include "platform/Sha256.h"

#include <gtest/gtest.h>

TEST(Sha256, KnownDigests) {
  struct Case {
    std::string input;
    std::string hex;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
  };
  for (const auto& c : cases) {
    auto digest = CSha256::Of(c.input);
    ASSERT_TRUE(digest) << "input \"" << c.input << "\"";
    EXPECT_EQ(CSha256::Hex(*digest), c.hex) << "input \"" << c.input << "\"";
  }
}

TEST(Sha256, PiecesGiveTheDigestOfTheWhole) {
  std::string whole;
  // The cast keeps the low byte of i * 7; as 7 is odd, all 256 byte values occur before the
  // sequence repeats.
  for (int i = 0; i < 100000; ++i) whole += static_cast<char>(i * 7);
  CSha256 pieces;
  // The position moves by the old step before the step changes: 1, 4, 13, 40, 121 and so on, so
  // pieces end at varied places within the 64-byte blocks of SHA-256. substr shortens the last
  // piece.
  for (size_t at = 0, step = 1; at < whole.size(); at += step, step = step * 3 % 4099 + 1) {
    pieces.Update(std::string_view(whole).substr(at, step));
  }
  auto incremental = pieces.Finish();
  ASSERT_TRUE(incremental);
  EXPECT_EQ(*incremental, *CSha256::Of(whole));
}

TEST(Sha256, FinishesOnce) {
  CSha256 sha;
  sha.Update("abc");
  EXPECT_TRUE(sha.Finish());
  EXPECT_FALSE(sha.Finish());
}
