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
      {"/東京/夜の港.zip", "/東京/夜の港-qtheme.zip"},
      {"/p/caf\u00e9..zip", "/p/caf\u00e9.-qtheme.zip"},
      {"/p/\U0001F600.zip", "/p/\U0001F600-qtheme.zip"},
      {"sunset.zip", "sunset-qtheme.zip"},
  };
  for (const auto& [input, output] : cases)
    EXPECT_EQ(CConvertCommand::DefaultOutput(input), output) << input;
}

}  // namespace
