// Tests of where POSIX systems look for temporary folders.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/Environment.h"

namespace {

TEST(Environment, TempFolderVariablesAreAskedInOrder) {
  EXPECT_EQ(Environment::TempFolderVariables(),
            (std::vector<std::string>{"TEMP", "TMP", "TMPDIR"}));
}

TEST(Environment, TheFallbackTempFolderIsThisUsers) {
  EXPECT_EQ(Environment::UserId(), std::to_string(::geteuid()));
  EXPECT_EQ(Environment::FallbackTempFolder(), "/tmp/ZelTmp-" + std::to_string(::geteuid()));
}

}  // namespace
