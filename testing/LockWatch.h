// Watching file locks from tests: whether some thread or process is blocked on the lock of a
// file.
#pragma once

#include <atomic>
#include <string>

// Waits, without a time limit, until someone is blocked on the lock of the file or done is set.
// POSIX systems list who waits; where the system does not tell (Windows), it waits a while
// instead, long enough for the other side to block.
void WaitUntilSomeoneWaitsOrDone(const std::string& path, const std::atomic<bool>& done);

// POSIX systems only: the inode number of the file as text (empty when it cannot be read), and
// whether the system lists someone blocked on a flock of it ("->" lines of /proc/locks).
std::string InodeOf(const std::string& path);
bool SomeoneWaitsFor(const std::string& inode);
