// The think's own decisions before the search: the entering-king
// declaration, the quick mate search's budget (a spent budget included), the
// game's set-up with its draw value, and the handicap depth.
#include <gtest/gtest.h>

#include "engine/board/board.h"
#include "engine/search/search.h"
#include "engine/search/search_key.h"
#include "engine/search/senkei.h"
#include "engine/search/think.h"
#include "engine/search/think_setup.h"
#include "engine/tsume/ntsume.h"
#include "tests/common/engine_test_util.h"

namespace {

using srtest::FromSfen;
using srtest::Mirror;

TEST(ThinkDeclare, EnteringKingCases) {
    const struct {
        const char* sfen;
        int expected;
        const char* why;
    } cases[] = {
        {"R7B/4K4/PPPP1PPPP/9/9/9/9/9/4k4 b RB3P 1", DeclareWin, "10 pieces, 18 on the board + 13 in hand = 31"},
        {"R7B/4K4/PPPP1PPPP/9/9/9/9/9/4k4 b RB2P 1", 0, "30 points"},
        {"R7B/4K4/PPPP1PPP1/8P/9/9/9/9/4k4 b RB3P 1", DeclareWin, "a pawn on rank 4 counts (four ranks)"},
        {"R7B/4K4/PPPP1PPP1/9/8P/9/9/9/4k4 b RB3P 1", 0, "a pawn on rank 5 does not: 9 pieces"},
        {"+R7+B/4K4/PPPP1PPPP/9/9/9/9/9/4k4 b RB3P 1", DeclareWin, "dragon and horse count 5"},
        {"R7B/9/PPPPKPPPP/9/9/9/9/9/4k4 b RB4P 1", 0, "king on rank 3"},
        {"R7B/4K4/PPP2PPPP/9/9/9/9/9/4k4 b RB4P 1", 0, "9 pieces, 31 points"},
        {"R2g4B/4K4/PPPP1PPPP/9/9/9/9/9/4k4 b RB3P 1", 0, "king attacked by the gold on 6a"},
        {"R7B/4K4/PPPP1PPPP/9/9/9/9/9/4k4 w RB3P 1", 0, "gote to move: no pieces beside its king in its enemy camp"},
    };
    for (const auto& c : cases) {
        const Kyokumen k = FromSfen(c.sfen);
        EXPECT_EQ(CanDeclareWin(k), c.expected) << c.sfen << ": " << c.why;
        // Gote's declaration is sente's turned around.
        if (k.teban == 0) EXPECT_EQ(CanDeclareWin(FromSfen(Mirror(k))), c.expected) << "mirrored " << c.sfen;
    }
}

// A tenth of the budget, at most 5 s, and 50,000 moves; a spent budget gives
// the solve no time (it compares its budget unsigned: a negative one would
// be unlimited).
TEST(ThinkDeclare, QuickMateSearchBudget) {
    const struct {
        int limit, time;
    } cases[] = {{9000, 500}, {1200, 120}, {5009, 500}, {4999, 499}, {9, 0}, {0, 0}, {-30, 0}, {-5000, 0}};
    const Kyokumen k = FromSfen("4k4/9/4P4/9/9/9/9/9/K8 b - 1");  // no mate
    for (const auto& c : cases) {
        nMAX_TIME_PLY_TSUME = 7;
        nMAX_NODE_PLY_TSUME = 7;
        Sashite m{};
        EXPECT_EQ(TsumeBeforeThink(k, &m, TimeBudget{c.limit, 0, 60, 1}), 0);
        EXPECT_EQ(nMAX_TIME_PLY_TSUME.load(), c.time) << c.limit;
        EXPECT_EQ(nMAX_NODE_PLY_TSUME, 50000) << c.limit;
    }
    SearchResetAll();
}

TEST(ThinkDeclare, QuickMateSearchFindsTheMate) {
    const Kyokumen k = FromSfen("4k4/9/4P4/9/9/9/9/9/K8 b G 1");
    Sashite m{};
    ASSERT_EQ(TsumeBeforeThink(k, &m, TimeBudget{1200, 0, 60, 1}), 1);
    EXPECT_EQ(SashiteToUsi(m), "G*5b");
    SearchResetAll();
}

// The computer thread starts its games at level -1: the draw value of the
// strongest levels, not a read outside the table.
TEST(ThinkDeclare, NewGameStateAndDrawValue) {
    const struct { int level, draw; } cases[] = {{-1, 0}, {0, -70}, {3, -70}, {4, 0}, {6, 0}, {7, 0}, {-1000, 0}};
    for (const auto& c : cases) {
        senkei_sofar = 5;
        ChosenSenkei = 5;
        JosekiSenkeiBits[0] = JosekiSenkeiBits[1] = 0x40;
        DrawValue = 12345;
        AddHistoryKey(FromSfen("startpos"));
        InitComputerGame(c.level);
        EXPECT_EQ(DrawValue, c.draw) << c.level;
        EXPECT_EQ(ThinkLevel, c.level);
        EXPECT_EQ(senkei_sofar, 0);
        EXPECT_EQ(ChosenSenkei, 0);
        EXPECT_EQ(JosekiSenkeiBits[0], SenkeiAllBits);
        EXPECT_EQ(JosekiSenkeiBits[1], SenkeiAllBits);
        EXPECT_EQ(GameHistoryTable.count, 0);
    }
    SearchResetAll();
}

TEST(ThinkDeclare, HandicapDepthNeedsTheGameStart) {
    const Kyokumen rook_handicap = FromSfen("lnsgkgsnl/7b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1");
    const Kyokumen even = FromSfen("startpos");
    EXPECT_EQ(HandicapSearchDepth(rook_handicap, 8, 0), 7);
    EXPECT_EQ(HandicapSearchDepth(rook_handicap, 8, 1), 8);
    EXPECT_EQ(HandicapSearchDepth(rook_handicap, 7, 0), 7);
    EXPECT_EQ(HandicapSearchDepth(rook_handicap, 6, 0), 6);
    EXPECT_EQ(HandicapSearchDepth(even, 8, 0), 8);
}

}  // namespace
