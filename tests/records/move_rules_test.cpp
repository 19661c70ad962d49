// Legality codes, the generator (perft from the even start against the known
// counts), check, pawn-drop mate, no legal move and edit validity.
#include <gtest/gtest.h>

#include "record_test_util.h"

namespace {

using rt::Sfen;
using rt::Usi;

// Legal moves: pseudo-legal moves that leave the own king safe and are no
// pawn-drop mate.
int LegalMoves(const Banmen& b, KifuMove* out) {
    KifuMove all[MoveBufferSize];
    const int n = b.GenerateMoves(all);
    int k = 0;
    for (int i = 0; i < n; ++i) {
        Banmen c = b;
        if (!c.DoMove(all[i], 1)) continue;
        if (c.IsInCheck(b.side())) continue;
        if (all[i].IsDrop() && (all[i].piece & 0xf) == Fu && c.IsUchifuzume(all[i])) continue;
        out[k++] = all[i];
    }
    return k;
}

long long Perft(const Banmen& b, int depth) {
    KifuMove moves[MoveBufferSize];
    const int n = LegalMoves(b, moves);
    if (depth == 1) return n;
    long long total = 0;
    for (int i = 0; i < n; ++i) {
        Banmen c = b;
        c.DoMove(moves[i], 1);
        total += Perft(c, depth - 1);
    }
    return total;
}

TEST(MoveRules, PerftFromEvenStartMatchesKnownCounts) {
    Banmen b;
    EXPECT_EQ(Perft(b, 1), 30);
    EXPECT_EQ(Perft(b, 2), 900);
    EXPECT_EQ(Perft(b, 3), 25470);
#ifndef SR_SANITIZED
    EXPECT_EQ(Perft(b, 4), 719731);
#endif
}

TEST(MoveRules, KnownMoveCountsWithDrops) {
    struct Case {
        const char* sfen;
        int legal;
    };
    // The well-known generator stress position (207 moves) and the position
    // with the most legal moves (593).
    const Case cases[] = {
        {"l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1", 207},
        {"R8/2K1S1SSk/4B4/9/9/9/9/9/1L1L1L3 b RBGSNLP3g3n17p 1", 593},
    };
    for (const Case& c : cases) {
        KifuMove moves[MoveBufferSize];
        EXPECT_EQ(LegalMoves(Sfen(c.sfen), moves), c.legal) << c.sfen;
    }
}

TEST(MoveRules, EvenStartGeneratesThirtyPlainMoves) {
    Banmen b;
    KifuMove moves[MoveBufferSize];
    const int n = b.GenerateMoves(moves);
    EXPECT_EQ(n, 30);
    for (int i = 0; i < n; ++i) {
        EXPECT_FALSE(moves[i].IsDrop());
        EXPECT_EQ(moves[i].promote, 0);
    }
}

TEST(MoveRules, KnightJumpsToEdgeFilesAreGenerated) {
    // Sente knight on 2e can jump to 1c and 3c; on 8e to 9c and 7c.
    Banmen b = Sfen("4k4/9/9/9/1N5N1/9/9/9/4K4 b - 1");
    KifuMove moves[MoveBufferSize];
    int n = b.GenerateMoves(moves, 2, 5, 1, 3, 255, 255, 255);
    EXPECT_EQ(n, 2) << "non-promoting and promoting jump to 1c";
    n = b.GenerateMoves(moves, 8, 5, 9, 3, 255, 255, 255);
    EXPECT_EQ(n, 2) << "non-promoting and promoting jump to 9c";
    // Gote's knight the same way.
    Banmen g = Sfen("4k4/9/9/9/1n5n1/9/9/9/4K4 w - 1");
    n = g.GenerateMoves(moves, 2, 5, 1, 7, 255, 255, 255);
    EXPECT_EQ(n, 2);
    n = g.GenerateMoves(moves, 8, 5, 9, 7, 255, 255, 255);
    EXPECT_EQ(n, 2);
    // To the second-last rank only the promotion exists.
    Banmen c = Sfen("4k4/9/9/1N7/9/9/9/9/4K4 b - 1");
    n = c.GenerateMoves(moves, 8, 4, 9, 2, 255, 255, 255);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(moves[0].promote, 1);
}

TEST(MoveRules, OnlyKnightJumpToEdgeFileSavesTheKing) {
    // Sente's king on 9i is checked along file 9 by gote's rook; the only
    // answer is the knight jump 8g-9e to the edge file.
    Banmen b = Sfen("r3k4/9/9/9/9/9/1N7/1P7/KL7 b - 1");
    ASSERT_TRUE(b.IsInCheck(0));
    EXPECT_EQ(b.HasLegalMove(), 1);
    KifuMove moves[MoveBufferSize];
    EXPECT_EQ(b.GenerateMoves(moves, 8, 7, 9, 5, 255, 255, 255), 1);
}

struct LegalCase {
    const char* sfen;
    const char* usi;
    int promote_flag;
    int loose;   // IsLegalMove(m, 0)
    int strict;  // IsLegalMove(m, 1) with the flag as given
};

TEST(MoveRules, LegalityCodes) {
    const LegalCase cases[] = {
        // A knight to rank 2 must promote; to rank 3 from rank 5 may.
        {"4k4/9/9/4N4/9/9/9/9/4K4 b - 1", "5d4b", 0, 2, 0},
        {"4k4/9/9/4N4/9/9/9/9/4K4 b - 1", "5d4b", 1, 2, 2},
        {"4k4/9/9/9/4N4/9/9/9/4K4 b - 1", "5e4c", 0, 3, 3},
        // A gold into the zone: 1; a promoted silver anywhere: 1.
        {"4k4/9/9/4G4/9/9/9/9/4K4 b - 1", "5d5c", 0, 1, 1},
        {"4k4/9/9/9/4+S4/9/9/9/4K4 b - 1", "5e5d", 0, 1, 1},
        // A lance to rank 1 without promotion; a rook outside the zone with it.
        {"4k4/9/L8/9/9/9/9/9/4K4 b - 1", "9c9a", 0, 2, 0},
        {"4k4/9/9/9/9/9/9/1R7/4K4 b - 1", "8h8e", 1, 1, 0},
        // A rook over a piece; the same ray empty (own king left attacked is fine).
        {"4k4/9/9/9/1p7/9/9/1R7/4K4 b - 1", "8h8c", 0, 0, 0},
        {"4k4/9/9/9/9/9/9/1R7/4K4 b - 1", "8h8c", 0, 3, 3},
        // Drops: a pawn beside an own promoted pawn, beside an own pawn (二歩),
        // on the last rank, a knight on rank 2.
        {"4k4/9/9/9/9/4+P4/9/9/4K4 b P 1", "P*5e", 0, 1, 1},
        {"4k4/9/9/9/9/4P4/9/9/4K4 b P 1", "P*5e", 0, 0, 0},
        {"4k4/9/9/9/9/9/9/9/4K4 b P 1", "P*1a", 0, 0, 0},
        {"4k4/9/9/9/9/9/9/9/4K4 b N 1", "N*1b", 0, 0, 0},
        {"4k4/9/9/9/9/9/9/9/4K4 b N 1", "N*1c", 0, 1, 1},
        // A drop with the promote flag is refused when strict.
        {"4k4/9/9/9/9/9/9/9/4K4 b G 1", "G*5e", 1, 1, 0},
        // A null move and a wrong shape.
        {"4k4/9/9/9/4G4/9/9/9/4K4 b - 1", "5e3e", 0, 0, 0},
    };
    for (const LegalCase& c : cases) {
        Banmen b = Sfen(c.sfen);
        KifuMove m;
        ASSERT_TRUE(FromUsi(c.usi, b, m)) << c.usi;
        m.promote = static_cast<std::uint8_t>(c.promote_flag);
        EXPECT_EQ(b.IsLegalMove(m, 0), c.loose) << c.sfen << " " << c.usi;
        EXPECT_EQ(b.IsLegalMove(m, 1), c.strict) << c.sfen << " " << c.usi;
    }
}

// A lance runs forward only: a step of one or two squares back, or any
// other square behind it, is no move in the legality test or the generator,
// for either colour.
TEST(MoveRules, LanceMovesForwardOnly) {
    const struct {
        const char* sfen;
        int forward;  // the rank step ahead
    } cases[] = {
        {"k8/9/9/9/4L4/9/9/9/K8 b - 1", -1},
        {"k8/9/9/9/4l4/9/9/9/K8 w - 1", +1},
    };
    for (const auto& c : cases) {
        const Banmen b = Sfen(c.sfen);
        const int lance = b.square(5, 5);
        KifuMove moves[MoveBufferSize];
        const int n = b.GenerateMoves(moves, 5, 5);
        bool generated[10] = {};
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(moves[i].to_file, 5) << c.sfen;
            generated[moves[i].to_rank] = true;
        }
        for (int r = 1; r <= 9; ++r) {
            if (r == 5) continue;
            const bool ahead = (r - 5) * c.forward > 0;
            KifuMove m;
            m.Set(5, 5, 5, r, lance, 0, 0, NodeMove);
            EXPECT_EQ(b.IsLegalMove(m, 0) != 0, ahead) << c.sfen << " to rank " << r;
            EXPECT_EQ(generated[r], ahead) << c.sfen << " to rank " << r;
        }
    }
}

