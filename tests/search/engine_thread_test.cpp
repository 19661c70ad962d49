// The think and the interface thread: a think ahead turned into the think by
// the think-ahead hit, a stop from the other thread, and the state word's
// phases (the lock taken only by a think ahead).  Short: ThreadSanitizer
// runs them (ctest -R ThreadTest).
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <vector>

#include "engine/search/engine_entry.h"
#include "engine/search/engine_state.h"
#include "engine/search/search.h"
#include "engine/search/search_shared.h"
#include "engine/search/think.h"
#include "engine/search/time_control.h"
#include "platform/sync.h"
#include "platform/thread.h"
#include "tests/search/engine_entry_test_util.h"

namespace {

using srtest::BuildRequest;
using srtest::RequestGame;

constexpr size_t ComputerStack = 0x800000;

// The root's report after each completed depth, handed to the test.
struct DepthGate {
    platform::ManualResetEvent reached;   // the search completed depth 2
    platform::ManualResetEvent released;  // the test lets it go on
    std::atomic<int> deepest{0};
};
DepthGate* Gate = nullptr;

void ReportToGate(int depth, int, int, const PackedMove*) {
    Gate->deepest = depth;
    if (depth == 2) {
        Gate->reached.Set();
        Gate->released.Wait();
    }
}

class EngineThreadFixture : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_ENGINE_TABLES();
        srtest::StartEngineGame();
        EngineState = EngineIdle;
    }
    void TearDown() override {
        RootDepthReport = nullptr;
        Gate = nullptr;
        EngineGameExit();
        EngineState = EngineIdle;
        SearchResetAll();
    }
};

// A think ahead (no limit) reaches its main search; 20 s later the user's
// move matches and the interface calls the think-ahead hit with 10 s: the
// search gets 30 s from its start and ends when they are over.
using EnginePonderThreadTest = EngineThreadFixture;

TEST_F(EnginePonderThreadTest, ThinkAheadHitEndsTheThinkWithTheNewLimit) {
    platform::ScopedFakeClock clock(3000000);
    DepthGate gate;
    Gate = &gate;
    RootDepthReport = ReportToGate;
    RequestGame g;
    BuildRequest("startpos", {"7g7f", "3c3d"}, &g);
    g.request.level = 6;
    g.request.yosoku = 1;
    EngineState = EnginePonderRequested;
    int result = 99;
    platform::WorkerThread computer;
    ASSERT_TRUE(computer.Start([&] { result = computer_chuban(&g.request); }, ComputerStack));
    ASSERT_TRUE(gate.reached.Wait(20000));
    EXPECT_EQ(EngineState.load(), EnginePonderSearching);
    EXPECT_EQ(SearchTimeLimit.load(), TimeLimitNone);
    clock.Advance(20000);
    {
        std::lock_guard<platform::CriticalSection> hold(EngineStateLock());
        ASSERT_EQ(EngineState.load(), EnginePonderSearching);
        ContinuePondering(&g.request, 0, 1000, 0, 4);
        EngineState = EngineThinkSearching;
    }
    EXPECT_EQ(SearchTimeLimit.load(), 3000);
    // Past the 30 s: the search stops at its next clock check.
    clock.Advance(10001);
    gate.released.Set();
    computer.Join();
    EXPECT_EQ(result, ChubanMove);
    EXPECT_NE(srtest::ReplyUsi(g), "");
    EXPECT_EQ(SearchTimeLimit.load(), 3000);
    EXPECT_LT(gate.deepest.load(), 8) << "the think ahead ran to its last depth instead of stopping";
    EXPECT_EQ(EngineState.load(), EngineThinkSearching);
}

// A think of 1,000 s stopped from the interface thread (as the interface
// does: under the lock, state idle) ends within a second.
using EngineStopThreadTest = EngineThreadFixture;

