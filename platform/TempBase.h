// The temporary base: the folder below which a run puts its work, for the converter and for zel.
#pragma once

#include <string>
#include <vector>

struct TempBaseChoice {
  // The chosen folder, named also when it cannot be used, so that what would lie below it can
  // still be named and reported.
  std::string path;
  // False only for a fallback folder that is refused.
  bool usable = false;
};

namespace TempBase {

// The first of the platform's temporary-folder variables that is set and not empty, taken as it
// is: a value that names no folder is still the choice, and the run then cannot make its work
// folders (the converter fails with id 3, zel says its temporary folder cannot be made) instead
// of putting its files where the caller did not say.
//
// Without such a variable, this user's fallback folder. When nothing is at its path it is made
// private to the user (its missing parent folders first). It is usable only while it is a real
// folder, not a link, owned by this user and closed to everyone else; one that is not is refused
// and left as it is: it lies where other users may write, so whoever made it could swap what
// lies in it, and a folder that may not be ours is not ours to change.
//
// Makes nothing else and takes no lock; a run's own folders below the base are the caller's.
TempBaseChoice Find();

// The same choice from these variables, asked in order, and this fallback folder.
TempBaseChoice Find(const std::vector<std::string>& variables, const std::string& fallback);

}  // namespace TempBase
