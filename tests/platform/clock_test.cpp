// The tick clock: the steady clock and the fake one tests install.
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/sync.h"

namespace {

TEST(Clock, FakeClockIsInstalledAndRemoved) {
    const uint32_t before = platform::TickCount();
    {
        platform::ScopedFakeClock fake(1000);
        EXPECT_EQ(platform::TickCount(), 1000u);
        fake.Advance(950);
        EXPECT_EQ(platform::TickCount(), 1950u);
        fake.Set(0xfffffff0u);
        fake.Advance(0x20);  // wraps as the 32-bit clock does
        EXPECT_EQ(platform::TickCount(), 0x10u);
        EXPECT_EQ(platform::TickCount() - 0xfffffff0u, 0x20u);
    }
    const uint32_t after = platform::TickCount();
    EXPECT_LT(after - before, 10000u);  // the steady clock again
}

TEST(Clock, SteadyClockAdvances) {
    const uint32_t a = platform::TickCount();
    platform::SleepMs(15);
    const uint32_t b = platform::TickCount();
    EXPECT_GE(b - a, 14u);
    EXPECT_LT(b - a, 2000u);
}

}  // namespace
