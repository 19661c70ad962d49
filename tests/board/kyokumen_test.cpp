// Set-up, effect records and make/unmake.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <utility>

#include "tests/board/board_test_util.h"

using namespace boardtest;

namespace {

// Checks the records a position keeps side by side (cells, slots, line table, pawn files, hand
// counts, attacker lists), first on small boards with known answers, then over long random games.
// InitKyokumen or FromSfen sets a position up, and PositionFault returns its first inconsistency
// as text. That self-check is tried on deliberately spoiled copies, because the playouts rely on
// it after each make. The playouts also save a copy of the position before each make, and the
// unmakes, taken in reverse order, must give those copies back.
TEST(Kyokumen, StartPosition) {
    Kyokumen k;
    InitKyokumen(&k);
    EXPECT_EQ(k.BanAt(5, 9), 0);
    EXPECT_EQ(k.koma[0].code, 0x28);
    EXPECT_EQ(k.BanAt(5, 1), 1);
    EXPECT_EQ(k.koma[1].code, 0x48);
    EXPECT_EQ(k.teban, 0);
    for (int s = 0; s < 2; ++s) {
        for (int kind = 0; kind < 8; ++kind) EXPECT_EQ(k.mochigoma[s][kind], 0);
        EXPECT_EQ(k.mochi_nonpawn[s], 0);
        // fu_file holds the rank of the side's unpromoted pawn on that file, here 7 for sente and
        // 3 for gote.
        for (int f = 1; f <= 9; ++f) EXPECT_EQ(k.fu_file[s][f], s == 0 ? 7 : 3);
    }
    // 2-7: the rook directly, no x-ray; 2-6: the pawn directly, the rook by x-ray.
    const EffectEntry& e27 = k.KikiAt(2, 7);
    // total counts direct and x-ray attackers together, so 1 and 1 leaves no x-ray. Direct
    // attackers stand first in the list.
    ASSERT_EQ(e27.direct[0], 1);
    EXPECT_EQ(e27.attackers[0][0], 2);
    EXPECT_EQ(e27.total[0], 1);
    const EffectEntry& e26 = k.KikiAt(2, 6);
    EXPECT_EQ(e26.direct[0], 1);
    EXPECT_EQ(e26.total[0], 2);
    EXPECT_EQ(e26.attackers[0][0], 29);
    EXPECT_EQ(e26.attackers[0][1], 2);
    // An x-ray reaches no further than the piece in front could go itself: the pawn on 2-7 attacks
    // only 2-6, so the rook behind it gets nothing on 2-5, though that square is empty.
    EXPECT_EQ(k.KikiAt(2, 5).total[0], 0);
    // The start position through SFEN: the same pieces and effect counts
    // (SFEN set-up numbers the slots in reading order).
    Kyokumen s = FromSfen("startpos");
    for (int x = 1; x <= 9; ++x)
        for (int y = 1; y <= 9; ++y) {
            EXPECT_EQ(s.CodeAt(x, y), k.CodeAt(x, y));
            // The attacker lists hold slot numbers, which differ between the two set-ups, so only
            // the counts can be compared.
            for (int side = 0; side < 2; ++side) {
                EXPECT_EQ(s.KikiAt(x, y).direct[side], k.KikiAt(x, y).direct[side]);
                EXPECT_EQ(s.KikiAt(x, y).total[side], k.KikiAt(x, y).total[side]);
            }
        }
    EXPECT_EQ(PositionFault(s), "");
    EXPECT_EQ(KyokumenToSfen(k), "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1");
}

TEST(Kyokumen, FrameLinesLookingOutwardNameThemselves) {
    Kyokumen k;
    InitKyokumen(&k);
    // line gives, for a cell and a direction, the number of the first occupied cell that way. A
    // frame cell looking off the board has nothing to meet and holds its own number. Direction 3
    // runs towards smaller y: from (5, 0) it leaves the board, from (5, 10) it meets the king on
    // 5-9.
    EXPECT_EQ(k.line[BanCell(0, 5)][0], k.BanAt(0, 5));
    EXPECT_EQ(k.line[BanCell(10, 10)][5], k.BanAt(10, 10));
    EXPECT_EQ(k.line[BanCell(5, 0)][3], k.BanAt(5, 0));
    // Inward the frame sees the first piece.
    EXPECT_EQ(k.line[BanCell(5, 10)][3], 0);  // sente's king on 5-9
}

TEST(Kyokumen, XrayRules) {
    // Two sente rooks on file 5: the back one sees the whole file beyond the
    // front one up to and including the next piece, by x-ray.
    Kyokumen k = FromSfen("4k4/9/4p4/9/9/4R4/9/4R4/K8 b - 1");
    const int front = k.BanAt(5, 6), back = k.BanAt(5, 8);
    for (int y = 5; y >= 3; --y) {
        const EffectEntry& e = k.KikiAt(5, y);
        // The counts are asserted before the entries are read, since an entry at or past total
        // means nothing.
        ASSERT_EQ(e.direct[0], 1) << y;
        ASSERT_EQ(e.total[0], 2) << y;
        EXPECT_EQ(e.attackers[0][0], front);
        EXPECT_EQ(e.attackers[0][1], back);
    }
    // Gote's pawn on 5-3 is the last square either rook attacks; neither the direct line nor the
    // x-ray passes it.
    EXPECT_EQ(k.KikiAt(5, 2).total[0], 0);
    // A rook checking along a rank attacks the square behind the king by x-ray.
    Kyokumen c = FromSfen("9/9/9/9/R3k4/9/9/9/K8 w - 1");
    const EffectEntry& behind = c.KikiAt(4, 5);
    EXPECT_EQ(behind.direct[0], 0);
    EXPECT_EQ(behind.total[0], 1);
    // The x-ray through a king is one square deep: the rook on 9-5 covers 4-5 behind the king on
    // 5-5, but not 3-5.
    EXPECT_EQ(c.KikiAt(3, 5).total[0], 0);
}

TEST(Kyokumen, NotInPlaySlotsStayOut) {
    Kyokumen k = FromSfen("4k4/9/9/9/9/9/9/9/4K4 b RP 1");
    // A slot in neither hand nor board must be named by no cell and no attacker list, or make and
    // unmake would work on a piece that does not exist.
    for (int i = 0; i < KomaCount; ++i) {
        if (k.koma[i].x != KomaNotInPlay) continue;
        for (int c = 0; c < BanCellCount; ++c) EXPECT_NE(k.ban[c], i);
        for (const EffectEntry& e : k.kiki)
            for (int s = 0; s < 2; ++s)
                for (int j = 0; j < e.total[s]; ++j) EXPECT_NE(e.attackers[s][j], i);
    }
    // The set-up hands out the lowest slot of a kind first: rooks start at slot 2 and pawns at 22.
    // With one rook in the SFEN, slot 3 stays out of play.
    EXPECT_EQ(MochiTop(k, KomaHISHA), 2);
    EXPECT_EQ(MochiTop(k, KomaFU), 22);
    EXPECT_EQ(k.koma[3].x, KomaNotInPlay);
}

// The self-check finds each kind of fault make and unmake could leave.
TEST(KyokumenIsOk, NamesTheFirstFault) {
    // All four silvers are off the board: two in sente's hand, one in gote's, one not in play.
    // This gives the hand cases below something to spoil.
    const Kyokumen whole = FromSfen("ln1gkg1nl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LN1GKG1NL b 2Ss 1");
    ASSERT_EQ(PositionFault(whole), "");
    const int rook = whole.BanAt(2, 8), pawn = whole.BanAt(2, 7);
    struct Case {
        const char* name;
        void (*spoil)(Kyokumen*);
        const char* reason;
    };
    // Each row breaks one record and leaves the others as they were, so the check has to notice
    // the disagreement. A wrong hand count shows from both sides: one silver slot taken away from
    // a count of 2, or the count raised to 3 over two slots. The lambdas capture nothing, as a
    // plain function pointer requires, and so look the pieces up again.
    const Case cases[] = {
        {"side", [](Kyokumen* k) { k->teban = 2; }, "teban"},
        {"empty entry", [](Kyokumen* k) { k->koma[NumberNASHI].code = KomaFU; }, "koma[40]"},
        {"frame entry", [](Kyokumen* k) { k->ban[BanCell(0, 4)] = NumberNASHI; }, "ban[0][4]"},
        {"cell under a piece", [](Kyokumen* k) { k->ban[BanCell(2, 7)] = NumberNASHI; }, "not in ban"},
        {"piece moved in koma only", [](Kyokumen* k) { k->koma[k->BanAt(2, 7)].y = 6; }, "ban[2][7]"},
        {"kind of a slot", [](Kyokumen* k) { k->koma[k->BanAt(2, 7)].code = KomaKIN | KomaSENTE; }, "slot's kind"},
        {"hand piece off the hand", [](Kyokumen* k) { k->koma[MochiTop(*k, KomaGIN)].x = KomaNotInPlay; },
         "slots in hand"},
        {"hand stack repeats",
         [](Kyokumen* k) {
             // A kind's stack starts in mochi_list at the kind's first slot number.
             int* stack = k->mochi_list + KomaSlotTable.first[KomaGIN];
             stack[1] = stack[0];
         },
         "stands twice"},
        {"hand count", [](Kyokumen* k) { k->mochigoma[0][KomaGIN] = 3; }, "slots in hand"},
        {"non-pawn count", [](Kyokumen* k) { k->mochi_nonpawn[1] = 0; }, "mochi_nonpawn[1]"},
        {"pawn file", [](Kyokumen* k) { k->fu_file[0][5] = 0; }, "fu_file"},
        {"line table", [](Kyokumen* k) { k->line[BanCell(5, 5)][3] = NumberNASHI; }, "line"},
        {"direct count", [](Kyokumen* k) { ++k->kiki[KikiIndex(5, 5)].direct[0]; }, "kiki.direct"},
        {"total count", [](Kyokumen* k) { --k->kiki[KikiIndex(2, 6)].total[0]; }, "kiki.total"},
    };
    // Each case starts from a fresh copy, so faults do not pile up and hide one another.
    for (const Case& c : cases) {
        Kyokumen k = whole;
        c.spoil(&k);
        const std::string why = PositionFault(k);
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": \"" << why << "\"";
    }
    // The attacker order: 2-6 has the pawn directly and the rook behind it.
    Kyokumen k = whole;
    EffectEntry& e = k.kiki[KikiIndex(2, 6)];
    ASSERT_EQ(e.total[0], 2);
    ASSERT_EQ(e.attackers[0][0], pawn);
    ASSERT_EQ(e.attackers[0][1], rook);
    // The swap leaves both counts right and puts the x-ray rook in the direct place, so only a
    // check of the order can find it.
    std::swap(e.attackers[0][0], e.attackers[0][1]);
    EXPECT_NE(PositionFault(k).find("kiki.attackers"), std::string::npos) << PositionFault(k);
}

#ifdef SR_SANITIZED
// The sanitizer build checks the position after every make and unmake and
// stops the program with the fault.
TEST(KyokumenIsOkDeathTest, MakeAndUnmakeCheckThePosition) {
    // In this style the child process runs the test again from its start instead of going on from
    // a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Kyokumen k = FromSfen("startpos");
    const Sashite m = Usi(k, "2g2f");
    // The move stays on file 2, so it cannot repair the entry of file 5 before the check runs.
    k.fu_file[0][5] = 0;
    EXPECT_DEATH(DoSashite(&k, m, 0), "DoSashite 2g2f: position self-check failed: fu_file");
    // The make above ran in the child process only; here k is still unmoved. Its pawn file is put
    // right before the real make.
    k.fu_file[0][5] = 7;
    DoSashite(&k, m, 0);
    k.mochi_nonpawn[0] = 1;
    EXPECT_DEATH(UndoSashite(&k, m, 0), "UndoSashite 2g2f: position self-check failed: mochi_nonpawn");
}
#endif

// Positions with drops, captures, promotions and checks nearby.
const char* const PlayoutPositions[] = {
    "startpos",
    "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1",
    "ln1g5/1r2S1k2/p2pppn2/2ps2p2/1p7/2P6/PPSPPPPLP/2G2K1pr/LN4G1b w BGSLPnp 1",
    "4k4/9/9/9/9/9/9/9/4K4 b RBGSNLPrbgsnlp 1",
    "8l/1l+R2P3/p2pBG1pp/kps1p4/Nn1P2G2/P1P1P2PP/1PS6/1KSG3+r1/LN2+p3L w Sbgn3p 1",
};

// A failed ASSERT_EQ leaves this helper alone, not the playout that called it.
void ExpectWholePosition(const Kyokumen& k, const std::string& where) {
    const std::string diff = PositionFault(k);
    ASSERT_EQ(diff, "") << where << " sfen " << KyokumenToSfen(k);
}

TEST(DoSashite, RandomPlayoutsMatchRebuildAndUndoRestores) {
#ifdef SR_SANITIZED
    // Steps for each start position, with unmakes included. About four in five are makes, so 300
    // steps over five positions give some 1200 moves, above the 1000 required at the end.
    const int Plies = 300;
#else
    const int Plies = 1500;
#endif
    // SR_BOARD_DEEP=N: another seed, by hand.
    unsigned seed = 12345;
    // Text that is not a number counts as 0 in atoi and leaves the seed at 12345.
    if (const char* deep = std::getenv("SR_BOARD_DEEP")) seed += static_cast<unsigned>(std::atoi(deep));
    std::mt19937 rng(seed);
    int total_made = 0, captures = 0, drops = 0, promotions = 0, checks = 0;
    for (const char* sfen : PlayoutPositions) {
        Kyokumen k = FromSfen(sfen);
        // made and before grow and shrink together: before[i] is the position just ahead of
        // made[i].
        std::vector<Sashite> made;
        std::vector<Kyokumen> before;
        for (int ply = 0; ply < Plies; ++ply) {
            std::vector<Sashite> moves = LegalMoves(&k);
            // One step in five goes back, and a position without legal moves always does if there
            // is a move to take back.
            const bool back = !made.empty() && (moves.empty() || rng() % 5 == 0);
            if (back) {
                UndoSashite(&k, made.back(), 0);
                ASSERT_EQ(KyokumenDifference(k, before.back()), "") << sfen << " undo " << SashiteToUsi(made.back());
                made.pop_back();
                before.pop_back();
                continue;
            }
            // Reached only when the start position itself has no legal move.
            if (moves.empty()) break;
            // Prefer captures, checks and promotions now and then.
            Sashite m = moves[rng() % moves.size()];
            // In one step of three, the captures and promotions in the list replace the random
            // pick in turn, with an even chance of stopping at each. If there are none, the random
            // pick stands.
            if (rng() % 3 == 0)
                for (const Sashite& c : moves)
                    if (c.his_number != NumberNASHI || c.promote) {
                        m = c;
                        if (rng() % 2) break;
                    }
            before.push_back(k);
            made.push_back(m);
            DoSashite(&k, m, 0);
            ++total_made;
            captures += m.his_number != NumberNASHI;
            drops += m.from_x == 0;
            promotions += m.promote;
            // The make has passed the turn, so k.teban is the side that may now stand in check.
            checks += IsOute(k, k.teban);
            ExpectWholePosition(k, std::string(sfen) + " after " + SashiteToUsi(m));
        }
        while (!made.empty()) {
            UndoSashite(&k, made.back(), 0);
            ASSERT_EQ(KyokumenDifference(k, before.back()), "");
            made.pop_back();
            before.pop_back();
        }
        EXPECT_EQ(KyokumenDifference(k, FromSfen(sfen)), "");
    }
    // These floors keep the test from passing on games that hardly touched captures, drops,
    // promotions or checks. Moves later taken back count too.
    EXPECT_GT(total_made, 1000);
    EXPECT_GT(captures, 100);
    EXPECT_GT(drops, 100);
    EXPECT_GT(promotions, 50);
    EXPECT_GT(checks, 50);
    std::printf("playouts: %d moves, %d captures, %d drops, %d promotions, %d checks\n", total_made, captures, drops,
                promotions, checks);
}

}  // namespace
