// The locks and events the engine and the user interface share.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/sync.h"

namespace {

TEST(Sync, CriticalSectionIsRecursiveAndExcludesOthers) {
    platform::CriticalSection cs;
    cs.Enter();
    cs.Enter();  // the same thread again
    std::atomic<bool> other_got_in{false};
    // The attempt has to come from another thread, since this one already owns the section and
    // would be let in again.
    std::thread t([&] {
        other_got_in = cs.TryEnter();
        if (other_got_in) cs.Leave();
    });
    t.join();
    EXPECT_FALSE(other_got_in);
    // Each Enter needs its own Leave; only after the second is the section free for t2.
    cs.Leave();
    cs.Leave();
    std::thread t2([&] {
        other_got_in = cs.TryEnter();
        if (other_got_in) cs.Leave();
    });
    t2.join();
    EXPECT_TRUE(other_got_in);

    // A plain int on purpose: the section alone protects it, and a lost increment would leave the
    // total below 4 × 10000.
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
    // The 5000 is an upper limit; the wait ends as soon as the other thread sets the event.
    EXPECT_TRUE(ev.Wait(5000));
    t.join();
    EXPECT_TRUE(ev.Wait(0));  // still set: manual reset
    // This wait has no time limit, so it must come before Reset or the test would hang.
    EXPECT_TRUE(ev.Wait());
    ev.Reset();
    EXPECT_FALSE(ev.IsSet());
    EXPECT_FALSE(ev.Wait(5));
}

}  // namespace
