/*
 * Tests the platform layer's tick clock, its lock and event, and its worker thread, mostly by
 * letting a second thread observe what the first one did. The clock tests swap in a settable clock
 * for one scope, then measure a real sleep. The lock and event tests check exclusion, recursion
 * and timeouts across threads. The thread tests run a deep recursion on a requested stack, then a
 * command and reply exchange in which two events take turns guarding one shared word.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "platform/clock.h"
#include "platform/sync.h"
#include "platform/thread.h"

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
        // Unsigned subtraction gives the elapsed ticks even across the wrap: 0x10 - 0xfffffff0 is
        // 0x20 modulo 2^32.
        EXPECT_EQ(platform::TickCount() - 0xfffffff0u, 0x20u);
    }
    const uint32_t after = platform::TickCount();
    EXPECT_LT(after - before, 10000u);  // the steady clock again
}

TEST(Clock, SteadyClockAdvances) {
    const uint32_t a = platform::TickCount();
    platform::SleepMs(15);
    const uint32_t b = platform::TickCount();
    // One tick less than the sleep, since whole ticks can round the difference down.
    EXPECT_GE(b - a, 14u);
    EXPECT_LT(b - a, 2000u);
}

TEST(Sync, CriticalSectionIsRecursiveAndExcludesOthers) {
    platform::CriticalSection cs;
    cs.Enter();
    cs.Enter();  // the same thread again
    std::atomic<bool> other_got_in{false};
    // The attempt needs its own thread: on this one, recursion would let it in.
    std::thread t([&] {
        other_got_in = cs.TryEnter();
        if (other_got_in) cs.Leave();
    });
    t.join();
    EXPECT_FALSE(other_got_in);
    cs.Leave();
    cs.Leave();
    std::thread t2([&] {
        other_got_in = cs.TryEnter();
        if (other_got_in) cs.Leave();
    });
    t2.join();
    EXPECT_TRUE(other_got_in);

    // A plain int, so only the lock keeps increments from being lost.
    int counter = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            for (int k = 0; k < 10000; ++k) {
                std::lock_guard<platform::CriticalSection> g(cs);
                ++counter;
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(counter, 40000);
}

TEST(Sync, ManualResetEventStaysSetUntilReset) {
    platform::ManualResetEvent ev;
    EXPECT_FALSE(ev.Wait(10));
    std::thread t([&] {
        platform::SleepMs(20);
        ev.Set();
    });
    EXPECT_TRUE(ev.Wait(5000));
    t.join();
    EXPECT_TRUE(ev.Wait(0));  // still set: manual reset
    EXPECT_TRUE(ev.Wait());
    ev.Reset();
    EXPECT_FALSE(ev.IsSet());
    EXPECT_FALSE(ev.Wait(5));
}

// Uses about 6 MB of stack: fails on a default 8 MB thread only barely, so
// ask for 16 MB and check the depth really runs.
int Deep(int n) {
    // Volatile, so that each call really keeps its 1 KB: 6001 frames for Deep(6000).
    volatile char pad[1024];
    pad[0] = static_cast<char>(n);
    return n == 0 ? pad[0] : Deep(n - 1) + 1;
}

TEST(Thread, RunsWithTheRequestedStack) {
    platform::WorkerThread t;
    std::atomic<int> result{-1};
    ASSERT_TRUE(t.Start([&] { result = Deep(6000); }, 16u << 20));
    EXPECT_FALSE(t.Start([] {}, 1 << 20));  // one body per thread
    t.Join();
    EXPECT_TRUE(t.Finished());
    EXPECT_EQ(result, 6000);
}

TEST(Thread, EventHandshakeLikeTheComputerThread) {
    platform::ManualResetEvent command, reply;
    std::atomic<int> word{0};
    platform::WorkerThread t;
    ASSERT_TRUE(t.Start(
        [&] {
            for (;;) {
                command.Wait();
                // Reset before replying: after the reply the other side may already set the next
                // command, which a later reset would erase.
                command.Reset();
                const int c = word.load();
                word = c + 100;
                reply.Set();
                if (c == 10) return;
            }
        },
        1 << 20));
    for (int c : {11, 12, 10}) {
        word = c;
        command.Set();
        ASSERT_TRUE(reply.Wait(5000));
        // Cleared before the next command, or the next wait would pass on this old reply.
        reply.Reset();
        EXPECT_EQ(word.load(), c + 100);
    }
    t.Join();
    EXPECT_TRUE(t.Finished());
}

}  // namespace
