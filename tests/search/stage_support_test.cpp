// The support stage's whole ordered output on small positions that show its
// steps, its first-only mode and depth exceptions, its capacity, and colour
// symmetry.
#include "engine/search/stage_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/search/evaluate.h"
#include "tests/search/stage_test_util.h"

using stagetest::Piece;
using stagetest::Position;
using stagetest::UsiList;

namespace {

constexpr int Cap = 64;

struct SemeCase {
    const char* name;
    std::vector<Piece> pieces;
    const char* hands;
    int x, y, r, first_only, eval_stage;
    const char* expected;
};

class Seme : public ::testing::TestWithParam<SemeCase> {};

TEST_P(Seme, WholeOrderedOutput) {
    const SemeCase& c = GetParam();
    const Kyokumen k = Position(c.pieces, "b", c.hands);
    const Kyokumen before = k;
    EvalStage = c.eval_stage;
    Sashite buf[Cap];
    const int n = GenSemeSashite(k, c.x, c.y, c.r, 7, c.first_only, buf, Cap);
    EvalStage = 0;
    EXPECT_EQ(UsiList(buf, n), c.expected);
    stagetest::ExpectFieldsMatch(k, buf, n);
    EXPECT_EQ(KyokumenDifference(before, k), "");
}

const Piece SK{"K", 1, 9}, GK{"k", 9, 1};

INSTANTIATE_TEST_SUITE_P(
    Cases, Seme,
    ::testing::Values(
        // T = (5, 5): the gold on (6, 4) tries (6, 5), then (5, 4); a silver
        // there already attacks T.
        SemeCase{"gold_beside", {SK, GK, {"G", 6, 4}}, "-", 5, 5, 3, 0, 0, "6d6e 6d5d"},
        SemeCase{"gold_first_only", {SK, GK, {"G", 6, 4}}, "-", 5, 5, 3, 1, 0, "6d6e"},
        SemeCase{"silver_attacks_already", {SK, GK, {"S", 6, 4}}, "-", 5, 5, 3, 0, 0, ""},
        // The silver on (6, 3) beside T = (5, 3): the promoting steps first.
        SemeCase{"silver_promoting", {SK, GK, {"S", 6, 3}}, "-", 5, 3, 3, 0, 0, "6c5b+ 6c5d+ 6c6b 6c5d"},
        SemeCase{"pawn_step", {SK, GK, {"P", 5, 7}}, "-", 5, 5, 3, 0, 0, "5g5f"},
        SemeCase{"rook_both_lines", {SK, GK, {"R", 2, 8}}, "-", 5, 5, 3, 0, 0, "2h5h 2h2e"},
        // Gote's lance attacks file 5 through the empty T: (5, 8) is refused.
        SemeCase{"rook_attacked_cell", {SK, GK, {"R", 2, 8}, {"l", 5, 1}}, "-", 5, 5, 3, 0, 0, "2h2e"},
        SemeCase{"rook_and_gold_drops",
                 {SK, GK, {"R", 2, 8}},
                 "G",
                 5,
                 5,
                 3,
                 0,
                 0,
                 "2h5h 2h2e G*5f G*4f G*4e G*5d G*6e G*6f"},
        // First-only: the rook's unattacked cell ends the board moves; the
        // first gold drop ends the call.
        SemeCase{"first_only_drops", {SK, GK, {"R", 2, 8}}, "G", 5, 5, 3, 1, 0, "2h5h G*5f"},
        SemeCase{"bishop_crossing", {SK, GK, {"B", 3, 9}}, "-", 5, 5, 3, 0, 0, "3i6f 3i2h"},
        // The second crossing point is (3, 11), two ranks off the board.
        SemeCase{"bishop_crossing_off_board", {{"K", 5, 9}, {"k", 5, 1}, {"B", 1, 9}}, "-", 9, 5, 3, 0, 0, "1i7c+"},
        SemeCase{"horse_off_colour", {SK, GK, {"+B", 7, 4}}, "-", 5, 5, 3, 0, 0, "7d6e 7d5f 7d6d 7d7c"},
        SemeCase{"knights", {SK, GK, {"N", 3, 9}, {"N", 5, 9}}, "-", 5, 5, 3, 0, 0, "3i4g 5i4g 5i6g"},
        SemeCase{"king", {{"K", 5, 7}, GK}, "-", 5, 5, 3, 0, 0, "5g6f 5g5f 5g4f"},
        SemeCase{"king_first_only", {{"K", 5, 7}, GK}, "-", 5, 5, 3, 1, 0, "5g6f"},
        SemeCase{"pawn_file", {SK, GK, {"P", 5, 5}, {"G", 5, 8}}, "-", 5, 5, 3, 0, 0, "5h6g 5h5g 5h4g"},
        SemeCase{"pawn_file_late", {SK, GK, {"P", 5, 5}, {"G", 5, 8}}, "-", 5, 5, 3, 0, 2, ""},
        SemeCase{"pawn_drop", {SK, GK}, "P", 5, 5, 3, 0, 0, "P*5f"},
        SemeCase{"pawn_drop_two_pawns", {SK, GK, {"P", 5, 7}}, "P", 5, 5, 3, 0, 0, "5g5f"},
        // The pawn drop on (8, 8) that would shut in the bishop's home.
        SemeCase{"pawn_drop_bishop_home_r2", {{"K", 5, 9}, {"k", 5, 1}, {"R", 6, 8}}, "Pb", 8, 7, 2, 0, 0, "6h8h 6h6g"},
        SemeCase{
            "pawn_drop_bishop_home_r3", {{"K", 5, 9}, {"k", 5, 1}, {"R", 6, 8}}, "Pb", 8, 7, 3, 0, 0, "6h8h 6h6g P*8h"},
        SemeCase{"lance_drop", {SK, GK}, "L", 5, 5, 3, 0, 0, "L*5i"},
        SemeCase{"knight_drops", {SK, GK}, "N", 5, 5, 3, 0, 0, "N*4g N*6g"},
        SemeCase{"knight_drop_first_only", {SK, GK}, "N", 5, 5, 3, 1, 0, "N*4g"},
        SemeCase{"silver_drops", {SK, GK}, "S", 5, 5, 3, 0, 0, "S*5f S*4f S*4d S*6d S*6f"},
        SemeCase{"bishop_drops", {{"K", 5, 9}, {"k", 5, 1}}, "B", 5, 5, 3, 0, 0, "B*1i B*9i B*9a B*1a"},
        // At r <= 2 the cells (1, 8) and (9, 8) are passed over.
        SemeCase{"bishop_drops_r3", {{"K", 5, 9}, {"k", 5, 1}}, "B", 5, 4, 3, 0, 0, "B*1h B*9h B*8a B*2a"},
        SemeCase{"bishop_drops_r2", {{"K", 5, 9}, {"k", 5, 1}}, "B", 5, 4, 2, 0, 0, "B*2g B*8g B*8a B*2a"},
        SemeCase{"rook_drop", {SK, GK}, "R", 5, 5, 3, 0, 0, "R*1e"},
        SemeCase{"rook_drop_with_gold", {SK, GK}, "RG", 5, 5, 3, 0, 0, "G*5f G*4f G*4e G*5d G*6e G*6f"},
        // The bishop in front of the rook steps aside (after its own
        // crossing moves).
        SemeCase{"uncover", {SK, GK, {"B", 5, 7}, {"R", 5, 9}}, "-", 5, 5, 3, 0, 0, "5g6f 5g4f 5g6h 5g4h"},
        SemeCase{"nothing", {SK, GK}, "-", 5, 5, 3, 0, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Seme, OffBoardTargetGivesNothing) {
    const Kyokumen k = Position({SK, GK, {"R", 2, 8}}, "b", "RBGSNLP");
    Sashite buf[Cap];
    EXPECT_EQ(GenSemeSashite(k, 0, 5, 3, 7, 0, buf, Cap), 0);
    EXPECT_EQ(GenSemeSashite(k, 5, 10, 3, 7, 0, buf, Cap), 0);
}

// Targets on every edge and corner with pieces and a full hand: every
// record lies on the board and matches it.
TEST(Seme, EdgeTargets) {
    const Kyokumen k = Position({{"K", 5, 9},
                                 {"k", 5, 1},
                                 {"B", 1, 9},
                                 {"+B", 9, 9},
                                 {"R", 1, 1},
                                 {"+R", 9, 5},
                                 {"G", 2, 2},
                                 {"S", 8, 8},
                                 {"N", 1, 5}},
                                "b", "GSNLP");
    for (int x = 1; x <= 9; ++x) {
        for (int y = 1; y <= 9; ++y) {
            if (x != 1 && x != 9 && y != 1 && y != 9) continue;
            Sashite buf[Cap];
            const int n = GenSemeSashite(k, x, y, 2, 7, 0, buf, Cap);
            stagetest::ExpectFieldsMatch(k, buf, n);
        }
    }
}

TEST(Seme, StopsAtCapacity) {
    const Kyokumen k = Position({SK, GK, {"R", 2, 8}, {"G", 6, 4}, {"B", 3, 9}}, "b", "GSNLP");
    Sashite full[Cap];
    const int n = GenSemeSashite(k, 5, 5, 3, 7, 0, full, Cap);
    ASSERT_GE(n, 10);
    for (int cap = 0; cap < n; ++cap) {
        Sashite buf[Cap];
        for (Sashite& m : buf) m.from_x = 77;
        EXPECT_EQ(GenSemeSashite(k, 5, 5, 3, 7, 0, buf, cap), cap);
        EXPECT_EQ(UsiList(buf, cap), UsiList(full, cap));
        EXPECT_EQ(buf[cap].from_x, 77);
    }
}

// A position and its rotated twin give the same moves, rotated (as sets:
// the gold and silver scan runs in absolute file and rank order, and the
// single rook drop is the first of the lines in absolute order, so the
// hands hold no rook).
TEST(Seme, ColourSymmetry) {
    const std::vector<std::pair<std::vector<Piece>, const char*>> fixtures = {
        {{{"K", 5, 9}, {"k", 4, 1}, {"B", 3, 9}, {"R", 2, 8}, {"G", 6, 4}, {"p", 3, 4}, {"s", 6, 3}, {"N", 3, 9}},
         "GSNLPb"},
        {{{"K", 6, 8}, {"k", 5, 1}, {"+B", 7, 4}, {"S", 6, 3}, {"N", 5, 9}, {"+R", 8, 7}, {"g", 5, 3}, {"P", 4, 6}},
         "BLP"},
        {{{"K", 5, 7}, {"k", 5, 1}, {"B", 5, 8}, {"L", 5, 9}, {"R", 6, 8}, {"P", 5, 5}, {"G", 4, 8}}, "Pb"},
    };
    for (const auto& [pieces, hands] : fixtures) {
        const Kyokumen k = Position(pieces, "b", hands);
        const Kyokumen t = srtest::FromSfen(srtest::Mirror(k));
        for (int x = 1; x <= 9; ++x) {
            for (int y = 1; y <= 9; ++y) {
                for (int r : {2, 3}) {
                    SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y) + " r " + std::to_string(r));
                    Sashite a[Cap], b[Cap];
                    const int n = GenSemeSashite(k, x, y, r, 7, 0, a, Cap);
                    const int m = GenSemeSashite(t, 10 - x, 10 - y, r, 7, 0, b, Cap);
                    EXPECT_EQ(stagetest::SortedUsi(a, n, true), stagetest::SortedUsi(b, m, false));
                }
            }
        }
    }
}

}  // namespace
