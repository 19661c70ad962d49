// The long-mate solver's node rules: saturated sums, the non-promotion rule,
// king distances and defender scores, the pawn-drop mate, and the move
// slots' capacity.
#include "engine/board/domove.h"
#include "tests/tsume/ktsume_test_util.h"

namespace {

TEST(KTsumeNumbers, SumsSaturate) {
    struct Case {
        std::int64_t sum;
        int other_min, want;
    } cases[] = {
        {0, 0, 0},
        {32763, 5, 32763},
        {32764, 5, KTsumeSumCap},
        {40000, 5, KTsumeSumCap},
        {32766, 0, KTsumeSumCap},                 // above the cap, short of infinite
        {KTsumeInfinite + 3, 0, KTsumeInfinite},  // infinite, and the other number proved/disproved
        {KTsumeInfinite, 4, KTsumeSumCap},        // infinite, but the other number still open
    };
    for (const Case& c : cases) EXPECT_EQ(KTsumeSaturate(c.sum, c.other_min), c.want) << c.sum << " " << c.other_min;
}

// Moves of a position by their USI text.
Sashite Move(const Kyokumen& k, const char* usi) {
    Sashite m{};
    EXPECT_TRUE(UsiToSashite(k, usi, &m)) << usi;
    return m;
}

TEST(KTsumeNumbers, NonPromotionRule) {
    // Sente attacks; gote's pieces are tested from gote's side.
    const Kyokumen k = tsumetest::Position("4k4/9/9/1R2P2L1/2B6/9/6l2/1r7/4K4 b S 1");
    Kyokumen g = k;
    g.teban = GOTE;
    struct Case {
        const Kyokumen* k;
        const char* usi;
        bool skipped;
    } cases[] = {
        {&k, "8d8c", true},                         // rook into the zone, not promoting
        {&k, "8d8c+", false}, {&k, "8d8e", false},  // rook outside the zone
        {&k, "7e5c", true},                         // bishop into the zone
        {&k, "7e6f", false},  {&k, "5d5c", true},   // pawn into the zone
        {&k, "2d2b", true},                         // lance to the second rank
        {&k, "2d2c", false},                        // lance to the third rank may stay
        {&k, "S*5b", false},                        // drops never
        {&g, "8h8g", true},                         // gote's rook in gote's zone
        {&g, "3g3h", true},                         // gote's lance to its second rank
        {&g, "3g3f", false},                        // backwards: no lance move
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.usi);
        Sashite m{};
        if (!UsiToSashite(*c.k, c.usi, &m)) {
            EXPECT_FALSE(c.skipped);  // a move the rules refuse is no case
            continue;
        }
        EXPECT_EQ(KTsumeIsSkippedNonPromotion(m), c.skipped);
    }
}

