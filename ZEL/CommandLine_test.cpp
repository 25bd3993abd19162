// Tests of the option parsing of the console program.
#include "CommandLine.h"

#include <gtest/gtest.h>

// Runs ParseOptions over a table of argument lists and compares acceptance first, then each field.
// The rows cover repeated options, wrong case, joined letters, and "-l" with and without a value.
TEST(CommandLine, AcceptsKnownOptionsAndRejectsTheRest) {
  struct Case {
    std::vector<std::string> options;
    bool accepted;
    bool heartbeat;
    bool removeWork;
    std::string logValue;
  } cases[] = {
      {{}, true, false, false, ""},
      {{"-p"}, true, true, false, ""},
      {{"-c", "-c", "-p"}, true, true, true, ""},
      {{"-l", "-x"}, true, false, false, "-x"},
      {{"-l"}, true, false, false, ""},
      {{"-l", "-p"}, true, false, false, "-p"},
      {{"-x"}, false, false, false, ""},
      {{"-p", "-P"}, false, false, false, ""},
      {{"-pc"}, false, false, false, ""},
      {{"-c", "--", "-p"}, false, false, false, ""},
  };
  for (const auto& c : cases) {
    std::string name;
    for (const auto& o : c.options) name += o + " ";
    // For {"-l", "-p"} the index skips past "-p", which becomes the log value, so heartbeat must
    // stay false.
    auto parsed = ParseOptions(c.options);
    ASSERT_EQ(parsed.has_value(), c.accepted) << name;
    if (!parsed) continue;
    EXPECT_EQ(parsed->heartbeat, c.heartbeat) << name;
    EXPECT_EQ(parsed->removeWork, c.removeWork) << name;
    EXPECT_EQ(parsed->logValue, c.logValue) << name;
  }
}
