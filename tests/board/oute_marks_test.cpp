// Marks and the documented cases of the checking-move and evasion generators.
#include <gtest/gtest.h>

#include <map>

#include "tests/board/board_test_util.h"

using namespace boardtest;

namespace {

Sashite g_buf[SashiteBufferSize];

std::vector<Sashite> Checks(const Kyokumen& k) {
    int n = 0;
    std::vector<Sashite> out;
    for (Sashite* m = GenOuteSashite(k, &n, g_buf); m; m = m->next) out.push_back(*m);
    EXPECT_EQ(static_cast<int>(out.size()), n);
    return out;
}

std::vector<Sashite> Evasions(const Kyokumen& k) {
    int n = 0;
    std::vector<Sashite> out;
    for (Sashite* m = GenOuteEscapeSashite(k, &n, g_buf); m; m = m->next) out.push_back(*m);
    EXPECT_EQ(static_cast<int>(out.size()), n);
    return out;
}

// usi -> flags; a move listed twice fails.
std::map<std::string, int> Marks(const std::vector<Sashite>& list) {
    std::map<std::string, int> out;
    for (const Sashite& m : list) EXPECT_TRUE(out.emplace(SashiteToUsi(m), m.flags).second) << SashiteToUsi(m);
    return out;
}

TEST(OuteMarks, PawnDropCheckAndTwoPawns) {
    EXPECT_EQ(Marks(Checks(FromSfen("4k4/9/9/9/9/9/4P4/9/4K4 b P 1"))).count("P*5b"), 0u);
    const auto marks = Marks(Checks(FromSfen("4k4/9/9/9/9/9/4+P4/9/4K4 b P 1")));
    ASSERT_EQ(marks.count("P*5b"), 1u);
    EXPECT_EQ(marks.at("P*5b"), 1);
}

TEST(OuteMarks, LanceDropDistances) {
    const auto marks = Marks(Checks(FromSfen("4k4/9/9/9/9/9/9/9/K8 b L 1")));
    EXPECT_EQ(marks.at("L*5b"), 1);
    EXPECT_EQ(marks.at("L*5c"), 1);
    EXPECT_EQ(marks.at("L*5d"), 0xA);
    EXPECT_EQ(marks.at("L*5f"), 0xC);
    EXPECT_EQ(marks.at("L*5i"), 0xF);
    EXPECT_EQ(marks.size(), 8u);
}

TEST(OuteMarks, DirectAndDiscoveredSilverListedOnce) {
    // Silver 5c between the king 5a and the rook 5e.
    const auto marks = Marks(Checks(FromSfen("4k4/9/4S4/9/4R4/9/9/9/K8 b - 1")));
    // To 4b it checks directly and uncovers the rook; promoting or not (a pair).
    EXPECT_EQ(marks.at("5c4b"), 0x20 | 0xC0 | 1);
    EXPECT_EQ(marks.at("5c4b+"), 0x20 | 0xC0 | 1);
    // Backward it only uncovers the rook at distance 4.
    EXPECT_EQ(marks.at("5c4d"), 0x20 | 0x40 | 3);
    EXPECT_EQ(marks.at("5c4d+"), 0x20 | 0x40 | 3);
    // Moving along the line uncovers nothing; 5b is a direct check by the silver.
    EXPECT_EQ(marks.at("5c5b"), 0x20 | 1);
    EXPECT_EQ(marks.count("5c5d"), 0u);
}

TEST(OuteMarks, PinnedSilverDoesNotCheckOffItsPin) {
    // Silver 5g pinned by the rook 5c against the king 5i; gote's king on 4e.
    const Kyokumen pinned = FromSfen("9/9/4r4/9/5k3/9/4S4/9/4K4 b - 1");
    const Kyokumen free = FromSfen("9/9/9/9/5k3/9/4S4/9/4K4 b - 1");
    EXPECT_EQ(Marks(Checks(pinned)).count("5g4f"), 0u);
    EXPECT_EQ(Marks(Checks(free)).count("5g4f"), 1u);
}

TEST(OuteMarks, KnightUncoveringLance) {
    // Knight 5e between gote's king 5b and sente's lance 5i (distance 7).
    const auto marks = Marks(Checks(FromSfen("9/4k4/9/9/4N4/9/9/9/K3L4 b - 1")));
    EXPECT_EQ(marks.at("5e4c"), 0x20 | 0x40 | 6);
    EXPECT_EQ(marks.at("5e6c"), 0x20 | 0x40 | 6);
    // Promoted on 4c it also attacks 5b directly.
    EXPECT_EQ(marks.at("5e4c+"), 0x20 | 0xC0 | 1);
    EXPECT_EQ(marks.at("5e6c+"), 0x20 | 0xC0 | 1);
}

TEST(Evasion, DoubleCheckOnlyKingMoves) {
    // Knight 4g and rook 5e check the king 5i.
    const Kyokumen k = FromSfen("8k/9/9/9/4r4/9/5n3/3G5/4K4 b G 1");
    const auto list = Evasions(k);
    ASSERT_FALSE(list.empty());
    for (const Sashite& m : list) {
        EXPECT_EQ(m.my_number, 0) << SashiteToUsi(m);
        EXPECT_EQ(m.flags, 1);
    }
    EXPECT_EQ(HasOuteEscape(k), 1);
    EXPECT_EQ(OuteEscapeCount.king_moves, static_cast<int>(list.size()));
    int n = 5;
    EXPECT_EQ(GenOuteEscapeOuteSashite(k, &n, g_buf), nullptr);
    EXPECT_EQ(n, 0);
}

TEST(Evasion, DoubleCheckWithoutKingMoveIsMate) {
    // Rook 9e and bishop 5e check the king 9i; 8i is covered by the silver 7h.
    const Kyokumen k = FromSfen("8k/9/9/9/r3b4/9/9/2s6/K8 b GP 1");
    EXPECT_EQ(Evasions(k).size(), 0u);
    EXPECT_EQ(HasOuteEscape(k), 0);
    EXPECT_EQ(HasOuteEscapeQuick(k), 0);
}

TEST(Evasion, DropsBetweenFromTheKingOutward) {
    // Rook 1i checks the king 5i along rank 9; a sente pawn on file 3.
    const Kyokumen k = FromSfen("4k4/9/9/9/9/9/6P2/9/4K3r b GP 1");
    std::vector<std::string> drops;
    std::vector<int> marks;
    for (const Sashite& m : Evasions(k))
        if (m.from_x == 0) {
            drops.push_back(SashiteToUsi(m));
            marks.push_back(m.flags);
        }
    EXPECT_EQ(drops, (std::vector<std::string>{"P*4i", "G*4i", "G*3i", "P*2i", "G*2i"}));
    EXPECT_EQ(marks, (std::vector<int>{8, 8, 9, 10, 10}));
    EXPECT_EQ(OuteEscapeCount.drop_interpositions[0], 5);
    EXPECT_EQ(OuteEscapeCount.drop_interpositions[1], 2);
    EXPECT_EQ(OuteEscapeCount.drop_interpositions[2], 1);
    EXPECT_EQ(OuteEscapeCount.drop_interpositions[3], 2);
    // The king cannot step back along the checking rank (6i is attacked by x-ray).
    for (const Sashite& m : Evasions(k)) EXPECT_NE(SashiteToUsi(m), "5i6i");
}

TEST(Evasion, KingNextToRookCannotStepAwayAlongItsLine) {
    const Kyokumen k = FromSfen("4k4/9/9/9/9/9/9/9/4Kr3 b - 1");
    const auto marks = Marks(Evasions(k));
    EXPECT_EQ(marks.count("5i4i"), 1u);  // captures the rook
    EXPECT_EQ(marks.count("5i6i"), 0u);
    EXPECT_EQ(marks.count("5i5h"), 1u);
}

TEST(Evasion, PinnedPieceNeitherCapturesNorInterposes) {
    // Gold 5h pinned by the rook 5e; the knight 4g checks.  The gold could
    // take the knight if it were free.
    const Kyokumen pinned = FromSfen("8k/9/9/9/4r4/9/5n3/4G4/4K4 b - 1");
    const Kyokumen free = FromSfen("8k/9/9/9/9/9/5n3/4G4/4K4 b - 1");
    EXPECT_EQ(Marks(Evasions(pinned)).count("5h4g"), 0u);
    const auto free_marks = Marks(Evasions(free));
    ASSERT_EQ(free_marks.count("5h4g"), 1u);
    EXPECT_EQ(free_marks.at("5h4g"), 2);
    EXPECT_EQ(OuteEscapeCount.captures, 1);
}

TEST(PinDirection, Cases) {
    const Kyokumen k = FromSfen("9/9/4r4/9/5k3/9/4S4/9/4K4 b - 1");
    EXPECT_EQ(GetPinDirection(k, 1, 5, 9, 5, 7, k.BanAt(5, 7)), 3);
    EXPECT_EQ(GetPinDirection(k, 0, 5, 9, 5, 7, k.BanAt(5, 7)), -1);
    EXPECT_EQ(GetPinDirection(k, 1, 0, 9, 5, 7, k.BanAt(5, 7)), -1);
    // A lance pins only when it points at the king.
    const Kyokumen l = FromSfen("4l4/9/9/9/9/9/4G4/9/4K3k b - 1");
    EXPECT_EQ(GetPinDirection(l, 1, 5, 9, 5, 7, l.BanAt(5, 7)), 3);
    const Kyokumen l2 = FromSfen("4K4/9/4G4/9/9/9/9/4l4/8k b - 1");
    EXPECT_EQ(GetPinDirection(l2, 1, 5, 1, 5, 3, l2.BanAt(5, 3)), -1);
}

}  // namespace
