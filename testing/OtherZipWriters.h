// The writers of other programs' zip archives that tests can run: on POSIX systems Info-ZIP's
// zip and Python's zipfile; under wine none, as its programs cannot start the Linux side's.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "testing/ZipFixture.h"

// A writer of the archives that another program makes, with its name.
struct ZipFixtureWriter {
  std::string name;
  std::function<bool(const std::string& path, const std::vector<ZipFixtureEntry>& entries)> write;
};

// The other programs' writers that this system's tests can run: Info-ZIP's zip (plain and with
// zip64 fields) and Python's zipfile on POSIX systems; none under wine, whose programs cannot
// start the Linux side's.
std::vector<ZipFixtureWriter> OtherProgramsZipWriters();

// On POSIX systems only, as they start the programs:

// Writes the entries' files (and folders) into a staging folder beside the path and packs
// them with Info-ZIP's `zip -q -r` plus the extra options (e.g. "-fz"); false when zip fails.
bool WriteZipWithInfoZip(const std::string& path, const std::vector<ZipFixtureEntry>& entries,
                         const std::string& options = "");

// How the archive written by Python marks zip64 sizes.
enum class Zip64Marking {
  None,          // Python's zipfile, zip64 only where needed
  LocalHeaders,  // Python's zipfile with force_zip64: zip64 fields in the local headers
};

// Writes the entries with Python (names ending in "/" are folders); false when python fails.
bool WriteZipWithPython(const std::string& path, const std::vector<ZipFixtureEntry>& entries,
                        Zip64Marking zip64 = Zip64Marking::None);
