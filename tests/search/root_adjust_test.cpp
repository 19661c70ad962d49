// Root adjustments of the piece-square tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/board/board.h"
#include "engine/search/evaluate.h"
#include "engine/search/root_adjust.h"
#include "engine/search/senkei.h"
#include "tests/common/engine_test_util.h"

namespace {

using srtest::FromSfen;

int Saved[2][SdbClassCount][10][10];

void FillAndSave(unsigned seed) {
    for (int s = 0; s < 2; ++s)
        for (int c = 0; c < SdbClassCount; ++c)
            for (int x = 0; x < 10; ++x)
                for (int y = 0; y < 10; ++y) {
                    seed = seed * 1664525u + 1013904223u;
                    SdbTable[s][c][x][y] = static_cast<int>((seed >> 20) % 401) - 200;
                }
    std::memcpy(Saved, SdbTable, sizeof Saved);
}

int Delta(int s, int c, int x, int y) { return SdbTable[s][c][x][y] - Saved[s][c][x][y]; }

int ChangedEntries(int side) {
    int n = 0;
    for (int c = 0; c < SdbClassCount; ++c)
        for (int x = 1; x <= 9; ++x)
            for (int y = 1; y <= 9; ++y) n += SdbTable[side][c][x][y] != Saved[side][c][x][y];
    return n;
}

TEST(PrepareKingTables, StrategyZeroSetsTheFarWing) {
    const Kyokumen k = FromSfen("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1BK4R1/LNSG1GSNL b - 1");  // king on 7h
    for (unsigned seed : {1u, 2u, 3u}) {
        FillAndSave(seed);
        const int strategy[2] = {SenkeiMikettei, SenkeiMikettei};
        PrepareKingTables(k, 0, strategy);
        EXPECT_EQ(SdbTable[0][5][1][5], -229);
        EXPECT_EQ(SdbTable[0][4][1][3], -279);
        EXPECT_EQ(SdbTable[0][5][1][2], -241);
        EXPECT_EQ(SdbTable[0][4][2][3], -159);
        EXPECT_EQ(SdbTable[0][4][5][9], -158);
        EXPECT_EQ(Delta(0, 4, 6, 5), 0);  // files past 5 keep their knight values
        // Pawns on the king's wing next to the centre.
        for (int f : {6, 7, 8}) {
            EXPECT_EQ(Delta(0, 6, f, 7), 10);
            EXPECT_EQ(Delta(0, 6, f, 6), 10);
            EXPECT_EQ(Delta(0, 6, f, 5), 1);
        }
        EXPECT_EQ(Delta(0, 6, 9, 7), 0);
        // Gote's king on 5a: gote's table is untouched.
        EXPECT_EQ(ChangedEntries(1), 0);
    }
    // In stage 1 strategy 0 changes nothing.
    FillAndSave(4);
    const int strategy[2] = {SenkeiMikettei, SenkeiMikettei};
    PrepareKingTables(k, 1, strategy);
    EXPECT_EQ(ChangedEntries(0), 0);
}

TEST(PrepareKingTables, StrategyZeroForGoteIsTurned) {
    // Gote's king on 3b is its (7, 8).
    const Kyokumen k = FromSfen("lnsg1gsnl/1b4kr1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1");
    FillAndSave(9);
    const int strategy[2] = {SenkeiMikettei, SenkeiMikettei};
    PrepareKingTables(k, 0, strategy);
    EXPECT_EQ(SdbTable[1][5][9][5], -229);
    EXPECT_EQ(SdbTable[1][4][9][7], -279);
    EXPECT_EQ(Delta(1, 6, 4, 3), 10);  // pawn class at its (6, 7)
    EXPECT_EQ(ChangedEntries(0), 0);   // sente's king on 5i: nothing
}

TEST(PrepareKingTables, StrategyZeroWithTheKingOnFileFive) {
    FillAndSave(5);
    const int strategy[2] = {SenkeiMikettei, SenkeiMikettei};
    PrepareKingTables(FromSfen("startpos"), 0, strategy);
    EXPECT_EQ(ChangedEntries(0), 0);
    EXPECT_EQ(ChangedEntries(1), 0);
}

TEST(PrepareKingTables, StrategiesWithoutRules) {
    for (int st : {SenkeiNimaiochiUwate, SenkeiHishaochiUwate, SenkeiKakuochiUwate, SenkeiMigigyoku}) {
        FillAndSave(st);
        const int strategy[2] = {st, st};
        PrepareKingTables(FromSfen("startpos"), 0, strategy);
        PrepareKingTables(FromSfen("startpos"), 1, strategy);
        EXPECT_EQ(ChangedEntries(0) + ChangedEntries(1), 0) << st;
    }
}

TEST(PrepareKingTables, OpponentTableRules) {
    const Kyokumen k = FromSfen("startpos");
    // Strategy 5 against an opponent still at 0: the opponent's silver on its
    // (3, 3) from sente's view loses 10 and another 15; knight 10.
    FillAndSave(11);
    int strategy[2] = {SenkeiFunagakoiKyusen, SenkeiMikettei};
    PrepareKingTables(k, 0, strategy);
    EXPECT_EQ(Delta(1, 3, 3, 3), -25);
    EXPECT_EQ(Delta(1, 4, 3, 3), -10);
    EXPECT_EQ(Delta(0, 3, 3, 3), 0);
    // Against strategy 1 (whose own rules run too) only -10.
    FillAndSave(11);
    strategy[1] = SenkeiNimaiochiUwate;
    PrepareKingTables(k, 0, strategy);
    EXPECT_EQ(Delta(1, 3, 3, 3), -10);
    // Strategy 1 always lowers the opponent's pawn class on (8, 3)..(8, 5);
    // for gote's rules the squares are turned.
    FillAndSave(12);
    const int s1[2] = {SenkeiNimaiochiUwate, SenkeiIyagura};
    PrepareKingTables(k, 1, s1);
    EXPECT_EQ(Delta(0, 6, 2, 7), -60);
    EXPECT_EQ(Delta(0, 6, 2, 6), -60);
    EXPECT_EQ(Delta(0, 6, 2, 5), -60);
    EXPECT_EQ(Delta(0, 6, 8, 3), 0);
    // Strategy 7 with the opponent at 0.
    FillAndSave(13);
    const int s7[2] = {SenkeiHidariMino, SenkeiMikettei};
    PrepareKingTables(k, 0, s7);
    EXPECT_EQ(Delta(1, 3, 3, 3), -15);
}

TEST(PrepareKingTables, StrategyRuleSamples) {
    const Kyokumen start = FromSfen("startpos");
    // Strategy 4 with the rook still on 2h: home(-10, -10, -10).
    FillAndSave(21);
    const int s4[2] = {SenkeiSemeMukaibisha, SenkeiNimaiochiUwate};
    PrepareKingTables(start, 0, s4);
    for (int f = 4; f <= 7; ++f) EXPECT_EQ(SdbTable[0][2][f][8], -10) << f;
    // Gold (3, 8) also loses 15 for the king on 5i and 8 for the silver on 3i.
    EXPECT_EQ(SdbTable[0][2][3][8], -10 - 15 - 8);
    for (int f = 3; f <= 6; ++f) EXPECT_EQ(SdbTable[0][7][f][8], -10) << f;
    EXPECT_EQ(SdbTable[0][3][4][8], -10);
    // Rule 5: no own silver on 3h, so gold class (4, 9) is 0; rule 7: the
    // opponent's knight class (9, 3) +15.
    EXPECT_EQ(SdbTable[0][2][4][9], 0);
    EXPECT_EQ(Delta(1, 4, 9, 3), 15);
    // Strategy 2: the edge pawns get +15 when the opponent's edge pawns advanced.
    FillAndSave(22);
    const Kyokumen edges = FromSfen("lnsgkgsnl/1r5b1/1ppppppp1/p7p/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1");
    const int s2[2] = {SenkeiKakugawari, SenkeiNimaiochiUwate};
    PrepareKingTables(edges, 0, s2);
    EXPECT_EQ(Delta(0, 6, 1, 6), 15);
    EXPECT_EQ(Delta(0, 6, 9, 6), 15);
    // edge() of strategy 10 needs the own pawn still on rank 7 too.
    FillAndSave(23);
    const int s10[2] = {SenkeiNakazumai, SenkeiNimaiochiUwate};
    PrepareKingTables(edges, 0, s10);
    EXPECT_EQ(Delta(0, 6, 1, 6), 10);
    EXPECT_EQ(Delta(0, 6, 9, 6), 10);
    // Strategy 6 with a swung rook on 7f: swing(7) and rule 7.
    FillAndSave(24);
    const Kyokumen swung = FromSfen("lnsgkgsnl/1r5b1/ppppppppp/9/9/2R6/PP1PPPPPP/1B7/LNSGKGSNL b P 1");
    const int s6[2] = {SenkeiAifuriKinmusou, SenkeiNimaiochiUwate};
    PrepareKingTables(swung, 1, s6);
    EXPECT_EQ(Delta(0, 1, 9, 7), 9 + 5);
    EXPECT_EQ(Delta(0, 4, 7, 7), 7);
    EXPECT_EQ(Delta(0, 6, 9, 7), -4 - 3);
    EXPECT_EQ(Delta(0, 6, 9, 5), 4);
}

TEST(PrepareKingTables, EndStageOnlyForTheSideToMove) {
    // Gote's golds in front of sente's king: V < 0, the king's ranks 7..5
    // are capped below the castle square's value.
    const Kyokumen k = FromSfen("4k4/9/9/9/9/3gg4/9/9/4K4 b - 1");
    FillAndSave(31);
    SdbTable[0][7][8][8] = 50;
    std::memcpy(Saved, SdbTable, sizeof Saved);
    const int strategy[2] = {SenkeiShikenMino, SenkeiFunagakoiKyusen};
    PrepareKingTables(k, 2, strategy);
    for (int f = 1; f <= 9; ++f) {
        EXPECT_EQ(SdbTable[0][7][f][7], std::min(Saved[0][7][f][7], 50 - 150));
        EXPECT_EQ(SdbTable[0][7][f][6], std::min(Saved[0][7][f][6], 50 - 300));
        EXPECT_EQ(SdbTable[0][7][f][5], std::min(Saved[0][7][f][5], 50 - 450));
        EXPECT_EQ(Delta(0, 7, f, 4), 0);
    }
    EXPECT_EQ(ChangedEntries(1), 0);
    int other_classes = 0;
    for (int c = 0; c < 7; ++c)
        for (int x = 1; x <= 9; ++x)
            for (int y = 1; y <= 9; ++y) other_classes += Delta(0, c, x, y) != 0;
    EXPECT_EQ(other_classes, 0);
    // Own pieces in front: V >= 0, nothing changes.
    FillAndSave(32);
    PrepareKingTables(FromSfen("4k4/9/9/9/9/3GG4/9/9/4K4 b - 1"), 2, strategy);
    EXPECT_EQ(ChangedEntries(0), 0);
    // A sente king on rank 5 is left alone.
    FillAndSave(33);
    PrepareKingTables(FromSfen("4k4/9/3gg4/9/4K4/9/9/9/9 b - 1"), 2, strategy);
    EXPECT_EQ(ChangedEntries(0), 0);
    // Gote to move with its king on 4b (file 6 from its side) and sente's
    // golds in front: gote's table changes, referenced at its (8, 8) = 2h.
    FillAndSave(34);
    SdbTable[1][7][2][2] = 40;
    std::memcpy(Saved, SdbTable, sizeof Saved);
    PrepareKingTables(FromSfen("9/5k3/9/5GG2/9/9/9/9/4K4 w - 1"), 2, strategy);
    EXPECT_EQ(ChangedEntries(0), 0);
    for (int f = 1; f <= 9; ++f) EXPECT_EQ(SdbTable[1][7][f][3], std::min(Saved[1][7][f][3], 40 - 150));
}

}  // namespace