TEST_F(EngineStopThreadTest, StopThinkingEndsAThinkWithinABound) {
    DepthGate gate;
    Gate = &gate;
    RootDepthReport = ReportToGate;
    gate.released.Set();
    RequestGame g;
    BuildRequest("startpos", {"7g7f", "3c3d"}, &g);
    g.request.level = 6;
    g.request.byou = 100000;
    EngineState = EngineThinkRequested;
    int result = 99;
    platform::WorkerThread computer;
    ASSERT_TRUE(computer.Start([&] { result = computer_chuban(&g.request); }, ComputerStack));
    ASSERT_TRUE(gate.reached.Wait(20000));
    platform::SleepMs(30);
    const auto stop = std::chrono::steady_clock::now();
    {
        std::lock_guard<platform::CriticalSection> hold(EngineStateLock());
        StopThinking();
        EngineState = EngineIdle;
    }
    computer.Join();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - stop);
    EXPECT_LT(ms.count(), 1000);
    EXPECT_EQ(result, ChubanMove);
    EXPECT_NE(srtest::ReplyUsi(g), "");
    EXPECT_EQ(SearchTimeLimit.load(), 0);
}

// A stop before the think ahead reaches its main search: nothing searched,
// interrupted.
TEST_F(EngineStopThreadTest, StoppedThinkAheadIsInterrupted) {
    RequestGame g;
    BuildRequest("startpos", {"7g7f"}, &g);
    g.request.yosoku = 1;
    EngineState = EnginePonderRequested;
    // The interface stops it while the computer thread has not begun.
    {
        std::lock_guard<platform::CriticalSection> hold(EngineStateLock());
        StopThinking();
        EngineState = EngineIdle;
    }
    SearchNodeCount = -7;
    int result = 99;
    platform::WorkerThread computer;
    ASSERT_TRUE(computer.Start([&] { result = computer_chuban(&g.request); }, ComputerStack));
    computer.Join();
    EXPECT_EQ(result, ChubanInterrupted);
    EXPECT_EQ(SearchNodeCount, -7);
}

// A clock that writes down the state word at each read on the computer
// thread: the phases the think passes through, in order.
class PhaseClock : public platform::FakeClock {
public:
    PhaseClock() : FakeClock(2000000) {}
    std::uint32_t NowMs() override {
        const int s = EngineState.load();
        {
            std::lock_guard<std::mutex> hold(m_);
            if (seen_.empty() || seen_.back() != s) seen_.push_back(s);
        }
        Advance(1);
        return FakeClock::NowMs();
    }
    void Clear() {
        std::lock_guard<std::mutex> hold(m_);
        seen_.clear();
    }
    std::vector<int> Seen() {
        std::lock_guard<std::mutex> hold(m_);
        return seen_;
    }

private:
    std::mutex m_;
    std::vector<int> seen_;
};

using EngineStateThreadTest = EngineThreadFixture;

// Another thread holds the lock for the whole think: a think passes 17 and
// 25 without it; a think ahead waits at its requested phase until the lock
// is free, then passes 18 and 26.
TEST_F(EngineStateThreadTest, PhasesAndTheLock) {
    const struct {
        int requested, yosoku;
        std::vector<int> phases;
    } cases[] = {
        {EngineThinkRequested, 0, {EngineThinkPreparing, EngineThinkSearching}},
        {EnginePonderRequested, 1, {EnginePonderPreparing, EnginePonderSearching}},
    };
    for (const auto& c : cases) {
        PhaseClock clock;
        srtest::ClockInstalled use(&clock);
        DepthGate gate;
        Gate = &gate;
        RootDepthReport = [](int depth, int, int, const PackedMove*) {
            if (depth == 2) StopThinking();  // keep the think short
        };
        RequestGame g;
        BuildRequest("startpos", {"7g7f"}, &g);
        g.request.byou = 20;
        g.request.yosoku = c.yosoku;
        EngineState = c.requested;
        clock.Clear();
        int result = 99;
        platform::ManualResetEvent done;
        platform::WorkerThread computer;
        EngineStateLock().Enter();
        ASSERT_TRUE(computer.Start(
            [&] {
                result = computer_chuban(&g.request);
                done.Set();
            },
            ComputerStack));
        const bool ended_under_lock = done.Wait(c.yosoku ? 200 : 30000);
        if (c.yosoku) EXPECT_EQ(EngineState.load(), c.requested) << "the think ahead passed the held lock";
        EngineStateLock().Leave();
        computer.Join();
        EXPECT_EQ(ended_under_lock, c.yosoku == 0) << "requested " << c.requested;
        EXPECT_EQ(result, ChubanMove) << c.requested;
        EXPECT_EQ(clock.Seen(), c.phases) << c.requested;
        EXPECT_EQ(EngineState.load(), c.phases.back());
        EngineState = EngineIdle;
        RootDepthReport = nullptr;
    }
}

}  // namespace
