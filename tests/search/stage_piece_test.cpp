// The piece stages' whole ordered output on small positions that show their
// rules, their capacities, and colour symmetry.
#include "engine/search/stage_piece.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/search/stage_test_util.h"

using stagetest::Piece;
using stagetest::Position;
using stagetest::UsiList;

namespace {

constexpr int Cap = 64;

struct NigeCase {
    const char* name;
    std::vector<Piece> pieces;
    int x, y, r, first_only, avoid_x, avoid_y;
    const char* expected;
};

class KomaNige : public ::testing::TestWithParam<NigeCase> {};

TEST_P(KomaNige, WholeOrderedOutput) {
    const NigeCase& c = GetParam();
    const Kyokumen k = Position(c.pieces, "b");
    const Kyokumen before = k;
    Sashite buf[Cap];
    const int n = GenKomaNigeSashite(k, c.x, c.y, c.r, c.first_only, c.avoid_x, c.avoid_y, buf, Cap);
    EXPECT_EQ(UsiList(buf, n), c.expected);
    stagetest::ExpectFieldsMatch(k, buf, n);
    EXPECT_EQ(KyokumenDifference(before, k), "");
}

const Piece SK{"K", 1, 9}, GK{"k", 9, 1};

INSTANTIATE_TEST_SUITE_P(
    Cases, KomaNige,
    ::testing::Values(
        // Rank 7 is 5 or above: d = -1, the sideways steps go to file 4 first.
        NigeCase{"gold_low", {SK, GK, {"G", 5, 7}}, 5, 7, 4, 0, 0, 0, "5g5h 5g4g 5g6g 5g5f 5g4f 5g6f"},
        NigeCase{"gold_high", {SK, GK, {"G", 5, 3}}, 5, 3, 4, 0, 0, 0, "5c5d 5c6c 5c4c 5c5b 5c6b 5c4b"},
        NigeCase{"gold_first_only", {SK, GK, {"G", 5, 7}}, 5, 7, 4, 1, 0, 0, "5g5h"},
        NigeCase{"gold_avoid", {SK, GK, {"G", 5, 7}}, 5, 7, 4, 1, 5, 8, "5g4g"},
        // Gote's lance attacks file 4: (4, 7) and (4, 6) are defended by the
        // gold alone, so they are not safe.
        NigeCase{"gold_unsafe", {SK, GK, {"G", 5, 7}, {"l", 4, 1}}, 5, 7, 4, 0, 0, 0, "5g5h 5g6g 5g5f 5g6f"},
        // A silver on (3, 8) defends (4, 7) as well: attacked once, defended
        // once more, safe.
        NigeCase{"gold_defended",
                 {SK, GK, {"G", 5, 7}, {"l", 4, 1}, {"S", 3, 8}},
                 5,
                 7,
                 4,
                 0,
                 0,
                 0,
                 "5g5h 5g4g 5g6g 5g5f 5g6f"},
        // The king takes the gold's six steps: no backward diagonal.
        NigeCase{"king", {{"K", 5, 5}, GK}, 5, 5, 4, 0, 0, 0, "5e5f 5e4e 5e6e 5e5d 5e4d 5e6d"},
        NigeCase{"rook_first_only", {{"K", 5, 9}, {"k", 5, 1}, {"R", 2, 8}}, 2, 8, 4, 1, 0, 0, "2h1h"},
        // An own pawn behind (1, 8) on its file: the retreat along the rank
        // toward file 1 is refused, the one toward file 3 taken.
        NigeCase{
            "rook_first_only_pawn", {{"K", 5, 9}, {"k", 5, 1}, {"R", 2, 8}, {"P", 1, 9}}, 2, 8, 4, 1, 0, 0, "2h3h"},
        // Every empty cell of the rank attacked by gote's rook: the search
        // along the file backward takes the farthest cell gote does not
        // attack ((5, 8) and (5, 9) are the gote gold's).
        NigeCase{"rook_first_only_file",
                 {{"K", 8, 9}, {"k", 1, 1}, {"R", 5, 5}, {"r", 1, 5}, {"P", 6, 5}, {"g", 4, 8}},
                 5,
                 5,
                 4,
                 1,
                 0,
                 0,
                 "5e5g"},
        NigeCase{"rook_all",
                 {{"K", 5, 9}, {"k", 5, 1}, {"R", 2, 8}},
                 2,
                 8,
                 4,
                 0,
                 0,
                 0,
                 "2h1h 2h2i 2h3h 2h4h 2h5h 2h6h 2h7h 2h8h 2h9h 2h2g 2h2f 2h2e 2h2d 2h2c+ 2h2b+ 2h2a+"},
        // Gote's pawn on (2, 4): the walk up the file stops before it and
        // (2, 5), with the pawn in front, is skipped.
        NigeCase{"rook_pawn_in_front",
                 {{"K", 5, 9}, {"k", 5, 1}, {"R", 2, 8}, {"p", 2, 4}},
                 2,
                 8,
                 4,
                 0,
                 0,
                 0,
                 "2h1h 2h2i 2h3h 2h4h 2h5h 2h6h 2h7h 2h8h 2h9h 2h2g 2h2f"},
        NigeCase{"bishop_all",
                 {{"K", 5, 9}, {"k", 5, 1}, {"B", 5, 5}},
                 5,
                 5,
                 4,
                 0,
                 0,
                 0,
                 "5e4f 5e3g 5e2h 5e1i 5e6f 5e7g 5e8h 5e9i 5e6d 5e7c+ 5e8b+ 5e9a+ 5e4d 5e3c+ 5e2b+ 5e1a+"},
        // First-only: the first unattacked cell ends each diagonal.
        NigeCase{"bishop_first_only", {{"K", 5, 9}, {"k", 5, 1}, {"B", 5, 5}}, 5, 5, 4, 1, 0, 0, "5e4f 5e6f 5e6d 5e4d"},
        // Cells with a gote pawn in front are skipped; the horse's steps
        // follow its diagonals, and first-only returns at the first
        // unattacked step.
        NigeCase{"horse_first_only",
                 {{"K", 5, 9}, {"k", 5, 1}, {"+B", 5, 5}, {"p", 4, 5}, {"p", 6, 5}},
                 5,
                 5,
                 4,
                 1,
                 0,
                 0,
                 "5e3g 5e7g 5e6d 5e4d 5e4e"},
        NigeCase{"silver", {SK, GK, {"S", 5, 4}}, 5, 4, 4, 0, 0, 0, "5d5c+ 5d6c+ 5d6e 5d4e 5d4c+"},
        NigeCase{"knight", {SK, GK, {"N", 2, 5}}, 2, 5, 4, 0, 0, 0, "2e1c+ 2e3c+"},
        // The lance on (1, 9): at r = 4 (1, 8) is generated; at r = 3 that
        // cell, defended by the lance alone, is passed over.
        NigeCase{"lance_r4", {{"K", 5, 9}, GK, {"L", 1, 9}, {"S", 2, 6}}, 1, 9, 4, 0, 0, 0, "1i1h 1i1g"},
        NigeCase{"lance_r3", {{"K", 5, 9}, GK, {"L", 1, 9}, {"S", 2, 6}}, 1, 9, 3, 0, 0, 0, "1i1g"},
        NigeCase{"pawn", {SK, GK, {"P", 5, 5}}, 5, 5, 4, 0, 0, 0, "5e5d"},
        NigeCase{"pawn_into_zone", {SK, GK, {"P", 5, 4}}, 5, 4, 4, 0, 0, 0, ""},
        NigeCase{"not_own", {SK, GK, {"g", 5, 5}}, 5, 5, 4, 0, 0, 0, ""},
        NigeCase{"empty", {SK, GK}, 5, 5, 4, 0, 0, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KakuLine, WalksTheCrossingDiagonalForwardFirst) {
    const Kyokumen k = Position({{"K", 5, 9}, {"k", 5, 1}, {"B", 5, 5}}, "b");
    Sashite buf[Cap];
    int n = GenKakuLineSashite(k, 5, 5, 2, 2, 3, 0, buf, Cap);
    EXPECT_EQ(UsiList(buf, n), "5e6d 5e7c+ 5e8b+ 5e9a+ 5e4f 5e3g 5e2h 5e1i");
    stagetest::ExpectFieldsMatch(k, buf, n);
    // The attacker on the other diagonal: the other crossing line.
    n = GenKakuLineSashite(k, 5, 5, 8, 2, 3, 0, buf, Cap);
    EXPECT_EQ(UsiList(buf, n), "5e4d 5e3c+ 5e2b+ 5e1a+ 5e6f 5e7g 5e8h 5e9i");
    n = GenKakuLineSashite(k, 5, 5, 2, 2, 3, 1, buf, Cap);
    EXPECT_EQ(UsiList(buf, n), "5e6d");
}

TEST(KakuLine, NoDiagonalNoMoves) {
    const Kyokumen k = Position({{"K", 5, 9}, {"k", 5, 1}, {"B", 5, 5}}, "b");
    Sashite buf[Cap];
    EXPECT_EQ(GenKakuLineSashite(k, 5, 5, 8, 5, 3, 0, buf, Cap), 0);  // same rank
    EXPECT_EQ(GenKakuLineSashite(k, 5, 5, 5, 5, 3, 0, buf, Cap), 0);  // same square
    EXPECT_EQ(GenKakuLineSashite(k, 5, 5, 5, 2, 3, 0, buf, Cap), 0);  // same file
    EXPECT_EQ(GenKakuLineSashite(k, 5, 5, 6, 2, 3, 0, buf, Cap), 0);  // off the diagonals
}

TEST(KakuLine, GoteWalksItsOwnForward) {
    const Kyokumen k = Position({{"K", 5, 9}, {"k", 5, 1}, {"b", 5, 5}}, "w");
    Sashite buf[Cap];
    const int n = GenKakuLineSashite(k, 5, 5, 8, 8, 3, 0, buf, Cap);
    EXPECT_EQ(UsiList(buf, n), "5e4f 5e3g+ 5e2h+ 5e1i+ 5e6d 5e7c 5e8b 5e9a");
}

TEST(LineSlide, RookBacksUpTheGoldFromTheSide) {
    Kyokumen k = Position({{"K", 9, 9}, {"k", 1, 1}, {"G", 5, 6}, {"R", 2, 8}}, "b");
    Sashite buf[Cap];
    int n = GenLineSlideSashite(k, 5, 5, buf, Cap);
    EXPECT_EQ(UsiList(buf, n), "2h5h");
    stagetest::ExpectFieldsMatch(k, buf, n);
    // A rook already on the line contributes nothing.
    k = Position({{"K", 9, 9}, {"k", 1, 1}, {"G", 5, 6}, {"R", 5, 9}}, "b");
    n = GenLineSlideSashite(k, 5, 5, buf, Cap);
    EXPECT_EQ(UsiList(buf, n), "");
}

TEST(LineSlide, BishopBacksUpADiagonalAttacker) {
    // The silver on (4, 6) attacks (5, 5); behind it, (3, 7) is the
    // bishop's from (1, 5).  The knight on (6, 7) attacks (5, 5) too but
    // has no line to back up.
    const Kyokumen k = Position({{"K", 9, 9}, {"k", 1, 1}, {"S", 4, 6}, {"B", 1, 5}, {"N", 6, 7}}, "b");
    Sashite buf[Cap];
    const int n = GenLineSlideSashite(k, 5, 5, buf, Cap);
    EXPECT_EQ(UsiList(buf, n), "1e3g");
}

TEST(AttackedKoma, DragonIgnoresDiagonalNeighbours) {
    const Kyokumen k = Position({{"K", 9, 9}, {"k", 1, 1}, {"+R", 5, 5}, {"G", 4, 4}, {"P", 5, 7}}, "b");
    Sashite buf[Cap];
    const int n = GenAttackedKomaSashite(k, 5, 5, buf, Cap);
    EXPECT_EQ(UsiList(buf, n), "5g5f");
}

TEST(AttackedKoma, GoldAppendsEachGuardedPieceInStepOrder) {
    const Kyokumen k = Position({{"K", 9, 9}, {"k", 1, 1}, {"G", 5, 5}, {"P", 5, 4}, {"S", 4, 5}, {"p", 6, 5}}, "b");
    Sashite buf[Cap];
    const int n = GenAttackedKomaSashite(k, 5, 5, buf, Cap);
    Sashite piece[KomaSashiteBufferSize];
    std::string expected = UsiList(piece, GenKomaSashite(k, 5, 4, piece));
    expected += " " + UsiList(piece, GenKomaSashite(k, 4, 5, piece));
    EXPECT_EQ(UsiList(buf, n), expected);
    EXPECT_EQ(UsiList(buf, 1), "5d5c+");
}

TEST(AttackedKoma, PiecesThatGuardNothingHere) {
    const Kyokumen k = Position({{"K", 5, 9}, {"k", 1, 1}, {"L", 5, 8}, {"P", 5, 7}, {"G", 6, 9}}, "b");
    Sashite buf[Cap];
    EXPECT_EQ(GenAttackedKomaSashite(k, 5, 8, buf, Cap), 0);  // lance
    EXPECT_EQ(GenAttackedKomaSashite(k, 5, 7, buf, Cap), 0);  // pawn
    EXPECT_EQ(GenAttackedKomaSashite(k, 5, 9, buf, Cap), 0);  // king
    EXPECT_EQ(GenAttackedKomaSashite(k, 5, 5, buf, Cap), 0);  // empty
}

// Each generator stops at its capacity: the records it writes are the
// first of the full list, and the record past the capacity is untouched.
TEST(PieceStages, StopAtCapacity) {
    const Kyokumen k = Position({{"K", 5, 9}, {"k", 5, 1}, {"B", 5, 5}, {"R", 2, 8}, {"G", 3, 9}}, "b");
    using Gen = int (*)(const Kyokumen&, Sashite*, int);
    const std::vector<std::pair<const char*, Gen>> gens = {
        {"nige", [](const Kyokumen& p, Sashite* b, int c) { return GenKomaNigeSashite(p, 5, 5, 4, 0, 0, 0, b, c); }},
        {"kaku", [](const Kyokumen& p, Sashite* b, int c) { return GenKakuLineSashite(p, 5, 5, 2, 2, 4, 0, b, c); }},
        {"attacked", [](const Kyokumen& p, Sashite* b, int c) { return GenAttackedKomaSashite(p, 3, 9, b, c); }},
    };
    for (const auto& [name, gen] : gens) {
        SCOPED_TRACE(name);
        Sashite full[Cap];
        const int n = gen(k, full, Cap);
        ASSERT_GE(n, 3);
        for (int cap = 0; cap < n; ++cap) {
            Sashite buf[Cap];
            for (Sashite& m : buf) m.from_x = 77;
            EXPECT_EQ(gen(k, buf, cap), cap);
            EXPECT_EQ(UsiList(buf, cap), UsiList(full, cap));
            EXPECT_EQ(buf[cap].from_x, 77);
        }
    }
}

TEST(PieceStages, LineSlideStopsAtCapacity) {
    // Two rooks and a bishop back up the gold on (5, 6).
    const Kyokumen k =
        Position({{"K", 9, 9}, {"k", 1, 1}, {"G", 5, 6}, {"R", 2, 8}, {"R", 8, 7}, {"B", 7, 9}, {"S", 4, 5}}, "b");
    Sashite full[Cap];
    const int n = GenLineSlideSashite(k, 5, 5, full, Cap);
    ASSERT_GE(n, 2);
    for (int cap = 0; cap < n; ++cap) {
        Sashite buf[Cap];
        for (Sashite& m : buf) m.from_x = 77;
        EXPECT_EQ(GenLineSlideSashite(k, 5, 5, buf, cap), cap);
        EXPECT_EQ(UsiList(buf, cap), UsiList(full, cap));
        EXPECT_EQ(buf[cap].from_x, 77);
    }
}

// A position and its rotated twin give the same moves, rotated (as sets:
// some step orders run in absolute file order).
TEST(PieceStages, ColourSymmetry) {
    const std::vector<std::vector<Piece>> fixtures = {
        {{"K", 5, 9}, {"k", 4, 1}, {"B", 5, 5}, {"R", 2, 8}, {"G", 3, 9}, {"p", 3, 4}, {"s", 6, 3}, {"L", 1, 9}},
        {{"K", 6, 8}, {"k", 5, 1}, {"+B", 4, 4}, {"S", 5, 7}, {"N", 3, 7}, {"+R", 7, 5}, {"g", 5, 3}, {"P", 4, 6}},
        {{"K", 5, 9}, {"k", 5, 1}, {"G", 5, 6}, {"R", 2, 8}, {"B", 7, 9}, {"p", 2, 4}, {"l", 4, 1}, {"S", 4, 5}},
    };
    for (const auto& f : fixtures) {
        const Kyokumen k = Position(f, "b");
        const Kyokumen t = srtest::FromSfen(srtest::Mirror(k));
        for (int x = 1; x <= 9; ++x) {
            for (int y = 1; y <= 9; ++y) {
                SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
                Sashite a[Cap], b[Cap];
                for (int r : {3, 4}) {
                    int n = GenKomaNigeSashite(k, x, y, r, 0, 0, 0, a, Cap);
                    int m = GenKomaNigeSashite(t, 10 - x, 10 - y, r, 0, 0, 0, b, Cap);
                    EXPECT_EQ(stagetest::SortedUsi(a, n, true), stagetest::SortedUsi(b, m, false));
                }
                int n = GenLineSlideSashite(k, x, y, a, Cap);
                int m = GenLineSlideSashite(t, 10 - x, 10 - y, b, Cap);
                EXPECT_EQ(stagetest::SortedUsi(a, n, true), stagetest::SortedUsi(b, m, false));
                n = GenAttackedKomaSashite(k, x, y, a, Cap);
                m = GenAttackedKomaSashite(t, 10 - x, 10 - y, b, Cap);
                EXPECT_EQ(stagetest::SortedUsi(a, n, true), stagetest::SortedUsi(b, m, false));
            }
        }
        // The bishop's crossing line, forward half first for both colours.
        Sashite a[Cap], b[Cap];
        const int n = GenKakuLineSashite(k, 5, 5, 2, 2, 3, 0, a, Cap);
        const int m = GenKakuLineSashite(t, 5, 5, 8, 8, 3, 0, b, Cap);
        ASSERT_EQ(n, m);
        for (int i = 0; i < n; ++i) EXPECT_EQ(stagetest::RotatedUsi(a[i]), SashiteToUsi(b[i]));
    }
}

}  // namespace
