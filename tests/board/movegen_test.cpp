// The plain generators' rules and orders, and the SFEN and USI helpers.
#include <gtest/gtest.h>

#include <set>

#include "tests/board/board_test_util.h"

using namespace boardtest;

namespace {

Sashite g_buf[SashiteBufferSize];

std::vector<std::string> All(const Kyokumen& k) {
    int n = 0;
    std::vector<std::string> out;
    for (Sashite* m = GenAllSashite(k, &n, g_buf); m; m = m->next) out.push_back(SashiteToUsi(*m));
    EXPECT_EQ(static_cast<int>(out.size()), n);
    return out;
}

std::vector<std::string> Starting(const std::vector<std::string>& moves, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& m : moves)
        if (m.rfind(prefix, 0) == 0) out.push_back(m);
    return out;
}

TEST(GenAllSashite, StartPosition) {
    const Kyokumen k = FromSfen("startpos");
    int n = 0;
    Sashite* head = GenAllSashite(k, &n, g_buf);
    ASSERT_EQ(n, 30);
    EXPECT_EQ(head, &g_buf[0]);
    EXPECT_EQ(head->prev, nullptr);
    EXPECT_EQ(g_buf[29].next, nullptr);
    EXPECT_EQ(g_buf[1].prev, &g_buf[0]);
    EXPECT_EQ(SashiteToUsi(*head), "5i6h");
    EXPECT_EQ(head->my_number, 0);
    EXPECT_EQ(head->his_number, NumberNASHI);
    EXPECT_EQ(head->flags, 0);
}

TEST(GenAllSashite, PromotionRules) {
    // Rook 4d -> 4c: the promoting node only.
    EXPECT_EQ(Starting(All(FromSfen("k8/9/9/5R3/9/9/9/9/K8 b - 1")), "4d4c"), (std::vector<std::string>{"4d4c+"}));
    // Silver 4d -> 4c: promoting first, then not.
    EXPECT_EQ(Starting(All(FromSfen("k8/9/9/5S3/9/9/9/9/K8 b - 1")), "4d4c"),
              (std::vector<std::string>{"4d4c+", "4d4c"}));
    // Knight to rank 2: promoting only; to rank 3: both.
    EXPECT_EQ(All(FromSfen("k8/9/9/5N3/9/9/9/9/8K b - 1")).size(), 2u + 3u);  // 3b+, 5b+ and three king steps
    EXPECT_EQ(Starting(All(FromSfen("k8/9/9/5N3/9/9/9/9/8K b - 1")), "4d5b"), (std::vector<std::string>{"4d5b+"}));
    EXPECT_EQ(Starting(All(FromSfen("k8/9/9/9/5N3/9/9/9/8K b - 1")), "4e5c"),
              (std::vector<std::string>{"4e5c+", "4e5c"}));
    // Pawn: one node, promoting exactly in the camp; lance: no plain move to rank 1.
    EXPECT_EQ(Starting(All(FromSfen("k8/9/9/5P3/9/9/9/9/8K b - 1")), "4d"), (std::vector<std::string>{"4d4c+"}));
    EXPECT_EQ(Starting(All(FromSfen("k8/9/9/5L3/9/9/9/9/8K b - 1")), "4d"),
              (std::vector<std::string>{"4d4c+", "4d4c", "4d4b+", "4d4b", "4d4a+"}));
    // Gote mirrors all of it.
    EXPECT_EQ(Starting(All(FromSfen("k8/9/9/9/9/3r5/9/9/8K w - 1")), "6f6g"), (std::vector<std::string>{"6f6g+"}));
}

TEST(GenAllSashite, DropRules) {
    const auto moves = All(FromSfen("k8/9/9/9/9/9/5P3/9/8K b PNL 1"));
    const auto pawn = Starting(moves, "P*");
    for (const std::string& m : pawn) {
        EXPECT_NE(m[3], 'a') << m;  // never on rank 1
        EXPECT_NE(m[2], '4') << m;  // file 4 holds a sente pawn
    }
    EXPECT_EQ(pawn.size(), 8u * 8u - 1u);  // 8 free files x ranks 2..9, minus the king's square 1i
    for (const std::string& m : Starting(moves, "N*")) EXPECT_GT(m[3], 'b') << m;
    for (const std::string& m : Starting(moves, "L*")) EXPECT_GT(m[3], 'a') << m;
    // Drops come first, by kind rook .. pawn; then the pieces by index.
    EXPECT_EQ(moves.front().substr(0, 2), "N*");
    // A promoted pawn on the file does not block the drop.
    const auto t = All(FromSfen("k8/9/9/9/9/9/5+P3/9/8K b P 1"));
    EXPECT_EQ(Starting(t, "P*4").size(), 7u);
}

