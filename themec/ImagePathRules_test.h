// Helpers of the tests of the image path rules.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ImagePathRules.h"

struct FileProblemCase {
  std::string path;
  std::string problem;  // part of the problem; empty: allowed
};

// Checks the problem that the files on disk give each path (relative to the current folder).
inline void ExpectFileProblems(const std::vector<FileProblemCase>& cases) {
  for (const auto& c : cases) {
    std::string problem = ImagePathRules::FileProblem(c.path);
    if (c.problem.empty()) {
      EXPECT_EQ(problem, "") << "path \"" << c.path << "\"";
    } else {
      EXPECT_THAT(problem, ::testing::HasSubstr(c.problem)) << "path \"" << c.path << "\"";
    }
  }
}
