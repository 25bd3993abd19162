// The newest time among a package's entries, as unpacking gives it to their files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Seconds since 1970-01-01 UTC of the package's newest entry: each entry's MS-DOS date-time read
// in local time, as unpacking sets the last-write times of the files it writes, so that this
// moment written back as a local MS-DOS date-time gives that entry's fields in any time zone.
// None when the archive cannot be opened or no entry's time can be read.
std::optional<int64_t> NewestEntryTime(const std::string& packagePath);
