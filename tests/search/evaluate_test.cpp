// Game stage (srate) and the full evaluation.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/board/board.h"
#include "engine/search/search.h"
#include "engine/search/evaluate.h"
#include "tests/common/engine_test_util.h"

namespace {

using srtest::FromSfen;

struct SrateCase {
    const char* sfen;
    int strategy_to_move;
    int expected;
};

TEST(Shinkoudo, TableOfPositions) {
    const SrateCase cases[] = {
        {"startpos", 0, 0},
        {"4k4/9/9/9/9/9/9/9/4K4 b - 1", 0, 0},
        // Two bishops in hand add 2, unless the side to move plays 2 or 10.
        {"4k4/9/9/9/9/9/9/9/4K4 b 2B 1", 0, 2},
        {"4k4/9/9/9/9/9/9/9/4K4 b 2B 1", 2, 0},
        {"4k4/9/9/9/9/9/9/9/4K4 b 2B 1", 10, 0},
        {"4k4/9/9/9/9/9/9/9/4K4 w 2B 1", 1, 2},
        // Rook, gold, silver, knight, lance in hand: 3 each.
        {"4k4/9/9/9/9/9/9/9/4K4 b Rg 1", 0, 6},
        {"4k4/9/9/9/9/9/9/9/4K4 b SNL 1", 0, 9},
        // Pawns in hand count a half each.
        {"4k4/9/9/9/9/9/9/9/4K4 b 3P 1", 0, 1},
        {"4k4/9/9/9/9/9/9/9/4K4 b 2Pp 1", 0, 1},
        // Facing pawns: each has the other directly ahead, one half each.
        {"4k4/9/4p4/4P4/9/9/9/9/4K4 b - 1", 0, 1},
        // A sente pawn in the enemy camp counts a half and one.
        {"4k4/9/4P4/9/9/9/9/9/4K4 b - 1", 0, 1},
        {"4k4/9/3PP4/9/9/9/9/9/4K4 b - 1", 0, 3},
        // Promoted pieces anywhere: 3; other pieces in the enemy camp: 3.
        {"4k4/9/9/9/4+P4/9/9/9/4K4 b - 1", 0, 3},
        {"4k4/9/9/9/9/9/9/9/4+BK3 b - 1", 0, 3},
        {"4k4/9/4S4/9/9/9/9/9/4K4 b - 1", 0, 3},
        {"4k4/9/9/9/9/9/4s4/9/4K4 b - 1", 0, 3},
        // A king in its enemy camp counts too.
        {"9/9/4K4/9/9/9/9/9/4k4 b - 1", 0, 6},
        // Everything in hand reaches the cap.
        {"4k4/9/9/9/9/9/9/9/4K4 b 2R2B4G4S4N4L18P 1", 0, 45},
        {"+R+R+B+Bk4/9/9/9/9/9/9/9/4K4 b 4G4S4N4L18P 1", 0, 45},
    };
    for (const SrateCase& c : cases) {
        Kyokumen k = FromSfen(c.sfen);
        int strategy[2] = {0, 0};
        strategy[k.teban] = c.strategy_to_move;
        strategy[k.teban ^ 1] = 10 - c.strategy_to_move % 10;  // never read
        EXPECT_EQ(GetShinkoudo(k, strategy), c.expected) << c.sfen << " strategy " << c.strategy_to_move;
    }
}

TEST(Shinkoudo, StageThresholds) {
    const int expected[46] = {0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
                              2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
    for (int s = 0; s <= 45; ++s) {
        EXPECT_EQ(StageBySrateTable[s / 3], expected[s]) << s;
        EXPECT_EQ(StageOfSrate(s), expected[s]) << s;
    }
    EXPECT_EQ(StageOfSrate(-3), 0);
    EXPECT_EQ(StageOfSrate(99), 2);
    EXPECT_STREQ(StageNameTable[0], "序盤");
    EXPECT_STREQ(StageNameTable[2], "終盤");
}

TEST(EvaluateFull, StartPositionIsZeroAndKingsCancel) {
    SearchResetAll();
    EXPECT_EQ(EvaluateFull(FromSfen("startpos")), 0);
    EXPECT_EQ(EvaluateFull(FromSfen("4k4/9/9/9/9/9/9/9/4K4 b - 1")), 0);
    // A lone sente king is worth the king's value.
    EXPECT_EQ(EvaluateFull(FromSfen("9/9/9/9/9/9/9/9/4K4 b - 1")), 1000000);
}

struct HandCase {
    const char* hand;
    int expected;  // sente's total minus the kings
};

TEST(EvaluateFull, HandValuesAndCountPenalty) {
    SearchResetAll();
    const HandCase cases[] = {
        {"R", 1270},
        {"2R", 1270 + 1140 - 5},
        {"RG", 1270 + 765 - 5},
        {"RGS", 1270 + 765 + 680 - 135},  // third non-pawn costs 130
        {"RGSN", 1270 + 765 + 680 + 440 - 295},
        {"RGSNL", 1270 + 765 + 680 + 440 + 400 - 475},  // fifth costs 180
        {"P", 91},
        {"5P", 91 + 81 + 58 + 20 + 3},
        {"18P", 91 + 81 + 58 + 20 + 3 + 13},
        {"4G", 765 + 750 + 740 + 730 - 295},
        {"2B", 1090 + 890 - 5},
        {"4L", 400 + 300 + 290 + 285 - 295},
    };
    for (const HandCase& c : cases) {
        const std::string sfen = std::string("4k4/9/9/9/9/9/9/9/4K4 b ") + c.hand + " 1";
        EXPECT_EQ(EvaluateFull(FromSfen(sfen.c_str())), c.expected) << c.hand;
        // The same hand with gote gives the negated value.
        std::string lower = c.hand;
        for (char& ch : lower) ch = static_cast<char>(std::tolower(ch));
        const std::string sfen2 = std::string("4k4/9/9/9/9/9/9/9/4K4 b ") + lower + " 1";
        EXPECT_EQ(EvaluateFull(FromSfen(sfen2.c_str())), -c.expected) << lower;
    }
}

TEST(EvaluateFull, MaterialAndSquareValues) {
    SearchResetAll();
    // One piece of each kind for sente.
    struct {
        const char* sfen;
        int expected;
    } cases[] = {
        {"4k4/9/9/9/4R4/9/9/9/4K4 b - 1", 830},   {"4k4/9/9/9/4B4/9/9/9/4K4 b - 1", 825},
        {"4k4/9/9/9/4G4/9/9/9/4K4 b - 1", 690},   {"4k4/9/9/9/4S4/9/9/9/4K4 b - 1", 620},
        {"4k4/9/9/9/4N4/9/9/9/4K4 b - 1", 470},   {"4k4/9/9/9/4L4/9/9/9/4K4 b - 1", 420},
        {"4k4/9/9/9/4P4/9/9/9/4K4 b - 1", 78},    {"4k4/9/9/9/4+R4/9/9/9/4K4 b - 1", 1280},
        {"4k4/9/9/9/4+B4/9/9/9/4K4 b - 1", 1130}, {"4k4/9/9/9/4+S4/9/9/9/4K4 b - 1", 690},
        {"4k4/9/9/9/4+P4/9/9/9/4K4 b - 1", 690},  {"4k4/9/9/9/4p4/9/9/9/4K4 b - 1", -78},
    };
    for (const auto& c : cases) EXPECT_EQ(EvaluateFull(FromSfen(c.sfen)), c.expected) << c.sfen;

    // Square values come from each side's own table at the piece's square.
    SdbTable[0][6][5][7] = 11;   // sente pawn on 5g
    SdbTable[1][6][5][3] = 4;    // gote pawn on 5c
    SdbTable[0][7][5][9] = 100;  // sente king on 5i
    SdbTable[1][8][2][2] = 7;    // gote horse on 2b
    EXPECT_EQ(EvaluateFull(FromSfen("4k4/7+b1/4p4/9/9/9/4P4/9/4K4 b - 1")), 11 - 4 + 100 - 7 - 1130);
    SearchResetAll();
}

TEST(EvaluateFull, KingRelativeValuesFromStageOne) {
    SearchResetAll();
    // Gold class 0: own-king entry by (piece rank - king rank, |dx|), enemy
    // entry by (enemy king rank - piece rank, |dx|).
    OwnKingTable[0][0][(7 - 9) + 8][1] = 700;
    EnemyKingTable[0][0][(1 - 7) + 8][1] = 650;
    const Kyokumen k = FromSfen("3k5/9/9/9/9/9/3G5/9/4K4 b - 1");  // gold 6g, kings 5i and 6a
    EvalStage = 0;
    EXPECT_EQ(EvaluateFull(k), 690);
    EvalStage = 1;
    // Own king (5, 9): dy = 7 - 9, |dx| 1 -> 700; enemy king (6, 1): dy = 1 - 7, dx 0 -> 0.
    EXPECT_EQ(EvaluateFull(k), 700);
    EnemyKingTable[0][0][(1 - 7) + 8][0] = 720;
    EXPECT_EQ(EvaluateFull(k), 720);
    // A rook keeps its material value in every stage.
    EXPECT_EQ(EvaluateFull(FromSfen("3k5/9/9/9/9/9/3R5/9/4K4 b - 1")), 830);
    // Gote's gold reads gote's tables with the same formulas.
    OwnKingTable[1][0][(3 - 1) + 8][2] = 333;
    EXPECT_EQ(EvaluateFull(FromSfen("3k5/9/5g3/9/9/9/9/9/4K4 b - 1")), -333);
    // Without a king the lookups stay inside the tables.
    EXPECT_EQ(EvaluateFull(FromSfen("9/9/9/9/9/9/9/9/G8 b - 1")), 0);
    SearchResetAll();
}

}  // namespace
