// Watching file locks from tests: whether some process is blocked on a flock of a file.
#pragma once

#include <string>

// The inode number of the file as text; empty when it cannot be read.
std::string InodeOf(const std::string& path);

// True when the system lists someone blocked on a flock of the file ("->" lines of /proc/locks).
bool SomeoneWaitsFor(const std::string& inode);
