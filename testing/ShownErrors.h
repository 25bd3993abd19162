// Records the texts that ErrorDisplay shows for the length of a test, in place of showing them
// (a message box on Windows would wait for a click).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ErrorDisplay.h"

class CShownErrors {
 public:
  CShownErrors() {
    Recorded().clear();
    ErrorDisplay::SetRecorder(Record);
  }
  ~CShownErrors() { ErrorDisplay::SetRecorder(nullptr); }
  CShownErrors(const CShownErrors&) = delete;
  CShownErrors& operator=(const CShownErrors&) = delete;

  const std::vector<std::string>& Texts() const { return Recorded(); }
  // Every text shown so far, one a line.
  std::string All() const {
    std::string all;
    for (const std::string& text : Recorded()) all += text + "\n";
    return all;
  }

 private:
  static std::vector<std::string>& Recorded() {
    static std::vector<std::string> texts;
    return texts;
  }
  static void Record(std::string_view text) { Recorded().emplace_back(text); }
};
