// The think and the interface thread: a think ahead turned into the think by
// the think-ahead hit, a stop from the other thread, the state word's phases
// (the lock taken only by a think ahead), and a run of think aheads stopped
// or hit at random moments.  Short: ThreadSanitizer runs them (ctest -R
// ThreadTest).
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <random>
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

// One computer_chuban on the computer thread's stack, as the computer thread
// makes it: the request of a game, the state word set by the interface.
struct ComputerThink {
    RequestGame game;
    std::atomic<int> result{99};
    platform::ManualResetEvent done;
    platform::WorkerThread thread;

    ComputerThink(const std::vector<std::string>& moves, int level, int byou, int yosoku) {
        BuildRequest("startpos", moves, &game);
        game.request.level = level;
        game.request.byou = byou;
        game.request.yosoku = yosoku;
    }
    bool Start(int state) {
        EngineState = state;
        return thread.Start(
            [this] {
                result = computer_chuban(&game.request);
                done.Set();
            },
            0x800000);
    }
};

class EngineThreadFixture : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_ENGINE_TABLES();
        srtest::StartEngineGame();
        EngineState = EngineIdle;
    }
    // Starts the think and waits until its search has completed depth 2,
    // where it waits for gate_.released.
    void StartToSecondDepth(ComputerThink* think, int state) {
        Gate = &gate_;
        RootDepthReport = ReportToGate;
        ASSERT_TRUE(think->Start(state));
        ASSERT_TRUE(gate_.reached.Wait(20000));
    }
    void TearDown() override {
        RootDepthReport = nullptr;
        Gate = nullptr;
        EngineGameExit();
        EngineState = EngineIdle;
        SearchResetAll();
    }
    DepthGate gate_;
};

// A think ahead (no limit) reaches its main search; 20 s later the user's
// move matches and the interface calls the think-ahead hit with 10 s: the
// search gets 30 s from its start and ends when they are over.
using EnginePonderThreadTest = EngineThreadFixture;

TEST_F(EnginePonderThreadTest, ThinkAheadHitEndsTheThinkWithTheNewLimit) {
    platform::ScopedFakeClock clock(3000000);
    ComputerThink think({"7g7f", "3c3d"}, 6, 10, 1);
    StartToSecondDepth(&think, EnginePonderRequested);
    EXPECT_EQ(EngineState.load(), EnginePonderSearching);
    EXPECT_EQ(SearchTimeLimit.load(), TimeLimitNone);
    clock.Advance(20000);
    {
        std::lock_guard<platform::CriticalSection> hold(EngineStateLock());
        ASSERT_EQ(EngineState.load(), EnginePonderSearching);
        ContinuePondering(&think.game.request, 0, 1000, 0, 4);
        EngineState = EngineThinkSearching;
    }
    EXPECT_EQ(SearchTimeLimit.load(), 3000);
    // Past the 30 s: the search stops at its next clock check.
    clock.Advance(10001);
    gate_.released.Set();
    think.thread.Join();
    EXPECT_EQ(think.result.load(), ChubanMove);
    EXPECT_NE(srtest::ReplyUsi(think.game), "");
    EXPECT_EQ(SearchTimeLimit.load(), 3000);
    EXPECT_EQ(gate_.deepest.load(), 2) << "the think went on past the new limit";
    EXPECT_EQ(EngineState.load(), EngineThinkSearching);
}

// A think of 1,000 s stopped from the interface thread (as the interface
// does: under the lock, state idle) while it reports its second depth: it
// ends in the next depth, within a second, with the move of depth 2.
using EngineStopThreadTest = EngineThreadFixture;

TEST_F(EngineStopThreadTest, StopThinkingEndsAThinkWithinABound) {
    ComputerThink think({"7g7f", "3c3d"}, 6, 100000, 0);
    StartToSecondDepth(&think, EngineThinkRequested);
    EXPECT_EQ(EngineState.load(), EngineThinkSearching);
    {
        std::lock_guard<platform::CriticalSection> hold(EngineStateLock());
        StopThinking();
        EngineState = EngineIdle;
    }
    const auto stop = std::chrono::steady_clock::now();
    gate_.released.Set();
    think.thread.Join();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - stop);
    EXPECT_LT(ms.count(), 1000);
    EXPECT_EQ(gate_.deepest.load(), 2) << "a depth was completed after the stop";
    EXPECT_EQ(think.result.load(), ChubanMove);
    EXPECT_NE(srtest::ReplyUsi(think.game), "");
    EXPECT_EQ(SearchTimeLimit.load(), 0);
    EXPECT_EQ(EngineState.load(), EngineIdle);
}

