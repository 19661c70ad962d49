// Record list operations, the walkers, repetition and the move-list lines.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "record_test_util.h"

namespace {

using rt::Play;
using rt::Sfen;

TEST(KifuList, EmptyRecord) {
    KifuList list;
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(list.GetNode(0), list.head());
    EXPECT_EQ(list.GetNode(1), nullptr);
    EXPECT_EQ(list.GetNode(-1), nullptr);
    EXPECT_EQ(list.RemoveLast(), nullptr);
    EXPECT_EQ(list.head()->move.type, NodeHead);
    EXPECT_EQ(list.head()->move.piece, 8);
}

TEST(KifuList, AppendNumbersTextsAndCopy) {
    KifuList list;
    Banmen b;
    Play(list, b, "7g7f 3c3d 8h2b+ 3a2b");
    ASSERT_EQ(list.count(), 5);
    EXPECT_EQ(list.GetNode(2)->text, "△３四歩");
    EXPECT_EQ(list.GetNode(2)->number, 2);
    EXPECT_EQ(list.GetNode(3)->text, "▲２二角成");
    EXPECT_EQ(list.GetNode(4)->text, "△同　銀");
    EXPECT_EQ(list.GetNode(4), list.tail());
    KifuList copy(list);
    ASSERT_EQ(copy.count(), 5);
    for (int i = 1; i < 5; ++i) {
        EXPECT_NE(copy.GetNode(i), list.GetNode(i));
        EXPECT_EQ(copy.GetNode(i)->text, list.GetNode(i)->text);
        EXPECT_EQ(copy.GetNode(i)->move, list.GetNode(i)->move);
        EXPECT_EQ(copy.GetNode(i)->previous, copy.GetNode(i - 1));
    }
    KifuNode* last = list.RemoveLast();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->text, "△同　銀");
    EXPECT_EQ(list.count(), 4);
    EXPECT_EQ(list.tail()->next, nullptr);
    delete last;
    list.Clear();
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(list.tail(), list.head());
}

TEST(KifuList, WalkersPassOverResultNodes) {
    KifuList list;
    Banmen b;
    Play(list, b, "7g7f 3c3d 2g2f");
    KifuMove resign;
    resign.Set(0, 0, 0, 0, 0x18, 0, 0, NodeToryo);
    list.Append(resign, b, 0);
    EXPECT_EQ(list.tail()->text, "△投了");
    Banmen end = b;
    // Three nodes back: the resignation and two moves.
    ASSERT_EQ(UndoKifuMoves(b, list.tail(), 3), 1);
    EXPECT_EQ(ToSfen(b), "lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 1");
    ASSERT_EQ(RedoKifuMoves(b, list.GetNode(1), 10), 1);
    EXPECT_EQ(b, end);
    // A stored move that is illegal in the replayed position stops the replay.
    Banmen start;
    KifuNode* n2 = list.GetNode(2);
    n2->move.to_rank = 5;  // 3c3e: a pawn cannot move two squares
    Banmen pos = start;
    EXPECT_EQ(RedoKifuMoves(pos, list.head(), 10), 0);
    EXPECT_EQ(ToSfen(pos), "lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 1");
}

// Rook shuffles: both sides move their rooks back and forth.
const char* const Shuffle = "2h3h 8b7b 3h2h 7b8b";

TEST(KifuList, RepetitionOfFourGivesSennichite) {
    KifuList list;
    Banmen b;
    Play(list, b, Shuffle);
    Play(list, b, Shuffle);
    EXPECT_EQ(list.CheckSennichite(b), 0) << "three occurrences";
    Play(list, b, Shuffle);
    EXPECT_EQ(list.CheckSennichite(b), NodeSennichite);
}

TEST(KifuList, PerpetualCheckBySenteAndGote) {
    // Sente's rook checks along ranks 1 and 2 while gote's king steps
    // between 5a and 4b.
    KifuList list;
    Banmen b = Sfen("4k4/9/9/9/9/9/9/9/R3K4 b - 1");
    Play(list, b, "9i9a");
    for (int i = 0; i < 2; ++i) Play(list, b, "5a4b 9a9b 4b5a 9b9a");
    EXPECT_EQ(list.CheckSennichite(b), 0) << "three occurrences";
    Play(list, b, "5a4b 9a9b 4b5a 9b9a");
    EXPECT_EQ(list.CheckSennichite(b), NodeSenteOute);

    // Colours exchanged: gote checks continuously.
    KifuList list2;
    Banmen g = Sfen("4k3r/9/9/9/9/9/9/9/4K4 w - 1");
    Play(list2, g, "1a1i");
    for (int i = 0; i < 4; ++i) Play(list2, g, "5i6h 1i1h 6h5i 1h1i");
    EXPECT_EQ(list2.CheckSennichite(g), NodeGoteOute);
}

