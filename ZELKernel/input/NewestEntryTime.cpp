// Finds the newest entry time of a package through the archive reader.
#include "input/NewestEntryTime.h"

#include <algorithm>

#include "input/ArchiveExtractor.h"
#include "input/ExtractPaths.h"

std::optional<int64_t> NewestEntryTime(const std::string& packagePath) {
  CArchiveExtractor archive(packagePath);
  std::optional<int64_t> newest;
  if (!archive.IsOpen()) return newest;
  ArchiveEntryInfo info;
  // A directory that breaks off keeps the times of the entries read before the break.
  for (bool more = archive.ReadEntryInfo(info); more;
       more = archive.NextEntry() && archive.ReadEntryInfo(info)) {
    std::optional<int64_t> seconds = ExtractPaths::EntryFileTime(info.dosDateTime);
    if (seconds) newest = std::max(newest.value_or(*seconds), *seconds);
  }
  return newest;
}
