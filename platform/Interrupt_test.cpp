// Tests of catching interrupts: remembered while caught, handled as before afterwards; a closed
// pipe fails a write instead of ending the process.
#include "platform/Interrupt.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace {

volatile sig_atomic_t g_seenByEarlierHandler = 0;
void EarlierHandler(int) { g_seenByEarlierHandler = 1; }

}  // namespace

TEST(Interrupt, CaughtWhileTheCatchLivesAndHandledAsBeforeAfterwards) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction earlier {};
    earlier.sa_handler = EarlierHandler;
    sigemptyset(&earlier.sa_mask);
    struct sigaction saved {};
    ASSERT_EQ(::sigaction(signal, &earlier, &saved), 0);
    g_seenByEarlierHandler = 0;
    {
      CInterruptCatch interrupts;
      EXPECT_FALSE(interrupts.Requested()) << signal;
      ASSERT_EQ(::raise(signal), 0);
      EXPECT_TRUE(interrupts.Requested()) << signal;
      EXPECT_EQ(g_seenByEarlierHandler, 0) << signal;
    }
    ASSERT_EQ(::raise(signal), 0);
    EXPECT_EQ(g_seenByEarlierHandler, 1) << signal;
    CInterruptCatch fresh;
    EXPECT_FALSE(fresh.Requested()) << "a new catch starts without a request, signal " << signal;
    ::sigaction(signal, &saved, nullptr);
  }
}

TEST(Interrupt, AWriteToAClosedPipeFailsInsteadOfEndingTheProcess) {
  struct sigaction saved {};
  ASSERT_EQ(::sigaction(SIGPIPE, nullptr, &saved), 0);
  IgnoreClosedPipes();
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);
  errno = 0;
  EXPECT_EQ(::write(ends[1], "x", 1), -1);
  EXPECT_EQ(errno, EPIPE);
  ::close(ends[1]);
  struct sigaction now {};
  ASSERT_EQ(::sigaction(SIGPIPE, nullptr, &now), 0);
  EXPECT_NE(now.sa_handler, SIG_IGN) << "a program started later would inherit an ignored signal";
  ::sigaction(SIGPIPE, &saved, nullptr);
}
