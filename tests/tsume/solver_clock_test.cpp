// The three mate solvers keep time on the engine's clock, the one a test
// can replace: with a clock that moves 100 ms at every reading, a hard
// problem ends undecided after as many readings as its limit allows, and
// under a stopped clock the time never runs out.
#include <gtest/gtest.h>

#include <atomic>

#include "engine/board/random.h"
#include "engine/tsume/ktsume.h"
#include "engine/tsume/ntsume.h"
#include "engine/tsume/ntsume_internal.h"
#include "engine/tsume/ttsume.h"
#include "platform/clock.h"
#include "tests/tsume/tsume_test_util.h"

namespace {

class SteppingClock : public platform::Clock {
public:
    uint32_t NowMs() override {
        readings_.fetch_add(1);
        return now_.fetch_add(StepMs) + StepMs;
    }
    int Readings() const { return readings_.load(); }
    static constexpr uint32_t StepMs = 100;

private:
    // Starts just below the wrap, so that every solve runs across it.
    std::atomic<uint32_t> now_{0xFFFFFFFFu - 10 * StepMs + 1};
    std::atomic<int> readings_{0};
};

class InstalledClock {
public:
    explicit InstalledClock(platform::Clock* c) : previous_(platform::SetClock(c)) {}
    ~InstalledClock() { platform::SetClock(previous_); }

private:
    platform::Clock* previous_;
};

// A 47-ply problem of the long solver's table: thousands of nodes for every
// solver, so each meets its clock many times.
const char HardProblem[] = "4l4/7k1/6L1P/9/5L3/9/9/9/K8 b RSLr2b4g3s4n17p 1";
// 3 s of the stepping clock: 30 readings before the limit passes.  A solver
// reads its clock at every 16th node and at a few other steps, so it stops
// within a few dozen more; without the clock it would run to its other
// budgets, millions of nodes further.
constexpr int LimitCs = 300;
constexpr int MaxReadings = 200;

int ReadingsSinceStart(const SteppingClock& c, int at_start) { return c.Readings() - at_start; }

TEST(SolverClock, TheInGameMateSearchStopsOnTheEnginesClock) {
    tsumetest::FreshSolver();
    NTsumeInitStack();
    SteppingClock clock;
    InstalledClock installed(&clock);
    const int at_start = clock.Readings();
    Kyokumen k = tsumetest::Position(HardProblem);
    nMAX_TIME_PLY_TSUME = LimitCs;
    nMAX_NODE_PLY_TSUME = 100000000;
    Sashite mate{};
    EXPECT_EQ(NTsumeSolve(&k, &mate), 1);
    const int readings = ReadingsSinceStart(clock, at_start);
    EXPECT_GE(readings, LimitCs * 10 / SteppingClock::StepMs);
    EXPECT_LE(readings, MaxReadings);
    NTsumeResetAll();
}

TEST(SolverClock, TheShortMateSolverStopsOnTheEnginesClock) {
    TTsumeResetAll();
    SteppingClock clock;
    InstalledClock installed(&clock);
    const int at_start = clock.Readings();
    Kyokumen k = tsumetest::Position(HardProblem);
    TTsumeSetTimeLimit(LimitCs);
    int count = 0;
    static Sashite line[TTsumeLineSize];
    EXPECT_EQ(TTsumeSolve(&k, &count, line, 0), TTsumeAborted);
    const int readings = ReadingsSinceStart(clock, at_start);
    EXPECT_GE(readings, LimitCs * 10 / SteppingClock::StepMs);
    EXPECT_LE(readings, MaxReadings);
    TTsumeResetAll();
}

TEST(SolverClock, TheLongMateSolverStopsOnTheEnginesClock) {
    KTsumeResetAll();
    SteppingClock clock;
    InstalledClock installed(&clock);
    const int at_start = clock.Readings();
    Kyokumen k = tsumetest::Position(HardProblem);
    const Sashite* line = nullptr;
    int count = 0;
    EXPECT_EQ(KTsumeSolve(&k, &line, &count, 8 * 1024, LimitCs), KTsumeResultTimeOut);
    const int readings = ReadingsSinceStart(clock, at_start);
    EXPECT_GE(readings, LimitCs * 10 / SteppingClock::StepMs);
    EXPECT_LE(readings, MaxReadings);
    KTsumeResetAll();
}

// Under a stopped clock the same problem is solved by every solver that can
// prove it within its other budgets.
TEST(SolverClock, AStoppedClockNeverRunsOut) {
    platform::ScopedFakeClock stopped(5);
    KTsumeResetAll();
    Kyokumen k = tsumetest::Position(HardProblem);
    const Sashite* line = nullptr;
    int count = 0;
    EXPECT_EQ(KTsumeSolve(&k, &line, &count, 8 * 1024, 1), KTsumeResultMate);
    EXPECT_EQ(count, 47);
    KTsumeResetAll();
}

}  // namespace
