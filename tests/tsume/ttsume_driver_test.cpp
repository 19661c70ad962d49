// The short-mate solver's driver: the depth limit, the time limit and a stop
// from another thread (also during the longest-defence refinement), the
// refusal of a position without the defender's king, the start from the
// attacker's checking evasions, and a deep solve on the computer thread's
// stack.
#include <atomic>
#include <chrono>
#include <thread>

#include "engine/board/domove.h"
#include "platform/clock.h"
#include "platform/thread.h"
#include "tests/tsume/ttsume_test_util.h"

namespace {

// Mate in 7 (refined), solved in a few thousand moves.
const char* const Mate7 = "9/1k7/L8/2+S+L5/9/9/9/9/2K6 b RSr2b4g2s4n2l18p 1";
// Mate in 5 and 3 by the table.
const char* const Mate5 = "8g/8k/6G2/9/9/9/9/9/4K4 b BL2rb2g4s4n3l18p 1";
// No mate of five plies (by the brute-force checker), and checks enough to
// keep a solve without a depth limit busy for seconds.
const char* const NoMate = "1l7/1k7/p1r6/9/1S1G5/9/9/9/7K1 b BGNrb2g3s3n3l17p 1";

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

TEST(TTsumeDriver, MateInOneAtTheFirstDepth) {
    const ttsumetest::Solved s = ttsumetest::Solve("4k4/9/4P4/9/9/9/9/9/4K4 b G 1");
    ASSERT_EQ(s.result, TTsumeMate);
    EXPECT_EQ(ttsumetest::Joined(s.usi), "G*5b");
}

TEST(TTsumeDriver, DepthLimitEndsTheDeepening) {
    struct Case {
        const char* sfen;
        int limitd;
        int result;
        int last_depth;  // Gmaxdepth of the last iteration
    } cases[] = {
        {Mate5, 3, TTsumeNoMate, 2},  // a mate in five is beyond three plies
        {Mate5, 5, TTsumeMate, 4},    {NoMate, 3, TTsumeNoMate, 2},
        {NoMate, 4, TTsumeNoMate, 4},  // an even limit ends too
        {NoMate, 6, TTsumeNoMate, 6}, {NoMate, 1, TTsumeNoMate, 0},
    };
    for (const Case& c : cases) {
        ttsumetest::FreshSolver();
        TTsumeSetTimeLimit(3000);
        Kyokumen k = tsumetest::Position(c.sfen);
        static Sashite line[TTsumeLineSize];
        int count = 0, deepest = 0;
        // The refinement runs its own depths: read the driver's last one.
        TTsumeData.refine_hook = nullptr;
        const int r = TTsumeIterate(&k, &count, line, c.limitd);
        deepest = TTsumeData.max_depth;
        EXPECT_EQ(r, c.result) << c.sfen << " limitd " << c.limitd;
        if (r != TTsumeMate) {
            EXPECT_EQ(deepest, c.last_depth) << c.sfen << " limitd " << c.limitd;
        }
    }
}

TEST(TTsumeDriver, SpentTimeLimitStopsAtOnce) {
    for (int limit : {0, -1, -500}) {
        ttsumetest::FreshSolver();
        TTsumeSetTimeLimit(limit);
        Kyokumen k = tsumetest::Position(Mate7);
        static Sashite line[TTsumeLineSize];
        int count = 0;
        EXPECT_EQ(TTsumeSolve(&k, &count, line, 29), TTsumeAborted) << limit;
        EXPECT_LE(TTsumeNodes(), 16) << limit;
    }
}

TEST(TTsumeDriver, PositionWithoutTheDefendersKingIsRefused) {
    ttsumetest::FreshSolver();
    Kyokumen k = tsumetest::Position("9/9/9/9/9/9/9/9/4K4 b 2r2b4g4s4n4l18p 1");
    static Sashite line[TTsumeLineSize];
    int count = 5;
    EXPECT_EQ(TTsumeSolve(&k, &count, line, 29), TTsumeNoMate);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(TTsumeNodes(), 0);
    // The battle defender says so as the attacker.
    Sashite out{};
    EXPECT_EQ(TTsumeTaisenDefend(&k, &out, 9), 1);
    TTsumeResetAll();
}

TEST(TTsumeDriver, AttackerInCheckStartsFromItsCheckingEvasions) {
    // Sente's king on 5i is checked along rank 9 by the rook on 1i; the
    // gold drops between that check gote's king on 3h are the only starts.
    const char* sfen = "9/9/9/9/9/9/9/6k2/4K3r b GNr2b3g4s3n4l18p 1";
    ttsumetest::FreshSolver();
    Kyokumen k = tsumetest::Position(sfen);
    TsumeSides.attacker = 0;
    TsumeSides.defender = 1;
    int n = 0;
    Sashite* list = TTsumeGenAttackerMoves(k, &n, TTsumeData.root_moves);
    std::vector<std::string> starts;
    for (Sashite* m = list; m; m = m->next) starts.push_back(SashiteToUsi(*m));
    EXPECT_EQ(ttsumetest::Joined(starts), "G*4i,G*3i,G*2i");
    const ttsumetest::Solved s = ttsumetest::Solve(sfen, 9, 300);
    if (s.result == TTsumeMate) {
        EXPECT_EQ(s.usi[0].substr(0, 2), "G*");
        EXPECT_TRUE(ttsumetest::ValidMateLine(sfen, s.usi)) << ttsumetest::Joined(s.usi);
    } else {
        EXPECT_EQ(s.result, TTsumeNoMate);
    }
}

TEST(TTsumeDriver, StopFromAnotherThreadEndsALongSolve) {
    ttsumetest::FreshSolver();
    TTsumeSetTimeLimit(TTsumeNoTimeLimit);
    Kyokumen k = tsumetest::Position(NoMate);
    static Sashite line[TTsumeLineSize];
    int count = 0;
    std::atomic<bool> done{false};
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        TTsumeSetTimeLimit(0);
        done = true;
    });
    const auto start = std::chrono::steady_clock::now();
    const int r = TTsumeSolve(&k, &count, line, 0);
    const double took = Seconds(start);
    stopper.join();
    EXPECT_TRUE(done.load());
    EXPECT_EQ(r, TTsumeAborted);
    EXPECT_LT(took, 1.5);
}

