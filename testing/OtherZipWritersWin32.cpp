// Under wine no program of the Linux side can be started from the tests, so no other program
// writes archives for them.
#include "testing/OtherZipWriters.h"

std::vector<ZipFixtureWriter> OtherProgramsZipWriters() { return {}; }
