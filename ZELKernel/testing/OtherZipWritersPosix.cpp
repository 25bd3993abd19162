// The other programs' zip writers that tests on POSIX systems run.
#include "testing/ZipFixture.h"

std::vector<ZipFixtureWriter> OtherProgramsZipWriters() {
  using Entries = std::vector<ZipFixtureEntry>;
  return {
      {"Info-ZIP",
       [](const std::string& path, const Entries& e) { return WriteZipWithInfoZip(path, e); }},
      {"Info-ZIP with zip64", [](const std::string& path,
                                 const Entries& e) { return WriteZipWithInfoZip(path, e, "-fz"); }},
      {"Python",
       [](const std::string& path, const Entries& e) { return WriteZipWithPython(path, e); }},
  };
}
