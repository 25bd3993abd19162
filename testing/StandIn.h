// Stand-ins for other programs (the theme compiler, for one): copies of the tests' child
// program with a script appended (testing/ChildScript.h), real executables on every system.
// For test programs built with ZEL_TEST_CHILD, the path of the child program.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "testing/ChildScript.h"
#include "testing/TempFolder.h"

// The bytes of a stand-in that runs the script's commands (see testing/ChildProgram.cpp). The
// child program is read at the first call, which must come before the test changes the
// current folder (its path may be relative to the current drive).
inline std::string StandInBytes(const std::vector<std::string>& script) {
  static const std::string child = ReadFileBytes(ZEL_TEST_CHILD);
  return ChildScript::Appended(child, script);
}

// Writes the bytes as a program that its owner may run; returns its path.
inline std::string WriteProgram(const CTempFolder& folder, const std::string& relative,
                                const std::string& bytes) {
  std::string path = folder.WriteFile(relative, bytes);
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path;
}