// One quiet move inside the span of the four occurrences makes the checks no
// longer continuous: a plain repetition.  A quiet move before the first of
// the four does not count.
TEST(KifuList, PerpetualCheckNeedsEveryPositionOfTheSpan) {
    const char* checks = "5a4b 9a9b 4b5a 9b9a";
    const char* quiet = "5a4b 9a9c 4b5a 9c9a";  // 9c gives no check
    struct {
        const char* cycles[4];
        int want;
    } cases[] = {
        {{checks, quiet, checks, checks}, NodeSennichite},
        {{checks, checks, checks, quiet}, NodeSennichite},
        {{quiet, checks, checks, checks}, NodeSenteOute},
    };
    for (const auto& c : cases) {
        KifuList list;
        Banmen b = Sfen("4k4/9/9/9/9/9/9/9/R3K4 b - 1");
        Play(list, b, "9i9a");
        for (const char* cycle : c.cycles) Play(list, b, cycle);
        // The position after 9i9a comes back after every cycle: the four
        // occurrences ending now span the last three cycles.
        EXPECT_EQ(list.CheckSennichite(b), c.want) << c.cycles[0] << " / " << c.cycles[3];
    }
}

TEST(KifuList, RepetitionComparesTheSideToMove) {
    // Sente's gold walks a triangle (three moves) while gote's king steps
    // back and forth (two moves): the placement with the gold on 9i and the
    // king on 1a comes back with alternating sides to move.
    const char* cycle = "9i8h 1a1b 8h8i 1b1a 8i9i 1a1b 9i8h 1b1a 8h8i 1a1b 8i9i 1b1a";
    const char* first5 = "9i8h 1a1b 8h8i 1b1a 8i9i";
    KifuList list;
    Banmen b = Sfen("8k/9/9/9/9/9/9/9/G3K4 b - 1");
    Play(list, b, cycle);
    Play(list, b, first5);
    // The placement occurred four times (plies 0, 5, 12, 17), but with gote
    // to move only twice: no repetition.
    ASSERT_EQ(ToSfen(b), "8k/9/9/9/9/9/9/9/G3K4 w - 1");
    EXPECT_EQ(list.CheckSennichite(b), 0);
    Play(list, b, "1a1b 9i8h 1b1a 8h8i 1a1b 8i9i 1b1a");
    Play(list, b, cycle);
    Play(list, b, first5);
    // Plies 5, 17, 29 and 41 with gote to move.
    EXPECT_EQ(list.CheckSennichite(b), NodeSennichite);
}

TEST(KifuList, PositionKeysDifferByHand) {
    Banmen a = Sfen("4k4/9/9/9/9/9/9/9/4K4 b 2P 1");
    Banmen c = Sfen("4k4/9/9/9/9/9/9/9/4K4 b L 1");
    std::uint32_t ka[2], kc[2];
    a.PositionKey(ka);
    c.PositionKey(kc);
    EXPECT_FALSE(ka[0] == kc[0] && ka[1] == kc[1]);
    // The square pairs stay inside their class: gote's dragon on 1i and two
    // rooks in sente's hand use different pairs.
    Banmen f = Sfen("4k4/9/9/9/9/9/9/9/4K3+r b - 1");
    Banmen h = Sfen("4k4/9/9/9/9/9/9/9/4K4 b 2R 1");
    std::uint32_t kf[2], kh[2];
    f.PositionKey(kf);
    h.PositionKey(kh);
    EXPECT_FALSE(kf[0] == kh[0] && kf[1] == kh[1]);
    // Every piece on every square has a key of its own.
    std::set<std::pair<std::uint32_t, std::uint32_t>> seen;
    for (int code : {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 14, 15, 17, 18, 19, 20, 21, 22, 23, 25, 26, 27, 28, 30, 31})
        for (int r = 1; r <= 9; ++r)
            for (int file = 1; file <= 9; ++file) {
                Banmen one;
                for (int rr = 1; rr <= 9; ++rr)
                    for (int ff = 1; ff <= 9; ++ff) one.square(ff, rr) = 0;
                one.square(file, r) = static_cast<std::uint8_t>(code);
                std::uint32_t k[2];
                one.PositionKey(k);
                EXPECT_TRUE(seen.insert({k[0], k[1]}).second) << code << " " << file << r;
            }
}

TEST(KifuList, MarkerNodesDoNotCountTwice) {
    KifuList list;
    Banmen b;
    Play(list, b, Shuffle);
    Play(list, b, Shuffle);
    KifuMove matta;
    matta.Set(0, 0, 0, 0, 8, 0, 0, NodeMatta);
    list.Append(matta, b, 0);
    // The start position three times: the marker leaves the position as it is.
    EXPECT_EQ(list.CheckSennichite(b), 0);
}

TEST(KifuList, WriteTextFillsTheSink) {
    KifuList list;
    Banmen b;
    Play(list, b, "7g7f 3c3d");
    rt::RecordingSink sink;
    sink.lines = {"old"};
    list.WriteText(sink);
    ASSERT_EQ(sink.lines.size(), 3u);
    EXPECT_EQ(sink.lines[0], "=== 棋譜 ===");
    EXPECT_EQ(sink.lines[1], "1手：▲７六歩");
    EXPECT_EQ(sink.lines[2], "2手：△３四歩");
    KifuMove resign;
    resign.Set(0, 0, 0, 0, 8, 0, 0, NodeToryo);
    list.Append(resign, b, 0);
    list.WriteText(sink);
    ASSERT_EQ(sink.lines.size(), 4u);
    EXPECT_EQ(sink.lines[3], "3手：▲投了");
}

}  // namespace
