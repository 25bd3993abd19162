// Catching a request to stop (Ctrl-C, a termination request, a closed pipe) so that work can end
// cleanly.
#pragma once

// While an object of this class lives, an interrupt does not end the process: it is remembered
// for Requested(). Ctrl-C, a termination request and a closed terminal count as interrupts.
// One object at a time; the handling that was there before comes back when it is destroyed.
class CInterruptCatch {
 public:
  CInterruptCatch();
  ~CInterruptCatch();
  CInterruptCatch(const CInterruptCatch&) = delete;
  CInterruptCatch& operator=(const CInterruptCatch&) = delete;

  // True once an interrupt came while this object lived.
  bool Requested() const;
};

// From now on a write to a pipe whose reader has gone fails with an error instead of ending the
// process, so that a program whose output is cut off stops as cleanly as on an interrupt. The
// programs it starts afterwards get the system's own handling.
void IgnoreClosedPipes();
