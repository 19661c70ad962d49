// Leaf evaluation and the silver tables.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "engine/search/search.h"
#include "engine/board/board.h"
#include "engine/search/evaluate.h"
#include "engine/search/joseki.h"
#include "engine/search/leaf_eval.h"
#include "engine/search/senkei.h"
#include "tests/common/engine_test_util.h"
#include "tests/search/search_groundwork_util.h"

namespace {

using srtest::FromSfen;
using srtest::Mirror;

class LeafTest : public testing::Test {
protected:
    void SetUp() override { SearchResetAll(); }
    void TearDown() override { SearchResetAll(); }
    int Leaf(const std::string& sfen, int stage) {
        const Kyokumen k = FromSfen(sfen);
        EvalStage = stage;
        const int strategy[2] = {Gsenkei[0], Gsenkei[1]};
        PrepareStageTables(k, stage, strategy);
        return EvaluateLeaf(k);
    }
};

TEST_F(LeafTest, OpenFileRookByStage) {
    // Rook on 5e: open to the far edge (index 0), 5 steps to the frame,
    // mobility 10 - 0 + 5 - 3 = 12.
    const char* rook = "8k/9/9/9/4R4/9/9/9/K8 b - 1";
    EXPECT_EQ(Leaf(rook, 0), 10 + 4 + 5);
    EXPECT_EQ(Leaf(rook, 1), 30 + 12 + 10);
    EXPECT_EQ(Leaf(rook, 2), 120 + 14 + 10);
    // Gote's rook on its 5e is the mirror image.
    EXPECT_EQ(Leaf("k8/9/9/9/4r4/9/9/9/8K b - 1", 0), -(10 + 4 + 5));
    EXPECT_EQ(Leaf("k8/9/9/9/4r4/9/9/9/8K b - 1", 2), -(120 + 14 + 10));
    // A gote gold three squares ahead: facing term 3, blocker distance 3,
    // open-file index of rank 2 is 2.
    EXPECT_EQ(Leaf("8k/4g4/9/9/4R4/9/9/9/K8 b - 1", 0), 6 + 2 + 3 + 5);
    // Rook in front of its own pawn: -115 in stage 0.
    EXPECT_EQ(Leaf("8k/9/9/9/4R4/4P4/9/9/K8 b - 1", 0) - Leaf("8k/9/9/9/4R4/3P5/9/9/K8 b - 1", 0), -115 + 0);
}

TEST_F(LeafTest, RookLineTerms) {
    // A dragon on 2b looks along rank b toward the king's file and finds the
    // gold on 4b, one square from gote's king on 5a: 95 x 1.0.
    EXPECT_EQ(Leaf("4k4/5g2+R/9/9/9/9/9/9/K8 b - 1", 0), 95);
    // On the enemy king's file: no line term.
    EXPECT_EQ(Leaf("4k4/5g3/4+R4/9/9/9/9/9/K8 b - 1", 0), 0);
    // Two squares from the king: 95 x 0.72 truncated.
    EXPECT_EQ(Leaf("4k4/9/6g+R1/9/9/9/9/9/K8 b - 1", 0), static_cast<int>(95 * 0.72));
    // A second dragon behind on the same rank faces the first: the term again.
    EXPECT_EQ(Leaf("4k4/5g1+R+R/9/9/9/9/9/9/K8 b - 1", 0), 2 * 95);
}

TEST_F(LeafTest, BishopDiagonals) {
    // Bishop on 5e: the diagonal to gote's king on 1a (index 0, 6) plus the
    // king as target (10); the other diagonal ends at the frame (index 0, 6).
    EXPECT_EQ(Leaf("8k/9/9/9/4B4/9/9/9/K8 b - 1", 0), 6 + 10);
    // Stage 1: 14 + 25, and gote's king zone: 2b, ahead of it, is attacked
    // by the bishop as often as gote defends it (case 2): 2 x 7.
    EXPECT_EQ(Leaf("8k/9/9/9/4B4/9/9/9/K8 b - 1", 1), 14 + 25 + 2 * 7);
    EXPECT_EQ(Leaf("4k4/9/9/9/4B4/9/9/9/K8 b - 1", 0), 6);
    // A gote pawn on 3c with a gote gold behind it on 2b: index 2 (4) and
    // the gold through the pawn, 6 x 0.9 + 4 truncated to 9.  Gote's pawn
    // itself, defended, scores -1 for gote.
    EXPECT_EQ(Leaf("4k4/7g1/6p2/9/4B4/9/9/9/K8 b - 1", 0), 9 + 1);
    // Behind its own pawn the bishop loses 8 in stages 0 and 1.
    EXPECT_EQ(Leaf("4k4/9/9/9/4B4/4P4/9/9/K8 b - 1", 0) - Leaf("4k4/9/9/9/4B4/3P5/9/9/K8 b - 1", 0), -8);
    EXPECT_EQ(Leaf("4k4/9/9/9/4B4/9/4P4/9/K8 b - 1", 0) - Leaf("4k4/9/9/9/4B4/9/3P5/9/K8 b - 1", 0), -8);
}

TEST_F(LeafTest, PawnsInHand) {
    struct {
        const char* hand;
        int bonus;
    } cases[] = {{"P", 0}, {"2P", 5}, {"3P", 29}, {"4P", 60}, {"5P", 90}, {"9P", 90}};
    for (const auto& c : cases) {
        EXPECT_EQ(Leaf(std::string("8k/9/9/9/9/9/9/9/K8 b ") + c.hand + " 1", 0), c.bonus) << c.hand;
        std::string lower = c.hand;
        for (char& ch : lower) ch = static_cast<char>(std::tolower(ch));
        EXPECT_EQ(Leaf(std::string("8k/9/9/9/9/9/9/9/K8 b ") + lower + " 1", 0), -c.bonus) << lower;
        // Not counted from stage 1 on.
        EXPECT_EQ(Leaf(std::string("8k/9/9/9/9/9/9/9/K8 b ") + c.hand + " 1", 1), 0) << c.hand;
    }
}

TEST_F(LeafTest, SilverPlacement) {
    // A single silver: no placement term.
    const int one = Leaf("8k/9/9/9/9/9/9/2S6/4K4 b - 1", 0);
    EXPECT_EQ(one, 0);
    // Two silvers: the one farther from the king (7h: distance 3) is scored,
    // from sente's table (rank 8 is rank index 1): stage 0 file 7 -> -44.
    EXPECT_EQ(Leaf("8k/9/9/9/9/9/9/2S1S4/4K4 b - 1", 0), -44);
    EXPECT_EQ(SilverPlacementTable[0][7][8], -44);
    EXPECT_EQ(SilverPlacementTable[1][7][8], -29);  // gote reads rank index rank - 1
    // With strategy 3 and sente's king on 5i, every sente entry is -30.
    Gsenkei[0] = SenkeiShikenMino;
    Leaf("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1", 0);
    for (int x = 1; x <= 9; ++x)
        for (int y = 1; y <= 9; ++y) ASSERT_EQ(SilverPlacementTable[0][x][y], -30);
    EXPECT_EQ(SilverPlacementTable[1][5][1], -50);
    Gsenkei[0] = SenkeiMikettei;
}

TEST_F(LeafTest, SilverTablesByStrategy) {
    const Kyokumen k = FromSfen("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1");
    int base[2][10][10];
    const int none[2] = {0, 0};
    PrepareStageTables(k, 1, none);
    std::memcpy(base, SilverPlacementTable, sizeof base);
    const int s1[2] = {SenkeiIyagura, SenkeiRikisenNakabisha};
    PrepareStageTables(k, 1, s1);
    for (int x = 1; x <= 9; ++x)
        for (int y = 1; y <= 9; ++y) {
            int d = 0;
            if (y >= 2 && x >= 6) d = -10;
            if (y >= 2 && x <= 4) d = 4;
            if (x == 3 && y == 7) d -= 4;
            EXPECT_EQ(SilverPlacementTable[0][x][y] - base[0][x][y], d) << x << y;
        }
    // Gote's strategy 17: (7, 5), (7, 6), (7, 7) -6 and (8, 7) -4, turned.
    EXPECT_EQ(SilverPlacementTable[1][3][5] - base[1][3][5], -6);
    EXPECT_EQ(SilverPlacementTable[1][3][3] - base[1][3][3], -6);
    EXPECT_EQ(SilverPlacementTable[1][2][3] - base[1][2][3], -4);
    // Strategy 12 with the king on 5i: every entry 0.
    const int s12[2] = {SenkeiNimaiochiUwate, SenkeiNimaiochiUwate};
    PrepareStageTables(k, 0, s12);
    EXPECT_EQ(SilverPlacementTable[0][1][1], 0);
    EXPECT_EQ(SilverPlacementTable[1][1][1], 0);  // gote's king on 5a is its 5i
    // The silver-ahead-of-pawn table: sente reads index 9 - rank.
    EXPECT_EQ(SilverAheadOfPawnTable[0][5], 40);
    EXPECT_EQ(SilverAheadOfPawnTable[1][5], 40);
    EXPECT_EQ(SilverAheadOfPawnTable[0][6], 6);
    EXPECT_EQ(SilverAheadOfPawnTable[1][6], 13);
}

TEST_F(LeafTest, CastleShapeOnlyInStageTwo) {
    // Sente's king on 8i with its silver on 9h: 160 in stage 2.
    const char* with = "4k4/9/9/9/9/9/9/S8/1K7 b - 1";
    const char* without = "4k4/9/9/9/9/9/9/9/1K5S1 b - 1";
    const int d2 = Leaf(with, 2) - Leaf(without, 2);
    const int d1 = Leaf(with, 1) - Leaf(without, 1);
    EXPECT_EQ(d2 - d1, -160);
    // Gote's king on its 8i (2a) with a silver on its 9h (1b): the same.
    const int g2 = Leaf("7k1/8s/9/9/9/9/9/9/4K4 b - 1", 2) - Leaf("7k1/1s7/9/9/9/9/9/9/4K4 b - 1", 2);
    const int g1 = Leaf("7k1/8s/9/9/9/9/9/9/4K4 b - 1", 1) - Leaf("7k1/1s7/9/9/9/9/9/9/4K4 b - 1", 1);
    EXPECT_EQ(g2 - g1, 160);
}

TEST_F(LeafTest, KingZoneFromStageOne) {
    // A gote gold next to sente's king, attacking it; the king and gote's
    // gold on 4g: king-zone terms appear in stages 1 and 2 only.
    const char* sfen = "8k/9/9/9/9/9/4g4/9/4K4 b - 1";
    const char* calm = "8k/9/9/9/9/g8/9/9/4K4 b - 1";
    EXPECT_EQ(Leaf(sfen, 0), Leaf(calm, 0));
    EXPECT_LT(Leaf(sfen, 1), Leaf(calm, 1));
    EXPECT_LT(Leaf(sfen, 2), Leaf(calm, 2));
}

// Stage 2 has no silver term, so the leaf value of a position and of its
// mirror image are exact opposites.
TEST_F(LeafTest, MirrorSymmetryInStageTwo) {
    SetRandomSeed(4242);
#ifdef SR_SANITIZED
    const int games = 2;
#else
    const int games = 8;
#endif
    int checked = 0;
    for (int g = 0; g < games; ++g) {
        Kyokumen k = FromSfen("startpos");
        for (int ply = 0; ply < 100; ++ply) {
            const std::vector<Sashite> legal = groundwork::BookLegalMoves(k);
            if (legal.empty()) break;
            DoSashite(&k, legal[NextRandom() % legal.size()], 0);
            const Kyokumen m = FromSfen(Mirror(k));
            for (int stage = 0; stage <= 2; ++stage) {
                EvalStage = stage;
                const int none[2] = {0, 0};
                PrepareStageTables(k, stage, none);
                const int a = EvaluateLeaf(k);
                PrepareStageTables(m, stage, none);
                const int b = EvaluateLeaf(m);
                if (stage == 2) {
                    ASSERT_EQ(a, -b) << KyokumenToSfen(k);
                    ++checked;
                }
            }
        }
    }
    EXPECT_GT(checked, 50);
}

}  // namespace