// A stop before the think ahead reaches its main search: nothing searched,
// interrupted.
TEST_F(EngineStopThreadTest, StoppedThinkAheadIsInterrupted) {
    ComputerThink think({"7g7f"}, 0, 10, 1);
    EngineState = EnginePonderRequested;
    // The interface stops it while the computer thread has not begun.
    {
        std::lock_guard<platform::CriticalSection> hold(EngineStateLock());
        StopThinking();
        EngineState = EngineIdle;
    }
    SearchNodeCount = -7;
    ASSERT_TRUE(think.Start(EngineIdle));
    think.thread.Join();
    EXPECT_EQ(think.result.load(), ChubanInterrupted);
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
        RootDepthReport = [](int depth, int, int, const PackedMove*) {
            if (depth == 2) StopThinking();  // keep the think short
        };
        ComputerThink think({"7g7f"}, 0, 20, c.yosoku);
        clock.Clear();
        EngineStateLock().Enter();
        ASSERT_TRUE(think.Start(c.requested));
        const bool ended_under_lock = think.done.Wait(c.yosoku ? 200 : 30000);
        if (c.yosoku) EXPECT_EQ(EngineState.load(), c.requested) << "the think ahead passed the held lock";
        EngineStateLock().Leave();
        think.thread.Join();
        EXPECT_EQ(ended_under_lock, c.yosoku == 0) << "requested " << c.requested;
        EXPECT_EQ(think.result.load(), ChubanMove) << c.requested;
        EXPECT_EQ(clock.Seen(), c.phases) << c.requested;
        EXPECT_EQ(EngineState.load(), c.phases.back());
        EngineState = EngineIdle;
        RootDepthReport = nullptr;
    }
}

// Think aheads on the real clock, each stopped or hit by the interface
// thread after a random wait, as the interface does it: a stop under the
// lock sets idle; a hit waits while the phase is requested or preparing and
// then, under the lock, turns 26 into 25.  Every think ends; a hit or a
// think that was not stopped answers a legal move.
using EngineStressThreadTest = EngineThreadFixture;

TEST_F(EngineStressThreadTest, ThinkAheadsStoppedOrHitAtRandom) {
    std::mt19937 random(20261219);
    const std::vector<std::vector<std::string>> games = {{"7g7f"}, {"2g2f", "8c8d"}, {"7g7f", "3c3d", "8h2b+"}};
    for (int round = 0; round < 24; ++round) {
        ComputerThink think(games[round % games.size()], 6, 5, 1);
        ASSERT_TRUE(think.Start(EnginePonderRequested));
        platform::SleepMs(random() % 12);
        bool stopped = false;
        if (random() % 2) {
            std::lock_guard<platform::CriticalSection> hold(EngineStateLock());
            if (EngineState.load() & EngineKindPonder) {
                StopThinking();
                EngineState = EngineIdle;
                stopped = true;
            }
        } else {
            for (int s = EngineState.load();
                 (s & EnginePhaseMask) == EnginePhaseRequested || (s & EnginePhaseMask) == EnginePhasePreparing;
                 s = EngineState.load())
                platform::SleepMs(1);
            std::lock_guard<platform::CriticalSection> hold(EngineStateLock());
            if (EngineState.load() == EnginePonderSearching) {
                ContinuePondering(&think.game.request, 0, 5, 0, 3);
                EngineState = EngineThinkSearching;
            }
        }
        ASSERT_TRUE(think.done.Wait(20000)) << "round " << round << ": the think did not end";
        think.thread.Join();
        const int result = think.result.load();
        if (stopped) {
            EXPECT_TRUE(result == ChubanMove || result == ChubanInterrupted) << round << ": " << result;
        } else {
            EXPECT_EQ(result, ChubanMove) << round;
        }
        if (result == ChubanMove) EXPECT_NE(srtest::ReplyUsi(think.game), "") << round;
        EngineState = EngineIdle;
    }
}

}  // namespace
