// Scripts appended to a copy of the tests' child program (testing/ChildProgram.cpp), which then
// runs them in place of its arguments: a stand-in for another program, on every system, made of
// a real executable of the system.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ChildScript {

// The program's bytes with a script of the words after them.
std::string Appended(const std::string& program, const std::vector<std::string>& words);

// The words of the script that ends the bytes; none when they end with no script.
std::optional<std::vector<std::string>> WordsOf(const std::string& bytes);

}  // namespace ChildScript
