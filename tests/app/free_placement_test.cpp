// Free placement in the edit modes: a lifted piece put on a square or a
// stand, with the occupant's way out and the king's rules, and the right
// button's turn of a piece.
#include "app/view/free_placement.h"

#include <gtest/gtest.h>

namespace {

// The even start with the piece of (file, rank) taken out as the view does
// when it lifts it; the lifted code is returned in piece.
Banmen Lifted(int file, int rank, int& piece) {
    Banmen b = HirateBanmen();
    b.hand(0, Hi) = 1;
    b.hand(1, Fu) = 2;
    if (OnBoard(file, rank)) {
        piece = b.square(file, rank);
        b.square(file, rank) = 0;
    } else {
        piece = rank + (file == 12 ? GoteBit : 0);
        --b.cell(file, rank);
    }
    return b;
}

TEST(FreePlacement, PlacementsTable) {
    struct Case {
        const char* what;
        int from_file, from_rank, to_file, to_rank;
        bool placed;
        // Expected after: target square, source square (board sources), and
        // one hand count (side, kind, count).
        int target, source, hand_side, hand_kind, hand_count;
    } cases[] = {
        {"stand rook onto an empty square", 11, Hi, 5, 5, true, Hi, -1, 0, Hi, 0},
        {"stand rook onto gote's pawn: the pawn joins sente's stand", 11, Hi, 5, 3, true, Hi, -1, 0, Fu, 1},
        {"gote's stand pawn onto sente's bishop: the bishop joins gote's stand", 12, Fu, 8, 8, true, Fu | GoteBit, -1,
         1, Ka, 1},
        {"stand rook onto gote's king: refused", 11, Hi, 5, 1, false, Ou | GoteBit, -1, 0, Hi, 0},
        {"board bishop onto gote's rook: the two swap", 8, 8, 8, 2, true, Ka, Hi | GoteBit, 0, Hi, 1},
        {"board king onto gote's gold: a king may displace", 5, 9, 4, 1, true, Ou, Ki | GoteBit, 0, Ki, 0},
        {"board gold onto the king: the two swap", 4, 9, 5, 9, true, Ki, Ou, 0, Ki, 0},
        {"board king onto a stand: refused", 5, 9, 11, 0, false, 0, -1, 0, Ou, 0},
        {"board silver onto gote's stand", 3, 9, 12, Fu, true, 0, -1, 1, Gi, 1},
        {"gote's rook onto sente's stand counts for sente", 8, 2, 11, 0, true, 0, -1, 0, Hi, 2},
        {"board piece back onto its own square", 7, 7, 7, 7, true, Fu, -1, 0, Fu, 0},
    };
    for (const Case& c : cases) {
        int piece = 0;
        Banmen b = Lifted(c.from_file, c.from_rank, piece);
        const Banmen before = b;
        EXPECT_EQ(PlaceFreely(b, c.from_file, c.from_rank, piece, c.to_file, c.to_rank), c.placed) << c.what;
        if (!c.placed) {
            EXPECT_TRUE(b == before) << c.what;
            continue;
        }
        if (OnBoard(c.to_file, c.to_rank)) {
            EXPECT_EQ(b.square(c.to_file, c.to_rank), c.target) << c.what;
        }
        if (c.source >= 0) {
            EXPECT_EQ(b.square(c.from_file, c.from_rank), c.source) << c.what;
        }
        EXPECT_EQ(b.hand(c.hand_side, c.hand_kind), c.hand_count) << c.what;
    }
}

TEST(FreePlacement, APromotedOccupantGoesToTheStandUnpromoted) {
    Banmen b = HirateBanmen();
    b.square(5, 5) = Ry | GoteBit;
    b.hand(0, Fu) = 1;
    --b.hand(0, Fu);
    ASSERT_TRUE(PlaceFreely(b, 11, Fu, Fu, 5, 5));
    EXPECT_EQ(b.square(5, 5), Fu);
    EXPECT_EQ(b.hand(0, Hi), 1);
    EXPECT_EQ(b.hand(0, Fu), 0);
}

TEST(FreePlacement, RightClicksCycleASilverAndTurnAGoldOrAKing) {
    int code = Gi;
    const int want[] = {Ng, Gi | GoteBit, Ng | GoteBit, Gi};
    for (int expected : want) {
        code = TurnedPiece(code);
        EXPECT_EQ(code, expected);
    }
    EXPECT_EQ(TurnedPiece(Ki), Ki | GoteBit);
    EXPECT_EQ(TurnedPiece(Ki | GoteBit), Ki);
    EXPECT_EQ(TurnedPiece(Ou), Ou | GoteBit);
    EXPECT_EQ(TurnedPiece(Hi | GoteBit), Ry | GoteBit);
    EXPECT_EQ(TurnedPiece(Ry | GoteBit), Hi);
    EXPECT_EQ(TurnedPiece(0), 0);
}

}  // namespace