TEST(KTsumeNumbers, KingDistanceAndDefenderScore) {
    SetRandomSeed(1);
    const Kyokumen k = tsumetest::Position("4k4/9/9/9/4p4/9/9/9/4K4 b RBGS 1");
    KTsumeSides = {SENTE, GOTE};
    struct Case {
        const char* usi;
        int distance;
    } cases[] = {
        {"R*5d", 3}, {"B*2d", 3}, {"R*5b", 1}, {"G*5b", 0}, {"S*4b", 0}, {"5i5h", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(KTsumeKingDistance(k, Move(k, c.usi)), c.distance) << c.usi;
    // Gote defends: a capture first, a retreat into its own zone last.
    Kyokumen d = tsumetest::Position("4k4/4P4/9/9/9/9/9/9/4K4 w r 1");
    KTsumeSides = {SENTE, GOTE};
    EXPECT_EQ(KTsumeChildScore(d, Move(d, "5a5b")), -2);
    EXPECT_EQ(KTsumeChildScore(d, Move(d, "5a4a")), 0);
}

TEST(KTsumeNumbers, PawnDropMateIsNoMateAndKeptFlagged) {
    // P*1b mates, but a pawn drop may not: no mate, and the table keeps the
    // mated position with its pawn-drop flag.
    Kyokumen k = tsumetest::Position("7nk/9/7G1/9/9/9/9/9/K8 b P 1");
    EXPECT_EQ(ktsumetest::IterateWithTable(&k), KTsumeResultNoMate);
    HashKey key = KTsumeData.root_key;
    const Sashite drop = Move(k, "P*1b");
    KTsumeUpdateKey(&key, &drop);
    int pn, dn, no_move, flag;
    ASSERT_EQ(KTsumeLookup(key, &pn, &dn, &no_move, &flag), NTsumeHitExact);
    EXPECT_EQ(pn, 0);
    EXPECT_EQ(no_move, 1);
    EXPECT_EQ(flag, 1);
    KTsumeResetAll();
}

TEST(KTsumeSlots, ListsThatDoNotFitAreRefused) {
    // Many evasions: a distant rook check, and every kind in the defender's
    // hand for the seven squares between.
    SetRandomSeed(1);
    KTsumeResetAll();
    Kyokumen k = tsumetest::Position("R7k/6g2/9/9/9/9/9/9/K8 w r2b3g4s4n4l18p 1");
    KTsumeSides = {SENTE, GOTE};
    const int all = KTsumeGenerateMoves(k, 0);
    ASSERT_GT(all, KTsumeSlotCount - KTsumeSlotLimit + 1);
    KTsumeChildInfo& canary = KTsumeData.infos[0];
    canary.pn = 12345;
    struct Case {
        int first, want;
    } cases[] = {
        {KTsumeSlotCount - all, all},  // just fits
        {KTsumeSlotCount - all + 1, -1},
        {KTsumeSlotLimit - 1, -1},  // below the limit, but the list does not fit
        {KTsumeSlotCount, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(KTsumeGenerateMoves(k, c.first), c.want) << c.first;
    EXPECT_EQ(canary.pn, 12345) << "a list was written past the move slots";
    // A node below the slot limit whose evasions do not fit is not expanded.
    ASSERT_TRUE(KTsumeAllocTable(KTsumeMinBuckets));
    KTsumeClearTable();
    KTsumeTimeLimit = 1000;
    KTsumeStartPhase(-1);
    HashKey key;
    KTsumeCalcKey(&k, &key);
    KTsumeNode node{};
    node.ply = 2;
    node.slotsInUse = KTsumeSlotLimit - 1;
    node.pn = 9;
    node.dn = 4;
    node.key = &key;
    KTsumeSearch(&k, &node);
    EXPECT_EQ(node.pn, 9);
    EXPECT_EQ(node.dn, 4);
    EXPECT_EQ(KTsumeData.count, 0u) << "nothing was stored";
    EXPECT_EQ(canary.pn, 12345);
    KTsumeResetAll();
}

// Positions from seeded random games, either side attacking: the solver's
// answers agree with the brute-force checker on short mates, its lines hold.
TEST(KTsumeGames, AgreesWithTheChecker) {
    const std::vector<std::string> positions = tsumetest::RandomGamePositions(15, 10, 120, 7);
    int mates = 0, no_mates = 0;
    for (const std::string& sfen : positions) {
        SCOPED_TRACE(sfen);
        const ktsumetest::Solved s = ktsumetest::Solve(sfen, 10);
        refshogi::Position p = tsumetest::RefPosition(sfen);
        refmate::Checker checker(200000);
        const bool short_mate = checker.MateWithin(&p, 3);
        if (checker.exhausted()) continue;
        if (short_mate) {
            EXPECT_EQ(s.result, KTsumeResultMate);
        }
        if (s.result == KTsumeResultMate) {
            ++mates;
            EXPECT_TRUE(ktsumetest::ValidMatingLine(sfen, s.line)) << ktsumetest::LineText(s.line);
        }
        if (s.result == KTsumeResultNoMate) {
            ++no_mates;
            EXPECT_FALSE(short_mate);
        }
    }
    EXPECT_GE(mates, 3);
    EXPECT_GE(no_mates, 10);
}

}  // namespace
