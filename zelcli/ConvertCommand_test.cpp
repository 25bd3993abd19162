// Tests of the output path that zel convert chooses without one.
#include "ConvertCommand.h"

#include <gtest/gtest.h>

namespace {

TEST(ConvertCommand, TheDefaultOutputLiesBesideTheInput) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/p/sunset.zip", "/p/sunset-qtheme.zip"},
      {"/p/a.b.zip", "/p/a.b-qtheme.zip"},
      {"/p/noext", "/p/noext-qtheme.zip"},
      {"/p/.hidden", "/p/.hidden-qtheme.zip"},
      {"/p q/Sun Set.ZIP", "/p q/Sun Set-qtheme.zip"},
  };
  for (const auto& [input, output] : cases)
    EXPECT_EQ(CConvertCommand::DefaultOutput(input), output) << input;
}

}  // namespace
