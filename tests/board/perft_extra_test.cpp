// Engine perft counts derived from the reference generator (no hard-coded
// engine numbers), and the coarse existence tests answering 1 where the
// generators they stand for find nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/board/perft.h"
#include "tests/board/board_test_util.h"
#include "tools/refshogi/refshogi.h"

using namespace boardtest;

namespace {

// The moves the engine's generators leave out by design: the non-promoting
// twin of an unpromoted rook or bishop moving from or into the enemy camp,
// and of a pawn moving into it.
bool LeftOutByEngine(int side, const refshogi::Move& m) {
    if (m.from < 0 || m.promote) return false;
    auto zone = [side](int sq) { return side == 0 ? refshogi::RankOf(sq) <= 3 : refshogi::RankOf(sq) >= 7; };
    if (m.piece == refshogi::kRook || m.piece == refshogi::kBishop) return zone(m.from) || zone(m.to);
    if (m.piece == refshogi::kPawn) return zone(m.to);
    return false;
}

// Leaf count of the tree the engine should walk: every legal move by the
// rules, pawn-drop mates kept, the left-out twins removed at every level.
std::uint64_t ExpectedEnginePerft(refshogi::Position* p, int depth) {
    std::vector<refshogi::Move> moves;
    p->LegalMoves(&moves, /*include_pawn_drop_mate=*/true);
    std::uint64_t n = 0;
    for (const refshogi::Move& m : moves) {
        if (LeftOutByEngine(p->side(), m)) continue;
        if (depth <= 1) {
            ++n;
            continue;
        }
        p->Make(m);
        n += ExpectedEnginePerft(p, depth - 1);
        p->Unmake(m);
    }
    return n;
}

TEST(EnginePerftExtra, CountsFollowFromTheReferenceMinusTheOmissions) {
    struct Case {
        const char* sfen;
        int depth;
    };
#ifdef SR_SANITIZED
    const Case cases[] = {{"startpos", 3}, {"3lkl3/3p1p3/4G4/9/9/9/9/9/4K4 b P 1", 3}};
#else
    const Case cases[] = {
        {"startpos", 4},
        {"l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1", 2},
        {"3lkl3/3p1p3/4G4/9/9/9/9/9/4K4 b P 1", 3},
        {"4k4/9/9/9/R8/9/9/9/4K4 b B 1", 3},
    };
#endif
    for (const Case& c : cases) {
        Kyokumen k = FromSfen(c.sfen);
        refshogi::Position p;
        std::string error;
        ASSERT_TRUE(p.SetSfen(c.sfen, &error)) << error;
        for (int d = 1; d <= c.depth; ++d) {
            EXPECT_EQ(EnginePerft(&k, d), ExpectedEnginePerft(&p, d)) << c.sfen << " depth " << d;
            // The walk leaves the position as it found it.
            ASSERT_EQ(KyokumenDifference(k, FromSfen(c.sfen)), "") << c.sfen;
        }
    }
    // The published counts of the start position by the rules.
    refshogi::Position start;
    std::string error;
    ASSERT_TRUE(start.SetSfen("startpos", &error));
    EXPECT_EQ(refshogi::PerftCount(&start, 3), 25470u);
}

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
