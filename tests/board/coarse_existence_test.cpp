// The coarse existence tests, HasOuteSashite and HasOuteEscapeQuick, answer 1
// where the generators they stand for find nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/board/board_test_util.h"
#include "tools/refshogi/refshogi.h"

using namespace boardtest;

namespace {

// HasOuteSashite skips the pin tests: a pinned knight that could check
// makes it answer 1 though no checking move is legal.
TEST(CoarseTests, HasOuteSashiteIgnoresPins) {
    // Sente's knight on 5h is pinned by gote's rook on 5c; from 4f it would
    // check gote's king on 3d.
    const Kyokumen pinned = FromSfen("9/9/4r4/6k2/9/9/9/4N4/4K4 b - 1");
    static Sashite buf[SashiteBufferSize];
    int n = -1;
    EXPECT_EQ(GenOuteSashite(pinned, &n, buf), nullptr);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(HasOuteSashite(pinned), 1);
    // Without the rook the jump is a real check.
    const Kyokumen free = FromSfen("9/9/9/6k2/9/9/9/4N4/4K4 b - 1");
    n = 0;
    ASSERT_NE(GenOuteSashite(free, &n, buf), nullptr);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(SashiteToUsi(buf[0]), "5h4f");
    // With nothing that could check, it answers 0.
    EXPECT_EQ(HasOuteSashite(FromSfen("9/9/9/6k2/9/9/9/9/4K4 b - 1")), 0);
}

// HasOuteEscapeQuick ignores the last-rank rule: a pawn in hand "could"
// interpose on rank 1, so it answers 1 where the king is mated.
TEST(CoarseTests, HasOuteEscapeQuickIgnoresTheLastRank) {
    // Sente's king on 9a, checked along rank 1 by gote's rook on 5a; 9b and
    // 8b are covered by gote's golds; sente holds only a pawn.
    const Kyokumen k = FromSfen("K3r4/9/gg7/9/9/9/9/9/8k b P 1");
    ASSERT_TRUE(IsOute(k, 0));
    static Sashite buf[SashiteBufferSize];
    int n = -1;
    EXPECT_EQ(GenOuteEscapeSashite(k, &n, buf), nullptr);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(HasOuteEscape(k), 0);
    EXPECT_EQ(HasOuteEscapeQuick(k), 1);
    refshogi::Position p;
    std::string error;
    ASSERT_TRUE(p.SetSfen(KyokumenToSfen(k), &error)) << error;
    std::vector<refshogi::Move> legal;
    p.LegalMoves(&legal, true);
    EXPECT_TRUE(legal.empty());
    // With a silver in hand instead, interposing is real.
    const Kyokumen s = FromSfen("K3r4/9/gg7/9/9/9/9/9/8k b S 1");
    n = 0;
    GenOuteEscapeSashite(s, &n, buf);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(HasOuteEscape(s), 1);
    EXPECT_EQ(HasOuteEscapeQuick(s), 1);
}

}  // namespace
