// The mate-problem entry (solve, forget, fetch by index; both solvers and
// their result codes), its memory setting, the mate-battle entry, and the
// speed measurement that leaves no game data behind.
#include <gtest/gtest.h>

#include "engine/search/engine_entry.h"
#include "engine/search/search.h"
#include "engine/search/think.h"
#include "engine/tsume/ktsume.h"
#include "engine/tsume/ttsume.h"
#include "engine/tsume/ttsume_internal.h"
#include "platform/thread.h"
#include "tests/search/engine_entry_test_util.h"

namespace {

using srtest::BuildRequest;
using srtest::RequestGame;

// Runs body on the computer thread's stack (the long-mate solver recurses
// one call a ply).
void OnComputerStack(const std::function<void()>& body) {
    platform::WorkerThread t;
    ASSERT_TRUE(t.Start(body, 0x800000));
    t.Join();
}

// G*5b mates at once (the pawn guards the gold).
constexpr const char* MateInOne = "4k4/9/4P4/9/9/9/9/9/K8 b G 1";
constexpr const char* NoMate = "4k4/9/9/9/9/9/9/9/K8 b P 1";
constexpr const char* AttackerChecks = "4k4/4R4/9/9/9/9/9/9/K8 b G 1";

TEST(EngineTsumeEntry, IndexCases) {
    for (const int short_solver : {1, 0}) {
        OnComputerStack([short_solver] {
            RequestGame g;
            BuildRequest(MateInOne, {}, &g);
            EngineRequest& r = g.request;
            r.senkei = short_solver;
            r.mochi = 1000;
            r.tesuu = short_solver ? 29 : 16;
            r.tsume_index = TsumeIndexSolve;
            ASSERT_EQ(TsumeEngine(&r), 1) << short_solver;
            r.tsume_index = 0;
            ASSERT_EQ(TsumeEngine(&r), 0);
            // A drop: from-file 11 + side, from-rank the gold's GuiKoma kind.
            EXPECT_EQ(r.reply[0], 11);
            EXPECT_EQ(r.reply[1], 5);
            EXPECT_EQ(r.reply[2], 5);
            EXPECT_EQ(r.reply[3], 2);
            EXPECT_EQ(r.reply[6], 0);
            r.tsume_index = 1;  // index = the number of moves
            EXPECT_EQ(TsumeEngine(&r), -1);
            r.tsume_index = 5;
            EXPECT_EQ(TsumeEngine(&r), -1);
            r.tsume_index = TsumeIndexForget;
            EXPECT_EQ(TsumeEngine(&r), 0);
            r.tsume_index = 0;
            EXPECT_EQ(TsumeEngine(&r), -1);
        });
    }
}

TEST(EngineTsumeEntry, SolveResults) {
    const struct {
        const char* sfen;
        int short_solver, mochi, expected;
        const char* why;
    } cases[] = {
        {NoMate, 1, 1000, TsumeEngineNoMate, "short: no mate"},
        {NoMate, 0, 1000, 0, "long: disproved, no moves"},
        {AttackerChecks, 0, 1000, TsumeEngineIllegal, "long: the attacker gives check"},
        {MateInOne, 1, 0, TsumeEngineTimeOut, "short: no time"},
    };
    for (const auto& c : cases) {
        OnComputerStack([&c] {
            RequestGame g;
            BuildRequest(c.sfen, {}, &g);
            g.request.senkei = c.short_solver;
            g.request.mochi = c.mochi;
            g.request.tesuu = c.short_solver ? 29 : 16;
            g.request.tsume_index = TsumeIndexSolve;
            EXPECT_EQ(TsumeEngine(&g.request), c.expected) << c.why;
            g.request.tsume_index = 0;
            EXPECT_EQ(TsumeEngine(&g.request), -1) << c.why << ": an answer was kept";
        });
    }
    TTsumeResetAll();
    KTsumeResetAll();
}

// The memory setting in MB becomes the table's KB in 64 bits; a setting of
// 0 or less asks for the solver's least, never (by a negative product) for
// the most the machine allows.
TEST(EngineTsumeEntry, MemorySetting) {
    const struct {
        int mb;
        std::uint64_t kb;
    } cases[] = {{16, 16384},
                 {1, 1024},
                 {0, 0},
                 {-1, 0},
                 {-2147483647 - 1, 0},
                 {3000000, 3072000000ull},
                 {2147483647, 2147483647ull * 1024}};
    for (const auto& c : cases) {
        EXPECT_EQ(TsumeEngineTableKB(c.mb), c.kb) << c.mb;
        // What the solver takes of it on a machine of 8 GB.
        const std::uint64_t taken = KTsumeClampTableKB(TsumeEngineTableKB(c.mb), 8ull << 20);
        EXPECT_GE(taken, KTsumeTableMinKB);
        EXPECT_LE(taken, (8ull << 20) / 4);
        if (c.mb <= 0) EXPECT_EQ(taken, KTsumeTableMinKB) << c.mb;
    }
}

TEST(EngineTsumeEntry, BattleReply) {
    REQUIRE_ENGINE_TABLES();
    srtest::StartEngineGame();
    // The defender (gote) has one escape from the check.
    RequestGame g;
    BuildRequest("4k4/9/4P4/9/9/9/9/9/K8 b G 1", {"G*4b"}, &g);
    g.request.tesuu = 2;
    ASSERT_EQ(Taisen(&g.request), ChubanMove);
    EXPECT_NE(srtest::ReplyUsi(g), "");
    EngineGameExit();
    TTsumeResetAll();
}

// The benchmark frees the game's book and short-mate hash; on a clock that
// moves 10 ms at each read the searches end at once.
TEST(EngineTsumeEntry, MeasureMachineSpeedLeavesNoGameData) {
    REQUIRE_ENGINE_TABLES();
    srtest::StartEngineGame(srtest::SdbPath(), -1, srtest::BookPath(), 1);
    ASSERT_NE(JosekiBook, nullptr);
    ASSERT_NE(TTsumeData.pool, nullptr);
    int ms = 0;
    {
        srtest::SteppingClock clock(1000, 10);
        srtest::ClockInstalled use(&clock);
        ms = MeasureMachineSpeed();
    }
    EXPECT_GT(ms, 0);
    EXPECT_EQ(ms % 10, 0);
    EXPECT_GT(SearchNodeCount, 0);
    EXPECT_EQ(JosekiBook, nullptr);
    EXPECT_EQ(TTsumeData.pool, nullptr);
    SearchResetAll();
}

}  // namespace
