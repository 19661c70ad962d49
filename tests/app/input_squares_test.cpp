// The squares of the board view's input: the hit test against a layout in
// both orientations, the keyboard cursor's walk into and through the stands,
// and the movable-square marks against the rules' own move generator.
#include "app/view/input_squares.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>

namespace {

// A layout of 40 x 44 squares at (200, 60), stands at (580, 300) and
// (10, 20), piece size 40.
struct TestLayout {
    DesignLayout current;
    StandRect stands[16];
    InputLayout Layout(bool normal) {
        LayoutStands(current, 40, normal, stands);
        return InputLayout{&current, stands, normal};
    }
    TestLayout() {
        current.SetValue(7, 40);
        current.SetValue(8, 44);
        current.SetValue(9, 200);
        current.SetValue(10, 60);
        current.SetValue(11, 580);
        current.SetValue(12, 300);
        current.SetValue(13, 10);
        current.SetValue(14, 20);
    }
};

TEST(InputSquares, TheBoardsCornersMapToTheirSquaresInBothOrientations) {
    TestLayout t;
    struct Case {
        bool normal;
        int x, y, file, rank;
    } cases[] = {
        {true, 200, 60, 9, 1},  {true, 239, 103, 9, 1}, {true, 240, 60, 8, 1},   {true, 559, 455, 1, 9},
        {true, 200, 104, 9, 2}, {false, 200, 60, 1, 9}, {false, 559, 455, 9, 1}, {false, 240, 104, 2, 8},
    };
    for (const Case& c : cases) {
        int file = -1, rank = -1;
        ASSERT_TRUE(HitSquare(t.Layout(c.normal), c.x, c.y, file, rank)) << c.x << "," << c.y;
        EXPECT_EQ(file, c.file) << c.x << "," << c.y << " normal " << c.normal;
        EXPECT_EQ(rank, c.rank) << c.x << "," << c.y << " normal " << c.normal;
    }
    int file, rank;
    for (auto [x, y] : {std::pair{199, 60}, {200, 59}, {560, 100}, {300, 456}})
        EXPECT_FALSE(HitSquare(t.Layout(true), x, y, file, rank)) << x << "," << y;
}

TEST(InputSquares, EverySquareAndSlotIsHitAtItsCentreAndTheStandBetweenSlotsIsKindZero) {
    TestLayout t;
    for (bool normal : {true, false}) {
        const InputLayout layout = t.Layout(normal);
        for (int file = 1; file <= 12; ++file) {
            if (file == 10) continue;
            for (int rank = 1; rank <= (file > 9 ? 7 : 9); ++rank) {
                StandRect r;
                ASSERT_TRUE(SquareRect(layout, file, rank, r));
                int f = 0, k = 0;
                ASSERT_TRUE(HitSquare(layout, (r.left + r.right) / 2, (r.top + r.bottom) / 2, f, k));
                EXPECT_EQ(f, file);
                EXPECT_EQ(k, rank);
            }
        }
        // The first stand's top edge is outside every slot: the side at the
        // bottom uses it.
        const int bottom_side = normal ? 0 : 1;
        int f = 0, k = -1;
        ASSERT_TRUE(HitSquare(layout, 581, 301, f, k));
        EXPECT_EQ(f, 11 + bottom_side);
        EXPECT_EQ(k, 0);
        EXPECT_TRUE(OnBoardOrStand(layout, 581, 301));
        EXPECT_FALSE(OnBoardOrStand(layout, 579, 301));
    }
}

TEST(InputSquares, TheCursorEntersTheStandsAtThePawn) {
    struct Case {
        int file, rank, df, dr, to_file, to_rank;
    } cases[] = {
        {1, 9, -1, 0, 11, 1},   // file 1 rank 9, right: sente's pawn
        {9, 1, 1, 0, 12, 1},    // file 9 rank 1, left: gote's pawn
        {1, 4, -1, 0, 1, 4},    // sente's stand lies at ranks 5..9 only
        {9, 6, 1, 0, 9, 6},     // gote's at ranks 1..5 only
        {1, 5, -1, 0, 11, 7},   // rank 5: the rook
        {1, 6, -1, 0, 11, 7},   // rank 6: rook, then bishop
        {11, 7, -1, 0, 11, 6},  //
        {11, 6, -1, 0, 11, 6},  // the stand's far column holds
        {11, 1, 0, -1, 11, 3},  // pawn up: knight, lance, gold, silver
        {11, 3, -1, 0, 11, 2},  //
        {11, 2, 0, -1, 11, 4},  //
        {11, 4, 1, 0, 11, 5},   //
        {11, 1, 1, 0, 1, 9},    // back onto the board
        {11, 2, 1, -1, 11, 5},  // lance up-left: gold
        {12, 1, 0, 1, 12, 3},   // gote's pawn down: knight
        {12, 3, 1, 0, 12, 2},   //
        {12, 2, 0, 1, 12, 4},   //
        {12, 5, 0, 1, 12, 7},   //
        {12, 7, 0, 1, 12, 7},   // rank 5: rook
        {12, 1, -1, 0, 9, 1},   //
        {5, 5, 1, -1, 6, 4},    // an ordinary step: file +1 is to the left
        {5, 1, 0, -1, 5, 1},    // the rank is clamped
    };
    for (const Case& c : cases) {
        int file = c.file, rank = c.rank;
        StepCursor(file, rank, c.df, c.dr);
        EXPECT_EQ(std::pair(file, rank), std::pair(c.to_file, c.to_rank))
            << "from " << c.file << "," << c.rank << " by " << c.df << "," << c.dr;
    }
}

TEST(InputSquares, EverySlotIsItsOwnPlaceAndEveryStepLandsOnASquareOrASlot) {
    std::set<std::pair<int, int>> reached;
    for (int file = 1; file <= 12; ++file) {
        if (file == 10) continue;
        for (int rank = 1; rank <= (file > 9 ? 7 : 9); ++rank) {
            int f = file, r = rank;
            StepCursor(f, r, 0, 0);
            EXPECT_EQ(std::pair(f, r), std::pair(file, rank));
            for (int df = -1; df <= 1; ++df)
                for (int dr = -1; dr <= 1; ++dr) {
                    f = file, r = rank;
                    StepCursor(f, r, df, dr);
                    const bool square = OnBoard(f, r), slot = (f == 11 || f == 12) && r >= 1 && r <= 7;
                    EXPECT_TRUE(square || slot) << file << "," << rank << " by " << df << "," << dr;
                    reached.insert({f, r});
                }
        }
    }
    EXPECT_EQ(reached.size(), 81u + 14u);
}

std::set<std::pair<int, int>> Marked(const Banmen& b, int file, int rank) {
    bool marks[10][10];
    const int n = MovableSquares(b, b.square(file, rank), file, rank, marks);
    std::set<std::pair<int, int>> out;
    for (int f = 1; f <= 9; ++f)
        for (int r = 1; r <= 9; ++r)
            if (marks[f][r]) out.insert({f, r});
    EXPECT_EQ(n, static_cast<int>(out.size()));
    return out;
}

Banmen Empty() {
    Banmen b;
    for (int f = 1; f <= 9; ++f)
        for (int r = 1; r <= 9; ++r) b.square(f, r) = 0;
    return b;
}

TEST(InputSquares, AKnightsMarksLieTwoRanksForwardOfItsOwner) {
    Banmen b = Empty();
    b.square(5, 5) = Ke;
    b.square(4, 7) = Ke | GoteBit;
    EXPECT_EQ(Marked(b, 5, 5), (std::set<std::pair<int, int>>{{4, 3}, {6, 3}}));
    EXPECT_EQ(Marked(b, 4, 7), (std::set<std::pair<int, int>>{{3, 9}, {5, 9}}));
    b.square(4, 3) = Fu;  // own piece: no mark
    b.square(6, 3) = Fu | GoteBit;
    EXPECT_EQ(Marked(b, 5, 5), (std::set<std::pair<int, int>>{{6, 3}}));
}

TEST(InputSquares, ARooksRaysStopAtTheFirstPieceWhichIsMarkedOnlyWhenAnEnemy) {
    Banmen b = Empty();
    b.square(5, 5) = Hi;
    b.square(5, 3) = Fu;            // own, two up
    b.square(2, 5) = Ke | GoteBit;  // enemy, three right
    b.square(5, 8) = Gi | GoteBit;  // enemy, three down
    std::set<std::pair<int, int>> want = {{5, 4}, {4, 5}, {3, 5}, {2, 5}, {6, 5}, {7, 5},
                                          {8, 5}, {9, 5}, {5, 6}, {5, 7}, {5, 8}};
    EXPECT_EQ(Marked(b, 5, 5), want);
}

// Every target the rules' generator gives a piece is marked, and nothing
// else, over random positions (the generator filters only what the marks
// ignore: check and the drop rules).
TEST(InputSquares, TheMarksAreTheTargetsOfTheGeneratorsMovesOnRandomPositions) {
    std::mt19937 rng(20261219);
    int pieces = 0;
    for (int round = 0; round < 300; ++round) {
        Banmen b = Empty();
        const int count = 4 + static_cast<int>(rng() % 24);
        for (int i = 0; i < count; ++i) {
            const int f = 1 + rng() % 9, r = 1 + rng() % 9;
            int code = 0;
            while (!IsPieceCode(code) || (code & 0xf) == 0) code = 1 + static_cast<int>(rng() % 31);
            b.square(f, r) = static_cast<uint8_t>(code);
        }
        for (int side = 0; side < 2; ++side) {
            b.set_side(side);
            KifuMove moves[MoveBufferSize];
            for (int f = 1; f <= 9; ++f)
                for (int r = 1; r <= 9; ++r) {
                    const int code = b.square(f, r);
                    if (!IsPieceCode(code) || OwnerOf(code) != side) continue;
                    const int n = b.GenerateMoves(moves, f, r);
                    std::set<std::pair<int, int>> targets;
                    for (int i = 0; i < n; ++i) targets.insert({moves[i].to_file, moves[i].to_rank});
                    EXPECT_EQ(Marked(b, f, r), targets) << "code " << code << " on " << f << "," << r << "\n"
                                                        << b.Dump();
                    ++pieces;
                }
        }
    }
    EXPECT_GT(pieces, 2000);
}

}  // namespace
