// Tests of the heartbeat thread's stopping.
#include "Heartbeat.h"

#include <gtest/gtest.h>

#include <chrono>

TEST(Heartbeat, StopReturnsAtOnceInsteadOfWaitingOutThePause) {
  CHeartbeat heartbeat(std::chrono::milliseconds(60 * 1000));
  heartbeat.Start();
  auto before = std::chrono::steady_clock::now();
  heartbeat.Stop();
  auto waited = std::chrono::steady_clock::now() - before;
  // A minute-long pause that Stop did not cut short would keep it here for a minute.
  EXPECT_LT(waited, std::chrono::seconds(30));
}
