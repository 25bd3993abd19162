// Pure rules of the names that come from outside; no operating-system call is made here.
#include "platform/EntryName.h"

namespace EntryName {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

std::string Normalized(std::string_view name) {
  std::string result(name);
  for (char& c : result) {
    if (IsSeparator(c)) c = kSeparator;
  }
  return result;
}

bool HasDotDotComponent(std::string_view name) {
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = start;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    if (name.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

bool IsAbsolute(std::string_view name) {
  if (!name.empty() && IsSeparator(name.front())) return true;
  return name.find(':') != std::string_view::npos;
}

std::string FileNameOf(std::string_view name) {
  size_t cut = name.find_last_of("/\\");
  return std::string(cut == std::string_view::npos ? name : name.substr(cut + 1));
}

}  // namespace EntryName
