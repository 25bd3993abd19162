// Opens archives with readers other than the code under test. On POSIX systems these share no
// code with ours: Info-ZIP's unzip and Python's zipfile. Under wine no such program can be
// started from the tests, and minizip's reader (the library the writer uses, but not its
// reading half) stands in for both.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ExternalZipCheck {

struct Entry {
  std::string name;  // raw bytes of the stored name
  std::string bytes;
  int method = -1;
  uint32_t externalAttributes = 0;
  uint32_t internalAttributes = 0;
  std::vector<int> dateTime;  // year, month (1 to 12), day, hour, minute, second
  std::string extra;
  std::string comment;
};

struct Archive {
  bool opened = false;
  bool crcsGood = false;  // every entry's data matched its CRC-32
  std::string comment;
  std::vector<Entry> entries;
};

// 0 when the reader tested every entry fine ("unzip -t"'s exit status on POSIX systems).
int TestStatus(const std::string& path);

// Every entry as the reader reads it (Python's zipfile on POSIX systems), in central-directory
// order.
Archive ReadEntries(const std::string& path);

}  // namespace ExternalZipCheck