TEST(GenAllSashite, KingSeesOnlyDirectEffects) {
    // Gote's rook checks along rank 5; 6e (behind the king) is attacked only
    // by x-ray, so the king may be generated moving there.
    const Kyokumen k = FromSfen("8k/9/9/9/R3K4/9/9/9/9 w - 1");
    (void)k;
    const Kyokumen s = FromSfen("8k/9/9/9/r3K4/9/9/9/9 b - 1");
    const auto moves = All(s);
    EXPECT_EQ(Starting(moves, "5e4e").size(), 1u);
    EXPECT_EQ(Starting(moves, "5e6e").size(), 0u);  // 6e: direct attack of the rook
    const Kyokumen x = FromSfen("8k/9/9/9/4K3r/9/9/9/9 b - 1");
    EXPECT_EQ(Starting(All(x), "5e6e").size(), 1u);  // behind the king: x-ray only
}

TEST(GenAllSashite, NoMoveGivesNone) {
    // Nothing in hand and no piece that can move: none, count 0.
    int n = 7;
    EXPECT_EQ(GenAllSashite(FromSfen("k8/9/9/9/9/9/9/9/9 b - 1"), &n, g_buf), nullptr);
    EXPECT_EQ(n, 0);
    n = 7;
    EXPECT_EQ(GenAllSashite(FromSfen("k8/9/9/9/9/9/9/9/9 w - 1"), &n, g_buf) != nullptr, true);
}

TEST(GenKomaSashite, OnePiece) {
    const Kyokumen k = FromSfen("k8/9/9/5S3/9/9/9/3p5/8K b - 1");
    Sashite out[KomaSashiteBufferSize];
    const int n = GenKomaSashite(k, 4, 4, out);
    std::vector<std::string> got;
    for (int i = 0; i < n; ++i) got.push_back(SashiteToUsi(out[i]));
    // Silver steps forward, forward +1 file, back +1 file, back -1 file, forward -1 file.
    EXPECT_EQ(got, (std::vector<std::string>{"4d4c+", "4d4c", "4d5c+", "4d5c", "4d5e", "4d3e", "4d3c+", "4d3c"}));
    EXPECT_EQ(GenKomaSashite(k, 5, 5, out), 0);  // empty
    EXPECT_EQ(GenKomaSashite(k, 6, 8, out), 0);  // enemy
    EXPECT_EQ(GenKomaSashite(k, 0, 5, out), 0);  // frame
    // The king is not tested against effects here.
    const Kyokumen c = FromSfen("8k/9/9/9/r3K4/9/9/9/9 b - 1");
    const int kn = GenKomaSashite(c, 5, 5, out);
    EXPECT_EQ(kn, 8);
}

TEST(UnlinkSashite, Cases) {
    Sashite b[3]{};
    Sashite* head = LinkSashiteBuffer(b, 3);
    EXPECT_EQ(UnlinkSashite(nullptr, head), head);
    head = UnlinkSashite(&b[1], head);
    EXPECT_EQ(head, &b[0]);
    EXPECT_EQ(b[0].next, &b[2]);
    EXPECT_EQ(b[2].prev, &b[0]);
    EXPECT_EQ(b[1].next, &b[2]);  // the node keeps its links
    head = UnlinkSashite(&b[0], head);
    EXPECT_EQ(head, &b[2]);
    EXPECT_EQ(b[2].prev, nullptr);
    EXPECT_EQ(UnlinkSashite(&b[2], head), nullptr);
}

