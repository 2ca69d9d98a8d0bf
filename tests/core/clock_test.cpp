/*
 * Tests the platform clock in its two modes. The virtual clock starts where ClockUseVirtual puts
 * it and moves only forward, through ClockAdvanceTo or ClockSleepUntil. The real clock ignores
 * ClockAdvanceTo.
 */
#include <gtest/gtest.h>

#include "platform/clock.h"

namespace {

TEST(Clock, VirtualTimeMovesOnlyForward) {
  platform::ClockUseVirtual(5000);
  EXPECT_TRUE(platform::ClockIsVirtual());
  EXPECT_EQ(platform::ClockNow(), 5000u);
  platform::ClockAdvanceTo(7000);
  EXPECT_EQ(platform::ClockNow(), 7000u);
  // An earlier time is ignored, so the clock stays at 7000.
  platform::ClockAdvanceTo(6000);
  EXPECT_EQ(platform::ClockNow(), 7000u);
  platform::ClockSleepUntil(9500);
  EXPECT_EQ(platform::ClockNow(), 9500u);
}

TEST(Clock, RealTimeIgnoresVirtualMoves) {
  platform::ClockUseReal();
  uint64_t before = platform::ClockNow();
  platform::ClockAdvanceTo(before + 1000000);
  EXPECT_LT(platform::ClockNow(), before + 1000000);
  platform::ClockSleepUntil(platform::ClockNow() + 20);
  EXPECT_GE(platform::ClockNow(), before + 20);
}

}  // namespace
