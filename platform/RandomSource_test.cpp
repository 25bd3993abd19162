// Tests of the random source: the bytes asked for, different on every call.
#include "platform/RandomSource.h"

#include <gtest/gtest.h>

#include <set>

TEST(RandomSource, GivesTheCountAskedForAndNeverTheSameBytesTwice) {
  std::set<std::string> seen;
  for (size_t count : {0u, 1u, 32u, 1000u}) {
    std::optional<std::string> bytes = RandomSource::Bytes(count);
    ASSERT_TRUE(bytes) << count;
    EXPECT_EQ(bytes->size(), count);
  }
  for (int i = 0; i < 50; ++i) seen.insert(RandomSource::Bytes(16).value_or(""));
  EXPECT_EQ(seen.size(), 50u) << "16 random bytes repeated";
  std::string many = RandomSource::Bytes(4096).value_or("");
  EXPECT_NE(many.find_first_not_of(many[0]), std::string::npos) << "all one byte";
}
