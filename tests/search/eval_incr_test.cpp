// Incremental evaluation against the full evaluation, and the king-relative
// stage tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/board/board.h"
#include "engine/search/search.h"
#include "engine/search/eval_incr.h"
#include "engine/search/evaluate.h"
#include "engine/search/joseki.h"
#include "tests/common/engine_test_util.h"

namespace {

using srtest::FromSfen;

struct Extreme {
    int half, stage, cls;
    int max_value, max_dy, max_dx;
    int min_value, min_dy, min_dx;
};

const Extreme Extremes[] = {
    {0, 1, 0, 775, 0, 0, 392, -8, 8}, {0, 1, 1, 680, -1, 0, 510, 8, 8}, {0, 1, 2, 350, 0, 0, 112, -8, 8},
    {0, 1, 3, 380, 8, 0, 100, -8, 0}, {0, 1, 4, 98, -1, 0, 3, -8, 0},   {0, 1, 5, 1230, -2, 2, 1130, -8, 0},
    {0, 2, 0, 770, -1, 1, 55, -8, 8}, {0, 2, 1, 683, -1, 0, 74, 8, 8},  {0, 2, 2, 420, 1, 0, 10, -8, 8},
    {0, 2, 3, 270, 0, 0, 20, -8, 0},  {0, 2, 4, 128, -1, 0, 2, -8, 0},  {0, 2, 5, 1230, -2, 2, 1070, -8, 7},
    {1, 1, 0, 770, -2, 0, 430, 6, 1}, {1, 1, 1, 680, -1, 0, 508, 8, 8}, {1, 1, 2, 380, -3, 0, 108, 8, 8},
    {1, 1, 3, 20, 0, 0, 20, 0, 0},    {1, 1, 4, 152, -1, 0, 1, -8, 8},  {1, 1, 5, 1230, -2, 2, 1130, -8, 0},
    {1, 2, 0, 1100, -2, 0, 89, 8, 8}, {1, 2, 1, 960, -2, 0, 167, 8, 8}, {1, 2, 2, 550, -3, 0, 6, 8, 8},
    {1, 2, 3, 27, -8, 0, 0, -8, 3},   {1, 2, 4, 182, -1, 0, 2, -8, 0},  {1, 2, 5, 1290, -1, 0, 1070, -8, 0},
};

TEST(KingDistanceTables, ExtremesOfEveryBlock) {
    for (const Extreme& e : Extremes) {
        const auto& block = KingDistanceTables[e.half][e.stage - 1][e.cls];
        int lo = 1 << 30, hi = -(1 << 30);
        for (const auto& row : block)
            for (int v : row) {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        EXPECT_EQ(hi, e.max_value) << e.half << e.stage << e.cls;
        EXPECT_EQ(lo, e.min_value) << e.half << e.stage << e.cls;
        EXPECT_EQ(block[e.max_dy + 8][e.max_dx], e.max_value) << e.half << e.stage << e.cls;
        EXPECT_EQ(block[e.min_dy + 8][e.min_dx], e.min_value) << e.half << e.stage << e.cls;
    }
}

TEST(KingDistanceTables, TellingRows) {
    struct Row {
        int half, stage, cls, dy;
        std::vector<int> values;
    } rows[] = {
        {0, 1, 0, 0, {775, 775, 772, 770, 750, 690, 640, 580, 562}},
        {0, 1, 0, -8, {400, 399, 398, 397, 396, 395, 394, 393, 392}},
        {0, 1, 4, -2, {96, 96, 88, 68, 37, 14, 3, 3, 3}},
        {0, 1, 4, -8, {3, 3, 3, 3, 3, 3, 3, 3, 3}},
        {0, 1, 4, 8, {3, 3, 3, 3, 3, 3, 3, 3, 3}},
        {0, 2, 3, 0, {270, 260, 200, 100, 20, 20, 20, 20, 20}},
        {0, 2, 3, 8, {20, 20, 20, 20, 20, 20, 20, 20, 20}},
        {0, 2, 3, -8, {20, 20, 20, 20, 20, 20, 20, 20, 20}},
        {1, 2, 0, -2, {1100, 1030, 880, 670, 377, 140, 100, 99, 98}},
        {1, 2, 0, 8, {97, 96, 95, 94, 93, 92, 91, 90, 89}},
    };
    for (const Row& r : rows)
        for (int d = 0; d < 9; ++d)
            EXPECT_EQ(KingDistanceTables[r.half][r.stage - 1][r.cls][r.dy + 8][d], r.values[d])
                << r.half << r.stage << r.cls << " dy " << r.dy << " dx " << d;
    // Own king, stage 1, horse: 1130 far from the king.
    EXPECT_EQ(KingDistanceTables[0][0][5][0][8], 1130);
    // Enemy king, stage 1, lance: 20 everywhere.
    for (const auto& row : KingDistanceTables[1][0][3])
        for (int v : row) EXPECT_EQ(v, 20);
    // A pawn far from both kings is worth 2 or 3 in stages 1 and 2.
    for (int stage = 0; stage < 2; ++stage) {
        const int own = KingDistanceTables[0][stage][4][0][8];
        const int enemy = KingDistanceTables[1][stage][4][16][8];
        EXPECT_GE(std::max(own, enemy), 2);
        EXPECT_LE(std::max(own, enemy), 3);
    }
}

TEST(CopyStageTables, SidesAndScaling) {
    std::memset(OwnKingTable, 0, sizeof OwnKingTable);
    // Stage 0 leaves the tables alone.
    CopyStageTables(FromSfen("startpos"), 0);
    EXPECT_EQ(OwnKingTable[0][0][8][0], 0);
    // Gote to move in a quiet position: sente's rows as stored, gote's reversed.
    const Kyokumen quiet = FromSfen("4k4/9/9/9/9/9/9/9/4K4 w - 1");
    EXPECT_LT(KingShelter(quiet, 1), 14);
    for (int stage = 1; stage <= 2; ++stage) {
        CopyStageTables(quiet, stage);
        for (int c = 0; c < 6; ++c)
            for (int r = 0; r < 17; ++r)
                for (int d = 0; d < 9; ++d) {
                    ASSERT_EQ(OwnKingTable[0][c][r][d], KingDistanceTables[0][stage - 1][c][r][d]);
                    ASSERT_EQ(EnemyKingTable[0][c][r][d], KingDistanceTables[1][stage - 1][c][r][d]);
                    ASSERT_EQ(OwnKingTable[1][c][r][d], KingDistanceTables[0][stage - 1][c][16 - r][d]);
                    ASSERT_EQ(EnemyKingTable[1][c][r][d], KingDistanceTables[1][stage - 1][c][16 - r][d]);
                }
    }
    // Sente's king on its back rank behind golds and silvers: f > 20, so the
    // gold, silver, pawn and horse own-king blocks of sente are scaled by 0.75.
    const Kyokumen castle = FromSfen("4k4/9/9/9/9/9/PPPPPP3/1GSGS4/LNKGS4 b - 1");
    EXPECT_GT(KingShelter(castle, 0), 20);
    CopyStageTables(castle, 1);
    for (int c = 0; c < 6; ++c) {
        const bool scaled = c == 0 || c == 1 || c == 4 || c == 5;
        for (int r = 0; r < 17; ++r)
            for (int d = 0; d < 9; ++d) {
                const int stored = KingDistanceTables[0][0][c][r][d];
                ASSERT_EQ(OwnKingTable[0][c][r][d], scaled ? stored * 75 / 100 : stored) << c;
                ASSERT_EQ(OwnKingTable[1][c][r][d], KingDistanceTables[0][0][c][16 - r][d]) << c;
                ASSERT_EQ(EnemyKingTable[0][c][r][d], KingDistanceTables[1][0][c][r][d]) << c;
            }
    }
    // The same castle with gote to move: sente's tables are not scaled.
    Kyokumen other = castle;
    other.teban = 1;
    CopyStageTables(other, 1);
    EXPECT_EQ(OwnKingTable[0][0][8][0], KingDistanceTables[0][0][0][8][0]);
}

TEST(KingShelter, Terms) {
    // A lone king on 5e: the eight squares it alone attacks count half:
    // behind 3 x 0.8, level 2 x 0.9, ahead 3 x 1.0.
    EXPECT_NEAR(KingShelter(FromSfen("8k/9/9/9/4K4/9/9/9/9 b - 1"), 0), 0.5 * (2.4 + 1.8 + 3.0), 1e-9);
    // Gote's king on 5a attacks 4b, 5b, 6b (3 ahead: 0.72, 0.75, 0.72) and
    // 4a, 6a (4 ahead: 0.65 each), each subtracting its weight.
    EXPECT_NEAR(KingShelter(FromSfen("4k4/9/9/9/4K4/9/9/9/9 b - 1"), 0), 3.6 - 2.19 - 1.3, 1e-9);
    // A gold on 5d: 3 x 1.0 instead of the half it had as an empty square,
    // and the three empty squares ahead of it (2 ahead: 0.8 each) count half.
    EXPECT_NEAR(KingShelter(FromSfen("8k/9/9/4G4/4K4/9/9/9/9 b - 1"), 0), 3.6 + 2.5 + 1.2, 1e-9);
    // On 9i: squares off the board count half, the king is in its own camp (-5).
    const double off = (5.37 + 4.8 + 1.3 + 1.3 + 1.2) * 0.5;
    EXPECT_NEAR(KingShelter(FromSfen("8k/9/9/9/9/9/9/9/K8 b - 1"), 0), off + 0.5 * 2.9 - 5, 1e-9);
    // Gote's terms are sente's on the half-turned board.
    EXPECT_NEAR(KingShelter(FromSfen("4k4/3g5/9/9/9/9/9/9/8K w - 1"), 1),
                KingShelter(FromSfen("k8/9/9/9/9/9/9/5G3/4K4 b - 1"), 0), 1e-9);
    EXPECT_NEAR(KingShelter(FromSfen("8K/9/9/9/9/9/9/9/4k4 w - 1"), 1),
                KingShelter(FromSfen("4K4/9/9/9/9/9/9/9/k8 b - 1"), 0), 1e-9);
}

TEST(CopyStageTables, EndStageKingCeiling) {
    // With f > 16 in stage 2, sente's king entries ahead of the king are capped
    // at the king's square value + 70 per rank.
    const Kyokumen castle = FromSfen("4k4/9/9/9/9/9/PPPPPP3/1GSGS4/LNKGS4 b - 1");
    for (int x = 1; x <= 9; ++x)
        for (int y = 1; y <= 9; ++y) SdbTable[0][7][x][y] = 1000;
    SdbTable[0][7][7][9] = 100;
    SdbTable[0][7][3][9] = 5000;  // the king's own rank is not touched
    CopyStageTables(castle, 2);
    for (int y = 1; y <= 8; ++y)
        for (int x = 1; x <= 9; ++x) ASSERT_EQ(SdbTable[0][7][x][y], std::min(1000, 100 + 70 * (9 - y))) << x << y;
    EXPECT_EQ(SdbTable[0][7][3][9], 5000);
    // In stage 1 nothing is capped.
    for (int x = 1; x <= 9; ++x)
        for (int y = 1; y <= 9; ++y) SdbTable[0][7][x][y] = 1000;
    CopyStageTables(castle, 1);
    EXPECT_EQ(SdbTable[0][7][5][5], 1000);
    std::memset(SdbTable, 0, sizeof SdbTable);
}

// Fills SdbTable with a fixed pseudo-random pattern.
void FillSdb(unsigned seed) {
    for (int s = 0; s < 2; ++s)
        for (int c = 0; c < 9; ++c)
            for (int x = 0; x < 10; ++x)
                for (int y = 0; y < 10; ++y) {
                    seed = seed * 1103515245u + 12345u;
                    SdbTable[s][c][x][y] = static_cast<int>((seed >> 16) % 61) - 30;
                }
}

struct PlayoutStats {
    int moves = 0;
    int checked = 0;
    int king_moves = 0;
};

// Plays random legal games from sfen; after every move the incremental value
// (after and before the move) must agree, and must equal the full evaluation
// unless the move is a king move in stage 1 or 2 (the known exception: the
// silvers, knights, lances, pawns and horses keep their old king-relative
// values).  After such a king move the walk goes on from the full value.
PlayoutStats Playouts(const char* sfen, int stage, int games, int plies, bool kings_exact) {
    PlayoutStats st;
    const Kyokumen root = FromSfen(sfen);
    EvalStage = stage;
    FillSdb(7u + stage);
    CopyStageTables(root, stage);
    SetRandomSeed(1000 + stage);
    for (int g = 0; g < games; ++g) {
        Kyokumen k = root;
        int value = EvaluateFull(k);
        for (int p = 0; p < plies; ++p) {
            static Sashite buf[SashiteBufferSize];
            int n = 0;
            GenAllSashite(k, &n, buf);
            std::vector<Sashite> legal;
            for (int i = 0; i < n; ++i) {
                // Keep the pieces that king moves re-value exactly: no drops
                // of silvers, knights, lances or pawns.
                const int kind = KomaKind(buf[i].my_koma);
                if (kings_exact && buf[i].from_x == 0 && kind >= KomaGIN && kind <= KomaFU) continue;
                if (IsSashiteLegal(k, buf[i])) legal.push_back(buf[i]);
            }
            if (legal.empty()) break;
            Sashite m = legal[NextRandom() % legal.size()];
            if (NextRandom() % 16 == 0) m = MakePassSashite(k.teban);
            const int before = EvaluateBeforeMove(k, m, value);
            DoSashite(&k, m, 0);
            const int after = EvaluateAfterMove(m, k, value);
            EXPECT_EQ(before, after) << SashiteToUsi(m) << " in game " << g << " ply " << p;
            ++st.moves;
            const bool king_move = m.from_x > 0 && KomaKind(m.my_koma) == KomaOU;
            st.king_moves += king_move;
            const int full = EvaluateFull(k);
            if (m.from_x == SashitePassX) {
                EXPECT_EQ(after, value);
            }
            if (stage == 0 || !king_move || kings_exact) {
                EXPECT_EQ(after, full) << SashiteToUsi(m) << " stage " << stage << " game " << g << " ply " << p;
                ++st.checked;
            }
            value = full;
            if (testing::Test::HasFailure()) return st;
        }
    }
    return st;
}

#ifdef SR_SANITIZED
constexpr int GameCount = 3;
#else
constexpr int GameCount = 12;
#endif

TEST(EvaluateAfterMove, EqualsFullEvaluationInRandomGames) {
    for (int stage = 0; stage <= 2; ++stage) {
        const PlayoutStats st = Playouts("startpos", stage, GameCount, 120, false);
        EXPECT_GT(st.checked, GameCount * 50) << stage;
        EXPECT_GT(st.king_moves, 0) << stage;
    }
    // Middle-game positions with pieces in hand and promotions.
    for (int stage = 0; stage <= 2; ++stage)
        Playouts("ln1g3nl/1r1s1kg2/p2pppsp1/2p3p1p/1p5P1/2P1P1P2/PPSP1P2P/2G2S1R1/LN2KG1NL b Bb 1", stage, GameCount,
                 100, false);
}

TEST(EvaluateAfterMove, KingMovesExactWithOnlyGoldsAndMajors) {
    // Golds and promoted small pieces are always re-valued; rooks, bishops and
    // dragons never depend on the kings: king moves stay exact.
    for (int stage = 1; stage <= 2; ++stage) {
        const PlayoutStats st = Playouts("3gk4/9/1r2+S4/9/9/4+N4/9/4G4/3GK3R b G 1", stage, GameCount, 80, true);
        EXPECT_GT(st.king_moves, 5) << stage;
    }
}

TEST(EvaluateAfterMove, NumbersOfTheRules) {
    SearchResetAll();
    SdbTable[1][0][5][5] = 17;  // gote's rook square on 5e
    struct Case {
        const char* name;
        const char* sfen;
        const char* usi;
        int change;
    } cases[] = {
        {"first rook captured", "4k4/9/9/9/4r4/4G4/9/9/4K4 b - 1", "5f5e", 1270 + 830 + 17},
        {"second rook captured", "4k4/9/9/9/4r4/4G4/9/9/4K4 b R 1", "5f5e", 1140 - 5 + 830 + 17},
        {"third non-pawn dropped", "4k4/9/9/9/9/9/9/9/4K4 b RGS 1", "S*5e", 620 - 680 + 130},
        {"pawn dropped", "4k4/9/9/9/9/9/9/9/4K4 b 2P 1", "P*5e", 78 - 81},
        {"promotion in stage 0", "4k4/9/9/4S4/9/9/9/9/4K4 b - 1", "5d5c+", 690 - 620},
        {"gote captures a pawn", "4k4/9/9/9/4p4/4P4/9/9/4K4 w - 1", "5e5f", -(78 + 91)},
    };
    for (const Case& c : cases) {
        Kyokumen k = FromSfen(c.sfen);
        Sashite m;
        ASSERT_TRUE(UsiToSashite(k, c.usi, &m)) << c.name;
        const int parent = 1000;
        EXPECT_EQ(EvaluateBeforeMove(k, m, parent) - parent, c.change) << c.name;
        DoSashite(&k, m, 0);
        EXPECT_EQ(EvaluateAfterMove(m, k, parent) - parent, c.change) << c.name;
    }
    // A pass keeps the parent value.
    const Kyokumen k = FromSfen("startpos");
    EXPECT_EQ(EvaluateAfterMove(MakePassSashite(0), k, 4321), 4321);
    EXPECT_EQ(EvaluateBeforeMove(k, MakePassSashite(0), 4321), 4321);
    std::memset(SdbTable, 0, sizeof SdbTable);
}

TEST(EvaluateAfterMove, KingMovesAndTheSilverGate) {
    SearchResetAll();
    // Gote's silver on 5c; sente's king moves from 5i to 5h.
    const char* sfen = "8k/9/4s4/9/9/9/9/9/4K4 b - 1";
    Kyokumen k = FromSfen(sfen);
    Sashite m;
    ASSERT_TRUE(UsiToSashite(k, "5i5h", &m));
    // Gote's silver values: 300 with sente's king on 5i, 900 on 5h.
    EnemyKingTable[1][1][(9 - 3) + 8][0] = 300;
    EnemyKingTable[1][1][(8 - 3) + 8][0] = 900;
    // Stage 1: silvers are never re-valued.
    EvalStage = 1;
    EXPECT_EQ(EvaluateBeforeMove(k, m, 0), 0);
    // Stage 2: re-valued when the gate, read from sente's block at the old
    // king square, is at least 470.
    EvalStage = 2;
    EnemyKingTable[0][1][(9 - 3) + 8][0] = 469;
    EXPECT_EQ(EvaluateBeforeMove(k, m, 0), 0);
    EnemyKingTable[0][1][(9 - 3) + 8][0] = 470;
    EXPECT_EQ(EvaluateBeforeMove(k, m, 0), -(900 - 300));
    Kyokumen after = k;
    DoSashite(&after, m, 0);
    EXPECT_EQ(EvaluateAfterMove(m, after, 0), -(900 - 300));
    // The mover's own silvers are not re-valued.
    Kyokumen own = FromSfen("8k/9/9/9/9/9/4S4/9/4K4 b - 1");
    OwnKingTable[0][1][(7 - 9) + 8][0] = 500;
    OwnKingTable[0][1][(7 - 8) + 8][0] = 650;
    EnemyKingTable[0][1][(9 - 7) + 8][0] = 999;
    Sashite m2;
    ASSERT_TRUE(UsiToSashite(own, "5i4h", &m2));
    EXPECT_EQ(EvaluateBeforeMove(own, m2, 0), 0);
    // A gold of the mover is re-valued in stage 1.
    EvalStage = 1;
    Kyokumen gold = FromSfen("8k/9/9/9/9/9/4G4/9/4K4 b - 1");
    OwnKingTable[0][0][(7 - 9) + 8][0] = 500;
    OwnKingTable[0][0][(7 - 8) + 8][0] = 650;
    Sashite m3;
    ASSERT_TRUE(UsiToSashite(gold, "5i5h", &m3));
    EXPECT_EQ(EvaluateBeforeMove(gold, m3, 0), 150);
    SearchResetAll();
}

}  // namespace
