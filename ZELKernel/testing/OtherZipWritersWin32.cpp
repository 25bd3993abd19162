// Under wine no program of the Linux side can be started from the tests, so no other program
// writes archives for them.
#include "testing/ZipFixture.h"

std::vector<ZipFixtureWriter> OtherProgramsZipWriters() { return {}; }