// The test's stop arrives during the refinement, at its second depth, from
// another thread.
std::atomic<int> RefineDepths{0};
void StopAtSecondRefineDepth() {
    if (++RefineDepths == 2) std::thread([] { TTsumeSetTimeLimit(0); }).join();
}

TEST(TTsumeDriver, StopDuringTheRefinementStaysAStop) {
    ttsumetest::FreshSolver();
    TTsumeSetTimeLimit(1000);
    RefineDepths = 0;
    TTsumeData.refine_hook = StopAtSecondRefineDepth;
    Kyokumen k = tsumetest::Position(Mate7);
    static Sashite line[TTsumeLineSize];
    int count = 0;
    EXPECT_EQ(TTsumeSolve(&k, &count, line, 29), TTsumeAborted);
    EXPECT_GE(RefineDepths.load(), 2);
    EXPECT_EQ(TTsumeTimeLimitNow(), 0);  // the stop is still there
    TTsumeResetAll();
}

// The refinement runs within the solve's own limit: when the limit runs out
// during it, the proven mate stands with a valid line (a think must not wait
// for a refinement of its own), and the same solve with time enough gives
// the refined line, never shorter.
platform::FakeClock* RefineClock = nullptr;
void SpendTheLimitAtSecondRefineDepth() {
    if (++RefineDepths == 2) RefineClock->Advance(20000);
}

TEST(TTsumeDriver, ARefinementOutOfTimeKeepsTheMateAndAValidLine) {
    platform::ScopedFakeClock clock(1000);
    ttsumetest::FreshSolver();
    TTsumeSetTimeLimit(1000);
    RefineDepths = 0;
    RefineClock = &clock;
    TTsumeData.refine_hook = SpendTheLimitAtSecondRefineDepth;
    Kyokumen k = tsumetest::Position(Mate7);
    const Kyokumen before = k;
    static Sashite line[TTsumeLineSize];
    int count = 0;
    ASSERT_EQ(TTsumeSolve(&k, &count, line, 29), TTsumeMate);
    EXPECT_EQ(RefineDepths.load(), 2);  // nothing refined after the limit ran out
    EXPECT_EQ(KyokumenDifference(before, k), "");
    std::vector<std::string> usi;
    for (int i = 0; i < count; ++i) usi.push_back(SashiteToUsi(line[i]));
    EXPECT_TRUE(ttsumetest::ValidMateLine(Mate7, usi)) << ttsumetest::Joined(usi);
    EXPECT_EQ(TTsumeTimeLimitNow(), 1000);
    TTsumeData.refine_hook = nullptr;
    const ttsumetest::Solved whole = ttsumetest::Solve(Mate7);
    ASSERT_EQ(whole.result, TTsumeMate);
    EXPECT_GE(whole.usi.size(), usi.size());
    TTsumeResetAll();
}

TEST(TTsumeDriver, RefinementLeavesTheSolvesOwnLimit) {
    ttsumetest::FreshSolver();
    TTsumeSetTimeLimit(1234);
    Kyokumen k = tsumetest::Position(Mate7);
    static Sashite line[TTsumeLineSize];
    int count = 0;
    ASSERT_EQ(TTsumeSolve(&k, &count, line, 29), TTsumeMate);
    EXPECT_EQ(TTsumeTimeLimitNow(), 1234);
}

// A long line solved on a thread with the computer thread's stack.
TEST(TTsumeDriver, DeepSolveOnTheComputerThreadsStack) {
    const char* sfen = "9/9/8k/9/5+PG1B/6S1+S/5R2G/9/3K5 b LPrb2g2s4n3l16p 1";
    ttsumetest::Solved s;
    platform::WorkerThread worker;
    ASSERT_TRUE(worker.Start([&] { s = ttsumetest::Solve(sfen, 0, 6000); }, 0x800000));
    worker.Join();
    ASSERT_EQ(s.result, TTsumeMate);
    EXPECT_EQ(s.line.size(), 19u);
    EXPECT_TRUE(ttsumetest::ValidMateLine(sfen, s.usi)) << ttsumetest::Joined(s.usi);
}

}  // namespace
