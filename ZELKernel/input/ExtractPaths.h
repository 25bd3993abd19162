// Folder creation and file times for entries written out of an archive.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ExtractPaths {

// FileSystem::CreateFolderPath on the part of the file path before its last separator; false
// when the path holds no separator.
bool CreateParentFolder(const std::string& filePath);

// Makes the folder an empty private folder, so that files of an earlier unpacking cannot stand
// in for files a new package lacks. A folder that holds the package itself is left as it is.
// Links are removed, never followed. False when the folder cannot be made.
bool ResetTargetFolder(const std::string& folder, const std::string& packagePath);

// Sets the last-write time of an extracted file from an MS-DOS local date-time (date in the
// high 16 bits, time in the low 16 bits).
bool SetEntryFileTime(const std::string& filePath, uint32_t dosDateTime);
// The last-write time, in seconds since 1970-01-01 UTC, that SetEntryFileTime gives a file for
// the MS-DOS date-time; none when it sets none.
std::optional<int64_t> EntryFileTime(uint32_t dosDateTime);

}  // namespace ExtractPaths