TEST(Sfen, RoundTripAndErrors) {
    const char* const good[] = {
        "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1",
        "4k4/9/9/9/9/9/9/9/4K4 b RBGSNLPrbgsnlp 1",
        "8k/9/9/9/9/9/9/9/9 b 18P 1",
        // The side to move in check, and a check blocked by a piece between.
        "4k4/9/9/9/4R4/9/9/9/4K4 w - 1",
        "4k4/4p4/9/9/4R4/9/9/9/4K4 b - 1",
    };
    for (const char* s : good) {
        Kyokumen k;
        std::string e;
        ASSERT_TRUE(KyokumenFromSfen(s, &k, &e)) << s << ": " << e;
        EXPECT_EQ(KyokumenToSfen(k), s);
        EXPECT_EQ(PositionFault(k), "");
    }
    Kyokumen prefixed;
    EXPECT_TRUE(KyokumenFromSfen("sfen 4k4/9/9/9/9/9/9/9/4K4 b - 1", &prefixed, nullptr));
    // Each refusal with its reason.
    struct Bad {
        const char* sfen;
        const char* reason;
    };
    const Bad bad[] = {
        {"", "position needs board, side to move and hands"},
        {"4k4/9/9/9/9/9/9/9/4K4", "position needs board, side to move and hands"},
        {"4k4/9/9/9/9/9/9/9/4K4 x - 1", "side to move must be 'b' or 'w', not \"x\""},
        {"4k4/9/9/9/9/9/9/9 b - 1", "board must have 9 ranks of 9 squares"},
        {"4k4/9/9/9/9/9/9/9/4K5 b - 1", "rank 9 has more than 9 squares"},
        {"4k4/9/9/9/9/9/9/9/4K3 b - 1", "board must have 9 ranks of 9 squares"},
        {"4k4/9/9/9/9/9/9/9/4X4 b - 1", "unknown piece letter 'X'"},
        {"4k4/9/9/9/9/9/9/9/4+K4 b - 1", "piece 'K' cannot be promoted"},
        {"4k4/9/9/9/9/9/9/9/4K4 b K 1", "bad piece in hand 'K'"},
        {"4k4/9/9/9/9/9/9/9/4K4 b 3R 1", "too many rooks (3, at most 2)"},
        {"4k4/9/9/9/9/9/9/9/4K4 b 19P 1", "hand count too large in \"19P\""},
        {"4k4/9/9/9/9/9/9/9/4K4 b - x", "bad move number \"x\""},
        {"4k4/9/9/9/9/9/9/9/4K4 b - 1 2", "unexpected text after the move number: \"2\""},
        {"P3k4/9/9/9/9/9/9/9/4K4 b - 1", "a pawn or lance on its last rank can never move"},
        {"4k4/N8/9/9/9/9/9/9/4K4 b - 1", "a knight on its last two ranks can never move"},
        {"4k4/9/9/9/9/9/P8/P8/4K4 b - 1", "two unpromoted pawns of one side on a file"},
        {"4k4/9/9/9/9/9/9/9/3KK4 b - 1", "more than one king of a side"},
        {"4k4/9/9/9/9/9/9/9/4K4 b 2 1", "hand ends with a count: \"2\""},
        {"4k4/9/9/9/9/9/9/9/4K4+ b - 1", "board must have 9 ranks of 9 squares"},
        // The side not to move in check: by a distant rook, by a knight, and
        // sente's king with gote to move.
        {"4k4/9/9/9/4R4/9/9/9/4K4 b GPrb 1", "gote's king is in check with sente to move"},
        {"4k4/9/3N5/9/9/9/9/9/4K4 b - 1", "gote's king is in check with sente to move"},
        {"4k4/9/9/9/4r4/9/9/9/4K4 w - 1", "sente's king is in check with gote to move"},
    };
    for (const Bad& b : bad) {
        Kyokumen k;
        std::string e;
        EXPECT_FALSE(KyokumenFromSfen(b.sfen, &k, &e)) << b.sfen;
        EXPECT_NE(e.find(b.reason), std::string::npos) << b.sfen << ": " << e;
    }
}

TEST(Usi, ParseAndFormat) {
    const Kyokumen k = FromSfen("4k4/9/9/9/9/9/9/1B5R1/4K4 b P 1");
    Sashite s{};
    EXPECT_TRUE(UsiToSashite(k, "8h2b+", &s));
    EXPECT_EQ(s.promote, 1);
    EXPECT_EQ(SashiteToUsi(s), "8h2b+");
    EXPECT_TRUE(UsiToSashite(k, "P*5e", &s));
    EXPECT_EQ(s.from_x, 0);
    EXPECT_EQ(SashiteToUsi(s), "P*5e");
    const char* const bad[] = {"",     "5i",     "5i5i",   "9a9b", "5i5j",  "G*5e",
                               "P*5i", "5i4h++", "2h3h+x", "p*5e", "2h3h+", "5i4h+"};
    for (const char* b : bad) EXPECT_FALSE(UsiToSashite(k, b, &s)) << b;
}

}  // namespace
