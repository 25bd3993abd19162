// Closed pipes on Windows, where no signal comes of them.
#include "platform/Interrupt.h"

// A write to a pipe whose reader has gone already fails there (ERROR_NO_DATA) and nothing ends
// the process.
void IgnoreClosedPipes() {}