TEST(MoveRules, WrongColourIsIllegal) {
    Banmen b;
    KifuMove m;
    m.Set(3, 3, 3, 4, 0, 0, 0, 0);
    ASSERT_EQ(b.CompleteMove(m), 1);
    EXPECT_EQ(b.IsLegalMove(m, 0), 0);
    b.set_side(1);
    EXPECT_EQ(b.IsLegalMove(m, 0), 1);
}

TEST(MoveRules, CheckTest) {
    EXPECT_EQ(Sfen("4k4/9/9/9/9/9/9/9/4K4 b - 1").IsInCheck(0), 0);
    EXPECT_EQ(Sfen("4k4/9/9/9/4r4/9/9/9/4K4 b - 1").IsInCheck(0), 1);  // rook on the file
    EXPECT_EQ(Sfen("4k4/9/9/9/4r4/9/4P4/9/4K4 b - 1").IsInCheck(0), 0);
    EXPECT_EQ(Sfen("4k4/9/9/9/9/9/5n3/9/4K4 b - 1").IsInCheck(0), 1);    // knight
    EXPECT_EQ(Sfen("4k4/9/9/9/9/9/9/4l4/4K4 b - 1").IsInCheck(0), 1);    // lance in front
    EXPECT_EQ(Sfen("4k4/9/9/9/9/9/9/9/l3K4 b - 1").IsInCheck(0), 0);     // lance beside
    EXPECT_EQ(Sfen("4k4/9/9/9/9/9/9/9/4K3+l b - 1").IsInCheck(0), 0);    // promoted lance, distant
    EXPECT_EQ(Sfen("4k4/9/9/9/9/9/9/3+l5/4K4 b - 1").IsInCheck(0), 1);   // promoted lance diag-forward = gold
    EXPECT_EQ(Sfen("8b/9/9/9/9/9/9/9/K3k4 b - 1").IsInCheck(0), 1);      // bishop on the long diagonal
    EXPECT_EQ(Sfen("k3+r4/9/9/9/9/9/9/9/4K4 b - 1").IsInCheck(0), 1);    // dragon, distant on the file
    EXPECT_EQ(Sfen("k8/9/9/9/9/9/9/9/+r3K4 b - 1").IsInCheck(0), 1);     // dragon, distant on the rank
    EXPECT_EQ(Sfen("k8/9/9/9/+r8/9/9/9/4K4 b - 1").IsInCheck(0), 0);     // dragon, distant on a diagonal
    EXPECT_EQ(Sfen("k3+r4/9/9/9/4p4/9/9/9/4K4 b - 1").IsInCheck(0), 0);  // dragon, blocked
    EXPECT_EQ(Sfen("4k4/9/9/9/9/9/9/9/K3+R4 w - 1").IsInCheck(1), 1);    // gote king, sente dragon
    EXPECT_EQ(Sfen("4k4/4P4/9/9/9/9/9/9/4K4 w - 1").IsInCheck(1), 1);    // gote king, sente pawn
    EXPECT_EQ(Sfen("4k4/9/9/9/9/9/9/9/9 b - 1").IsInCheck(0), 0);        // no king
}

