// What a new game and a think give the root search: depths and draw values
// by level (levels outside 0..6 included), the handicap depth, the budget
// and the limits it sets.
#include <gtest/gtest.h>

#include "engine/board/board.h"
#include "engine/search/search_key.h"
#include "engine/search/search_shared.h"
#include "engine/search/think_setup.h"
#include "engine/tsume/ntsume.h"
#include "tests/common/engine_test_util.h"

namespace {

using srtest::FromSfen;

TEST(ThinkSetup, DepthAndDrawValueByLevel) {
    struct Case {
        int level, depth, draw;
    } cases[] = {
        {0, 6, -70},
        {1, 6, -70},
        {2, 7, -70},
        {3, 7, -70},
        {4, 8, 0},
        {5, 8, 0},
        {6, 8, 0},
        // The computer thread passes -1: the depth of an unsigned reading
        // (8) and level 6's draw value.
        {-1, 8, 0},
        {7, 8, 0},
        {-100, 8, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MaxSearchDepthForLevel(c.level), c.depth) << c.level;
        EXPECT_EQ(DrawValueForLevel(c.level), c.draw) << c.level;
        StartSearchGame(c.level, 1);
        EXPECT_EQ(DrawValue, c.draw) << c.level;
    }
    SearchResetAll();
}

TEST(ThinkSetup, HandicapGamesAtTheirStartSearchOnePlyLess) {
    struct Case {
        const char* sfen;
        int level, depth;
    } cases[] = {
        {"startpos", 6, 8},
        // Rook handicap: a rook slot is out of play.
        {"lnsgkgsnl/7b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1", 6, 7},
        {"lnsgkgsnl/7b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1", 4, 7},
        // Lower levels keep their depth.
        {"lnsgkgsnl/7b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1", 2, 7},
        {"lnsgkgsnl/7b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1", 0, 6},
        // Only pawns missing: no handicap of those slots.
        {"lnsgkgsnl/1r5b1/9/9/9/9/9/1B5R1/LNSGKGSNL b - 1", 6, 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ThinkMaxSearchDepth(FromSfen(c.sfen), c.level), c.depth) << c.sfen << " " << c.level;
}

TEST(ThinkSetup, TheBudgetOfAThink) {
    struct Case {
        int limit, tsume;
    } cases[] = {{300, 30}, {1200, 120}, {9000, 500}, {5009, 500}, {4999, 499}, {0, 0}};
    for (const Case& c : cases) {
        nMAX_TIME_PLY_TSUME = 7;
        nMAX_NODE_PLY_TSUME = 7;
        const TimeBudget b = PrepareThinkBudget(c.limit);
        EXPECT_EQ(b.limit, c.limit);
        EXPECT_EQ(b.extend_count, 0);
        EXPECT_EQ(b.extend_time, 60);
        EXPECT_EQ(b.narrow_only, 1);
        EXPECT_EQ(SearchTimeLimit.load(), c.limit);
        EXPECT_EQ(nMAX_TIME_PLY_TSUME.load(), c.tsume) << c.limit;
        EXPECT_EQ(nMAX_NODE_PLY_TSUME, 50000);
    }
    SearchResetAll();
}

TEST(ThinkSetup, ANewGameForgetsTheLastGame) {
    StartSearchGame(6, 1);
    const Kyokumen k = FromSfen("startpos");
    AddHistoryKey(k);
    SearchKey key;
    MakeSearchKey(k, &key);
    ASSERT_NE(FindHistoryKey(key, 0), nullptr);
    Gsenkei[0] = 5;
    JosekiSenkeiBits[0] = 3;
    StartSearchGame(2, 1);
    MakeSearchKey(k, &key);
    EXPECT_EQ(FindHistoryKey(key, 0), nullptr);
    EXPECT_EQ(Gsenkei[0], 0);
    EXPECT_EQ(JosekiSenkeiBits[0], SenkeiAllBits);
    EXPECT_EQ(DrawValue, -70);
    // The same seed gives the same keys.
    SearchKey again;
    StartSearchGame(2, 1);
    MakeSearchKey(k, &again);
    EXPECT_TRUE(again == key);
    StartSearchGame(2, 2);
    MakeSearchKey(k, &again);
    EXPECT_FALSE(again == key);
    SearchResetAll();
}

}  // namespace
