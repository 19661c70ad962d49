// Worker threads: their stack size and the event handshake of the computer
// thread.
#include <gtest/gtest.h>

#include <atomic>

#include "platform/sync.h"
#include "platform/thread.h"

namespace {

// Uses about 6 MB of stack: fails on a default 8 MB thread only barely, so
// ask for 16 MB and check the depth really runs.
int Deep(int n) {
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
        reply.Reset();
        EXPECT_EQ(word.load(), c + 100);
    }
    t.Join();
    EXPECT_TRUE(t.Finished());
}

}  // namespace