TEST(MoveRules, PawnDropMate) {
    // Gote king 1a, escape squares covered: 2a by sente's gold on 3a? Use:
    // king 1a, sente silver 2c covers 1b? The pawn on 1b is protected by the
    // lance on 1i, 2a and 2b are taken by the sente gold on 3b.
    Banmen b = Sfen("8k/6G2/9/9/9/9/9/9/K7L b P 1");
    KifuMove drop = Usi(b, "P*1b");
    Banmen after = b;
    ASSERT_EQ(after.DoMove(drop, 1), 1);
    EXPECT_EQ(after.IsUchifuzume(drop), 1);

    // The same with gote's silver on 2c able to take the pawn safely is not.
    Banmen c = Sfen("8k/6G2/7s1/9/9/9/9/9/K7L b P 1");
    drop = Usi(c, "P*1b");
    after = c;
    ASSERT_EQ(after.DoMove(drop, 1), 1);
    EXPECT_EQ(after.IsUchifuzume(drop), 0);

    // A pawn drop that is no check is never a pawn-drop mate.
    Banmen d = Sfen("8k/6G2/9/9/9/9/9/9/K7L b P 1");
    drop = Usi(d, "P*1c");
    after = d;
    ASSERT_EQ(after.DoMove(drop, 1), 1);
    EXPECT_EQ(after.IsUchifuzume(drop), 0);

    // The one answer to the pawn's check is gote's knight 2a taking it on
    // 1c, a jump to the edge file: no pawn-drop mate.
    Banmen f = Sfen("6Gnl/6G1k/9/7P1/9/9/9/9/K7L b P 1");
    drop = Usi(f, "P*1c");
    after = f;
    ASSERT_EQ(after.DoMove(drop, 1), 1);
    ASSERT_TRUE(after.IsInCheck(1));
    EXPECT_EQ(after.IsUchifuzume(drop), 0);
    // Without the knight it is one.
    Banmen g = Sfen("6G1l/6G1k/9/7P1/9/9/9/9/K7L b P 1");
    drop = Usi(g, "P*1c");
    after = g;
    ASSERT_EQ(after.DoMove(drop, 1), 1);
    EXPECT_EQ(after.IsUchifuzume(drop), 1);
}

