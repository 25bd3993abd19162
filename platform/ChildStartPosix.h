// Starting a program from a process of any size and with any number of threads, on POSIX
// systems.
#pragma once

#include <sys/types.h>

// What a started program gets besides the caller's signal mask.
struct ChildStart {
  const char* program;     // its full path: no search along PATH
  char* const* argv;
  char* const* envp;
  const char* workFolder;  // none: the caller's
  int outputFd;            // its standard output; -1: the null device
  int errorFd;             // its standard error; -1: the null device
};

// Starts the program with standard input from the null device. The child shares the caller's
// memory until its exec, as with vfork, so that a start costs no copy of the caller and no
// write faults in its other threads after; the caller's caught signals have their default
// action in the child, which is killed when the caller ends. The child's id once the program
// runs; -1 when it could not be started, and then no child is left.
pid_t StartChildProcess(const ChildStart& start);
