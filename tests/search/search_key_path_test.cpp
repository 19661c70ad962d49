// The rook shuffles that FillPathTablePly pushes, for both sides, for a
// dragon, for promotion by origin, and for a backward walk that ends on a
// capture: each pushed key is the key of the position really reached by that
// rook move, and nothing else is pushed.
#include <gtest/gtest.h>

#include "engine/search/search_key.h"
#include "tests/search/search_groundwork_util.h"

using groundwork::FromSfen;
using groundwork::KeyOf;
using groundwork::Usi;

TEST(SearchKeyPath, RookShufflesOfEitherSideAreTheKeysOfTheReachedPositions) {
    SetRandomSeed(4242);
    InitHashKeyTables();
    struct Case {
        const char* name;
        const char* sfen;
        std::vector<std::string> moves;  // exactly the shuffles pushed
    };
    const std::vector<Case> cases = {
        // Sente's rook on 2c (in the zone): forward to 2b and onto gote's pawn
        // on 2a, backward down to 2h (2i holds sente's lance); every move
        // promotes because the origin lies in the zone.
        {"sente rook in the zone",
         "4k2p1/9/7R1/9/9/9/9/9/4K2L1 b - 1",
         {"2c2b+", "2c2a+", "2c2d+", "2c2e+", "2c2f+", "2c2g+", "2c2h+"}},
        // Gote's rook on 8g with sente's pawn on 8i: forward 8h and 8i
        // (capturing), promoting; backward 8f..8c, the last taking sente's
        // silver, all promoting by origin.
        {"gote rook in its zone",
         "4k4/9/1S7/9/9/9/1r7/9/1P2K4 w - 1",
         {"8g8h+", "8g8i+", "8g8f+", "8g8e+", "8g8d+", "8g8c+"}},
        // Gote's rook on 8d outside its zone: only the moves into the zone promote.
        {"gote rook outside its zone",
         "1g2k4/9/9/1r7/9/9/9/9/1P2K4 w - 1",
         {"8d8e", "8d8f", "8d8g+", "8d8h+", "8d8i+", "8d8c", "8d8b"}},
        // Sente's dragon: never promotes; backward it stops before its own king.
        {"sente dragon", "4k4/4p4/9/9/4+R4/9/9/9/4K4 b - 1", {"5e5d", "5e5c", "5e5b", "5e5f", "5e5g", "5e5h"}},
        // Both of gote's rooks qualify.
        {"two gote rooks",
         "4k4/9/9/1r5r1/9/9/9/9/1P2K2P1 w - 1",
         {"8d8e", "8d8f", "8d8g+", "8d8h+", "8d8i+", "8d8c", "8d8b", "8d8a", "2d2e", "2d2f", "2d2g+", "2d2h+", "2d2i+",
          "2d2c", "2d2b", "2d2a"}},
    };
    for (const Case& c : cases) {
        const Kyokumen k = FromSfen(c.sfen);
        const SearchKey key = KeyOf(k);
        ClearPathTable();
        InitPathTable(k, key);
        const int level = SearchPathTable.count;
        FillPathTablePly(k, key, 3);
        EXPECT_EQ(SearchPathTable.count, level + 1 + int(c.moves.size())) << c.name;
        EXPECT_EQ(SearchPathTable.entries[level].ply, 3) << c.name;
        EXPECT_EQ(SearchPathTable.entries[level].flag, 1) << c.name;
        for (const std::string& u : c.moves) {
            Kyokumen m = k;
            DoSashite(&m, Usi(k, u.c_str()), 0);
            const PathEntry* e = FindPathKey(KeyOf(m));
            ASSERT_NE(e, nullptr) << c.name << ": " << u;
            EXPECT_EQ(e->ply, 3) << c.name << ": " << u;
            EXPECT_EQ(e->flag, 0) << c.name << ": " << u;
        }
        // Going back to the ply's level leaves only the root's keys.
        PopPathKeys(PathLevel[3]);
        EXPECT_EQ(SearchPathTable.count, level) << c.name;
        EXPECT_EQ(FindPathKey(key)->ply, 0) << c.name;
    }
}
