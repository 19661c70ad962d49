// Make/unmake cases, the changed-square record, and the king-capture and
// buffer-size faults.
#include <gtest/gtest.h>

#include <random>

#include "tests/board/board_test_util.h"

using namespace boardtest;

namespace {

bool Attacks(const Kyokumen& k, int x, int y, int number, bool direct_only) {
    const EffectEntry& e = k.KikiAt(x, y);
    const int side = (k.koma[number].code & KomaGOTE) ? 1 : 0;
    const int n = direct_only ? e.direct[side] : e.total[side];
    for (int i = 0; i < n; ++i)
        if (e.attackers[side][i] == number) return true;
    return false;
}

TEST(DoSashite, RookForwardKeepsItsFile) {
    Kyokumen k = FromSfen("4k4/9/9/9/9/9/9/4R4/4K4 b - 1");
    const int rook = k.BanAt(5, 8);
    const Kyokumen before = k;
    const Sashite m = Usi(k, "5h5e");
    DoSashite(&k, m, 0);
    EXPECT_EQ(PositionFault(k), "");
    EXPECT_TRUE(Attacks(k, 5, 8, rook, true));    // the square it left
    EXPECT_FALSE(Attacks(k, 5, 5, rook, false));  // not its own square
    EXPECT_TRUE(Attacks(k, 5, 2, rook, true));
    EXPECT_TRUE(Attacks(k, 5, 1, rook, true));
    UndoSashite(&k, m, 0);
    EXPECT_EQ(KyokumenDifference(k, before), "");
}

TEST(DoSashite, RookCaptureOpensTheFileBeyond) {
    Kyokumen k = FromSfen("4k4/9/9/4p4/9/9/9/4R4/4K4 b - 1");
    const int rook = k.BanAt(5, 8);
    DoSashite(&k, Usi(k, "5h5d"), 0);
    EXPECT_EQ(PositionFault(k), "");
    EXPECT_TRUE(Attacks(k, 5, 3, rook, true));
    EXPECT_TRUE(Attacks(k, 5, 2, rook, true));
    EXPECT_TRUE(Attacks(k, 5, 1, rook, true));  // the king, next occupied square
    EXPECT_EQ(k.mochigoma[0][KomaFU], 1);
}

TEST(DoSashite, PawnFilesOnCaptures) {
    // Capturing an unpromoted pawn clears gote's file entry; a tokin does not.
    Kyokumen k = FromSfen("4k4/9/9/9/4p4/4G4/9/9/4K4 b - 1");
    EXPECT_EQ(k.fu_file[1][5], 5);
    DoSashite(&k, Usi(k, "5f5e"), 0);
    EXPECT_EQ(k.fu_file[1][5], 0);
    Kyokumen t = FromSfen("4k4/9/9/9/4+p4/4G4/9/4p4/4K4 w - 1");
    t.teban = 0;
    ASSERT_EQ(t.fu_file[1][5], 8);
    DoSashite(&t, Usi(t, "5f5e"), 0);
    EXPECT_EQ(t.fu_file[1][5], 8);
}

TEST(DoSashite, DropUsesTheTopOfTheStack) {
    Kyokumen k = FromSfen("4k4/9/9/9/9/9/9/9/4K4 b 2G 1");
    const int top = MochiTop(k, KomaKIN);
    const Sashite d = Usi(k, "G*5e");
    EXPECT_EQ(d.my_number, top);
    DoSashite(&k, d, 0);
    EXPECT_EQ(k.BanAt(5, 5), top);
    EXPECT_NE(MochiTop(k, KomaKIN), top);
    UndoSashite(&k, d, 0);
    EXPECT_EQ(MochiTop(k, KomaKIN), top);
}

TEST(DoSashite, PassChangesOnlyTheSide) {
    InitChangedSquareLists();
    Kyokumen k = FromSfen("startpos");
    const Kyokumen before = k;
    const Sashite pass = MakePassSashite(0);
    DoSashite(&k, pass, 1);
    EXPECT_EQ(ChangedSquarePly, 0);
    EXPECT_EQ(k.teban, 1);
    k.teban = 0;
    EXPECT_EQ(KyokumenDifference(k, before), "");
    k.teban = 1;
    UndoSashite(&k, pass, 1);
    EXPECT_EQ(KyokumenDifference(k, before), "");
}

// Brute-force changes of the attacker sets between two positions.
struct Change {
    int count[2];
    int index[2];
};
Change Diff(const Kyokumen& a, const Kyokumen& b, int sq) {
    Change c{};
    for (int s = 0; s < 2; ++s) {
        c.count[s] = b.kiki[sq].total[s] - a.kiki[sq].total[s];
        for (int i = 0; i < b.kiki[sq].total[s]; ++i) c.index[s] += b.kiki[sq].attackers[s][i] + 1;
        for (int i = 0; i < a.kiki[sq].total[s]; ++i) c.index[s] -= a.kiki[sq].attackers[s][i] + 1;
    }
    return c;
}

TEST(ChangedSquares, RecordedMovesListTheSquaresThatMatter) {
    std::mt19937 rng(4242);
    const char* const starts[] = {
        "startpos",
        "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1",
    };
    int checked = 0;
    for (const char* sfen : starts) {
        InitChangedSquareLists();
        Kyokumen k = FromSfen(sfen);
        std::vector<Sashite> made;
        for (int ply = 0; ply < 40; ++ply) {
            std::vector<Sashite> moves = LegalMoves(&k);
            if (moves.empty()) break;
            const Sashite m = moves[rng() % moves.size()];
            const Kyokumen before = k;
            const int side = k.teban, other = side ^ 1;
            const int p = ChangedSquarePly;
            DoSashite(&k, m, 1);
            made.push_back(m);
            ASSERT_EQ(ChangedSquarePly, p + 1);
            std::set<int> want;
            for (int sq = 0; sq < 81; ++sq) {
                const Change c = Diff(before, k, sq);
                const ChangedSquare& r = ChangedSquareList.squares[p][sq];
                EXPECT_EQ(r.count_change[0], c.count[0]);
                EXPECT_EQ(r.count_change[1], c.count[1]);
                EXPECT_EQ(r.index_change[0], c.index[0]);
                EXPECT_EQ(r.index_change[1], c.index[1]);
                EXPECT_EQ(r.x, sq / 9 + 1);
                EXPECT_EQ(r.y, sq % 9 + 1);
                if (c.count[side] < 0 || c.count[other] > 0 || (c.count[other] == 0 && c.index[other] != 0))
                    want.insert(sq);
            }
            std::set<int> got;
            int n = 0;
            for (const ChangedSquare* r = ChangedSquareList.ply[p].head; r; r = r->next, ++n)
                got.insert(KikiIndex(r->x, r->y));
            EXPECT_EQ(n, ChangedSquareList.ply[p].count);
            EXPECT_EQ(got, want) << SashiteToUsi(m);
            ++checked;
            if (made.size() >= 30) {
                // Unmake steps the ply back and records nothing.
                while (!made.empty()) {
                    UndoSashite(&k, made.back(), 1);
                    made.pop_back();
                }
                EXPECT_EQ(ChangedSquarePly, 0);
                EXPECT_EQ(KyokumenDifference(k, FromSfen(sfen)), "");
            }
        }
    }
    EXPECT_GT(checked, 50);
}

TEST(ChangedSquares, OnlyOwnAttackersAddedLeavesSquaresOut) {
    InitChangedSquareLists();
    Kyokumen k = FromSfen("4k4/9/9/9/9/9/9/9/4K3R b - 1");
    // The rook rises on an empty file: it gains squares nobody else attacks.
    DoSashite(&k, Usi(k, "1i1e"), 1);
    for (const ChangedSquare* r = ChangedSquareList.ply[0].head; r; r = r->next)
        EXPECT_FALSE(r->x == 1 && r->y <= 4) << int(r->x) << int(r->y);
}

#ifdef NDEBUG
// More recorded plies than the record holds (debug builds assert instead):
// the plies beyond are not recorded, nothing outside the record is written,
// and the ply count still comes back.
TEST(ChangedSquares, BeyondTheLastPlyRecordsNothing) {
    InitChangedSquareLists();
    Kyokumen k = FromSfen("4k4/9/9/9/9/9/9/9/R3K4 b - 1");
    std::vector<Sashite> made;
    for (int i = 0; i < ChangedSquarePlies + 6; ++i) {
        // Rook and king shuffle: 9i-9h and 5a-5b and back.
        const char* usi = (i % 4 == 0) ? "9i9h" : (i % 4 == 1) ? "5a5b" : (i % 4 == 2) ? "9h9i" : "5b5a";
        const Sashite m = Usi(k, usi);
        DoSashite(&k, m, 1);
        made.push_back(m);
    }
    EXPECT_EQ(ChangedSquarePly, ChangedSquarePlies + 6);
    EXPECT_EQ(PositionFault(k), "");
    while (!made.empty()) {
        UndoSashite(&k, made.back(), 1);
        made.pop_back();
    }
    EXPECT_EQ(ChangedSquarePly, 0);
}
#endif

// A pseudo-legal capture of the king (the search may try one): the king
// leaves the board without entering a hand, nothing outside the hand counts
// is written, and the unmake restores the position.
TEST(Faults, KingCaptureStaysInsideTheHands) {
    Kyokumen k = FromSfen("4k4/9/9/9/4R4/9/9/9/4K4 b - 1");  // gote's king left in check
    const Kyokumen before = k;
    const Sashite cap = Usi(k, "5e5a");
    ASSERT_EQ(KomaKind(cap.his_koma), KomaOU);
    DoSashite(&k, cap, 0);
    for (int kind = 0; kind < 8; ++kind) EXPECT_EQ(k.mochigoma[0][kind], 0);
    EXPECT_EQ(k.mochi_nonpawn[0], 0);
    for (int s = 0; s < 2; ++s)
        for (int f = 0; f < 10; ++f) EXPECT_EQ(k.fu_file[s][f], before.fu_file[s][f]);
    EXPECT_EQ(k.koma[1].x, KomaNotInPlay);
    EXPECT_EQ(PositionFault(k), "");
    UndoSashite(&k, cap, 0);
    EXPECT_EQ(KyokumenDifference(k, before), "");
    // With an x-ray beyond the king: a rook behind it on the file.
    Kyokumen x = FromSfen("9/4k4/9/9/4R4/9/9/9/4K4 b - 1");
    const Kyokumen xb = x;
    const Sashite c2 = Usi(x, "5e5b");
    DoSashite(&x, c2, 0);
    EXPECT_EQ(PositionFault(x), "");
    UndoSashite(&x, c2, 0);
    EXPECT_EQ(KyokumenDifference(x, xb), "");
    // The move check refuses a king drop without reading past the hand counts.
    Sashite drop{};
    drop.from_x = 0;
    drop.to_x = 5;
    drop.to_y = 5;
    drop.my_koma = 0x20 | KomaOU;
    drop.his_number = NumberNASHI;
    DebugCapture c;
    EXPECT_EQ(CheckSashite(before, drop), 1);
    SetSashiteNumbers(before, &drop);
    EXPECT_EQ(drop.my_number, -1);
}

// Generators write only into buffers of the sizes the headers give.
TEST(Faults, BuffersHoldTheLargestLists) {
    static Sashite buf[SashiteBufferSize];
    const char* const heavy[] = {
        "R8/2K1S1SSk/4B4/9/9/9/9/9/1L1L1L3 b RBGSNLP3g3n17p 1",
        "8k/9/9/9/9/9/9/9/K8 b 2R2B4G4S4N4L18P 1",
        "+R+R+B+B5/k8/9/9/9/9/9/9/K8 b 4G4S4N4L18P 1",
    };
    for (const char* sfen : heavy) {
        const Kyokumen k = FromSfen(sfen);
        int n = 0;
        GenAllSashite(k, &n, buf);
        EXPECT_LE(n, SashiteBufferSize);
        EXPECT_GT(n, 300) << sfen;
        int m = 0;
        GenOuteSashite(k, &m, buf);
        EXPECT_LE(m, n + 200);
    }
    // One piece: a dragon in the middle of an empty board has the most moves.
    const Kyokumen d = FromSfen("8k/9/9/9/4+R4/9/9/9/K8 b - 1");
    Sashite one[KomaSashiteBufferSize];
    EXPECT_EQ(GenKomaSashite(d, 5, 5, one), 20);
    // The bound in the header: board moves at most 340, drops at most 7 x 81.
    EXPECT_GE(SashiteBufferSize, 340 + 7 * 81);
}

}  // namespace