TEST(MoveRules, NoLegalMove) {
    // Sente king on 9i mated: gote gold on 9h protected by the gote lance.
    Banmen b = Sfen("4k4/9/9/9/9/9/l8/g8/K8 b - 1");
    EXPECT_EQ(b.HasLegalMove(), 0);
    Banmen c = Sfen("4k4/9/9/9/9/9/9/g8/K8 b - 1");
    EXPECT_EQ(c.HasLegalMove(), 1);  // the king takes the gold
    // Played out: a gold dropped on 5b, held by the pawn on 5c, mates; on
    // 4b it does not.
    KifuList list;
    Banmen d = Sfen("4k4/9/4P4/9/9/9/9/9/4K4 b G 1");
    Banmen e = d;
    rt::Play(list, d, "G*5b");
    EXPECT_EQ(d.IsInCheck(1), 1);
    EXPECT_EQ(d.HasLegalMove(), 0);
    rt::Play(list, e, "G*4b");
    EXPECT_EQ(e.IsInCheck(1), 1);
    EXPECT_EQ(e.HasLegalMove(), 1);
}

TEST(MoveRules, EditValidity) {
    EXPECT_EQ(Banmen().IsValidForPlay(), 1);
    // Both kings attacked: refused; only the side not to move in check: fine.
    Banmen both = Sfen("4k4/4R4/9/9/9/9/9/4r4/4K4 b - 1");
    both.FillKomaBox();
    EXPECT_EQ(both.IsValidForPlay(), 0);
    Banmen one = Sfen("4k4/4R4/9/9/9/9/9/9/4K4 b - 1");
    one.FillKomaBox();
    EXPECT_EQ(one.IsValidForPlay(), 1);
    // Only the side to move in check: fine as well (it must answer the check).
    Banmen mover = Sfen("4k4/9/9/9/9/9/9/4r4/4K4 b - 1");
    mover.FillKomaBox();
    ASSERT_TRUE(mover.IsInCheck(0));
    EXPECT_EQ(mover.IsValidForPlay(), 1);
    // A mate problem without sente's king.
    Banmen tsume = Sfen("4k4/9/9/9/9/9/9/9/9 b - 1");
    tsume.FillKomaBox();
    tsume.set_code(TsumeShogi);
    EXPECT_EQ(tsume.IsValidForPlay(), 1);
    tsume.set_code(OtherPosition);
    EXPECT_EQ(tsume.IsValidForPlay(), 0);
    // Two pawns on a file, a pawn on the last rank, a king in hand.
    Banmen nifu = Sfen("4k4/9/9/9/4P4/9/4P4/9/4K4 b - 1");
    nifu.FillKomaBox();
    EXPECT_EQ(nifu.IsValidForPlay(), 0);
    Banmen dead = Sfen("P3k4/9/9/9/9/9/9/9/4K4 b - 1");
    dead.FillKomaBox();
    EXPECT_EQ(dead.IsValidForPlay(), 0);
    Banmen king_hand = Sfen("4k4/9/9/9/9/9/9/9/4K4 b - 1");
    king_hand.hand(0, Ou) = 1;
    EXPECT_EQ(king_hand.IsValidForPlay(), 0);
}

TEST(MoveRules, GeneratorNeverWritesPastItsCapacity) {
    Banmen b;
    KifuMove moves[8];
    EXPECT_EQ(b.GenerateMoves(moves, 8, 255, 255, 255, 255, 255, 255, 255), 8);
}

TEST(MoveRules, CompleteMove) {
    Banmen b;
    KifuMove m;
    m.Set(7, 7, 7, 6, 0, 0, 0, 5);
    EXPECT_EQ(b.CompleteMove(m), 1);
    EXPECT_EQ(m.piece, Fu);
    EXPECT_EQ(m.type, NodeMove);
    m.Set(5, 5, 5, 4, 0, 0, 0, 0);
    EXPECT_EQ(b.CompleteMove(m), 0);  // empty origin
    m.Set(11, Fu, 5, 5, 0, 0, 0, 0);
    EXPECT_EQ(b.CompleteMove(m), 0);  // nothing in hand
    // To the box: the to-rank becomes the unpromoted kind.
    Banmen e = Sfen("4k4/9/9/9/4+R4/9/9/9/4K4 b - 1");
    m.Set(5, 5, 13, 0, 0, 0, 0, 0);
    EXPECT_EQ(e.CompleteMove(m), 1);
    EXPECT_EQ(m.to_rank, Hi);
}

}  // namespace
