// Make and unmake with every move the rules allow, the moves the engine's
// own move list leaves out included (non-promotions of rooks, bishops and
// pawns in the camp, which the evasion and checking generators do produce):
// after each recorded make the position passes its self-check, the
// changed-square record equals the difference of the attacker sets, and the
// unmake restores every field; the move check accepts each of those moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <set>

#include "tests/board/board_test_util.h"
#include "tools/refshogi/refshogi.h"

using namespace boardtest;

namespace {

std::vector<std::string> RuleMoves(const Kyokumen& k) {
    refshogi::Position p;
    std::string error;
    EXPECT_TRUE(p.SetSfen(KyokumenToSfen(k), &error)) << error;
    std::vector<refshogi::Move> moves;
    p.LegalMoves(&moves, true);
    std::vector<std::string> out;
    for (const refshogi::Move& m : moves) out.push_back(refshogi::Position::Usi(m));
    return out;
}

// The squares whose attacker sets changed by the rule of the record, and
// the per-side count and index-sum changes of every square.
void ExpectRecordMatches(const Kyokumen& before, const Kyokumen& after, int p, int side, const std::string& where) {
    const int other = side ^ 1;
    std::set<int> want;
    for (int sq = 0; sq < 81; ++sq) {
        int count[2] = {0, 0}, index[2] = {0, 0};
        for (int s = 0; s < 2; ++s) {
            count[s] = after.kiki[sq].total[s] - before.kiki[sq].total[s];
            for (int i = 0; i < after.kiki[sq].total[s]; ++i) index[s] += after.kiki[sq].attackers[s][i] + 1;
            for (int i = 0; i < before.kiki[sq].total[s]; ++i) index[s] -= before.kiki[sq].attackers[s][i] + 1;
        }
        const ChangedSquare& r = ChangedSquareList.squares[p][sq];
        ASSERT_EQ(r.count_change[0], count[0]) << where << " square " << sq;
        ASSERT_EQ(r.count_change[1], count[1]) << where << " square " << sq;
        ASSERT_EQ(r.index_change[0], index[0]) << where << " square " << sq;
        ASSERT_EQ(r.index_change[1], index[1]) << where << " square " << sq;
        if (count[side] < 0 || count[other] > 0 || (count[other] == 0 && index[other] != 0)) want.insert(sq);
    }
    std::set<int> got;
    int n = 0;
    for (const ChangedSquare* r = ChangedSquareList.ply[p].head; r; r = r->next, ++n) got.insert(KikiIndex(r->x, r->y));
    ASSERT_EQ(n, ChangedSquareList.ply[p].count) << where;
    ASSERT_EQ(got, want) << where;
}

TEST(DoSashite, EveryRuleMoveMatchesRebuildRecordAndUndo) {
    const char* const starts[] = {
        // Rooks and bishops that may stay unpromoted in the camp, a pawn
        // that may too, promoted pieces to capture and drops that block.
        "4k4/1R5B1/9/2P6/9/9/9/9/4K4 b GSNLPrbgsnlp 1",
        "l2g1g2l/1k7/1ppsp1+R2/p2p3Bp/9/P1P1P1P1P/1P1+p1+b3/2G1K4/LN3G1NL b RSNPsn2p 1",
        "ln1g3nl/1r2+B1gk1/p1ppsp1p1/4p2sp/1p5P1/P1P1P1P1P/1PSP1P3/1KG4R1/LN1G3NL w Bsp 1",
        "8l/1l+R2P3/p2pBG1pp/kps1p4/Nn1P2G2/P1P1P2PP/1PS6/1KSG3+r1/LN2+p3L w Sbgn3p 1",
        // Sliders lined up behind one another and behind kings.
        "4k4/4l4/9/4L4/4R4/9/2B6/1B2r4/L3K3L b GSNgsnP 1",
    };
#ifdef SR_SANITIZED
    int plies = 60;
#else
    int plies = 400;
#endif
    unsigned seed = 2718;
    if (const char* deep = std::getenv("SR_BOARD_DEEP")) {
        plies *= std::atoi(deep);
        seed += static_cast<unsigned>(std::atoi(deep));
    }
    std::mt19937 rng(seed);
    int made_count = 0, unpromoted_in_camp = 0, promoted_captures = 0;
    for (const char* sfen : starts) {
        InitChangedSquareLists();
        Kyokumen k = FromSfen(sfen);
        ASSERT_EQ(PositionFault(k), "") << sfen;
        std::vector<Sashite> made;
        std::vector<Kyokumen> before;
        for (int ply = 0; ply < plies; ++ply) {
            const std::vector<std::string> moves = RuleMoves(k);
            const bool back = !made.empty() && (moves.empty() || made.size() >= 60 || rng() % 4 == 0);
            if (back) {
                UndoSashite(&k, made.back(), 1);
                ASSERT_EQ(KyokumenDifference(k, before.back()), "") << sfen << " undo " << SashiteToUsi(made.back());
                ASSERT_EQ(ChangedSquarePly, static_cast<int>(made.size()) - 1);
                made.pop_back();
                before.pop_back();
                continue;
            }
            if (moves.empty()) break;
            // The move check accepts every move the rules allow.
            if (ply % 4 == 0)
                for (const std::string& u : moves) {
                    DebugCapture quiet;
                    ASSERT_EQ(CheckSashite(k, Usi(k, u.c_str())), 0) << u << " in " << KyokumenToSfen(k);
                }
            // Favour the moves the engine's own list leaves out, and captures.
            std::string usi = moves[rng() % moves.size()];
            for (int tries = 0; tries < 4; ++tries) {
                const Sashite t = Usi(k, usi.c_str());
                const bool plain_in_camp = t.from_x >= 1 && !t.promote && (t.my_koma & KomaNARI) == 0 &&
                                           (KomaKind(t.my_koma) == KomaHISHA || KomaKind(t.my_koma) == KomaKAKU ||
                                            KomaKind(t.my_koma) == KomaFU);
                if (plain_in_camp || t.his_number != NumberNASHI) break;
                usi = moves[rng() % moves.size()];
            }
            const Sashite m = Usi(k, usi.c_str());
            const std::string where = std::string(sfen) + " at " + KyokumenToSfen(k) + " move " + usi;
            const int p = ChangedSquarePly;
            const int side = k.teban;
            before.push_back(k);
            made.push_back(m);
            DoSashite(&k, m, 1);
            ++made_count;
            if (m.from_x >= 1 && !m.promote && !(m.my_koma & KomaNARI)) {
                const int fy = side == 0 ? m.from_y : 10 - m.from_y, ty = side == 0 ? m.to_y : 10 - m.to_y;
                const int kind = KomaKind(m.my_koma);
                if ((fy <= 3 || ty <= 3) && (kind == KomaHISHA || kind == KomaKAKU || kind == KomaFU))
                    ++unpromoted_in_camp;
            }
            promoted_captures += (m.his_koma & KomaNARI) != 0;
            ASSERT_EQ(ChangedSquarePly, p + 1);
            ASSERT_EQ(PositionFault(k), "") << where;
            ExpectRecordMatches(before.back(), k, p, side, where);
            if (HasFatalFailure()) return;
        }
        while (!made.empty()) {
            UndoSashite(&k, made.back(), 1);
            ASSERT_EQ(KyokumenDifference(k, before.back()), "");
            made.pop_back();
            before.pop_back();
        }
        EXPECT_EQ(ChangedSquarePly, 0);
        EXPECT_EQ(KyokumenDifference(k, FromSfen(sfen)), "");
    }
    EXPECT_GT(made_count, 150);
    EXPECT_GT(unpromoted_in_camp, 10);
    EXPECT_GT(promoted_captures, 3);
}

// The set-up builds the same record as the attack rules.
TEST(Kyokumen, InitEffectsFollowsTheAttackRules) {
    Kyokumen k;
    InitKyokumen(&k);
    EXPECT_EQ(PositionFault(k), "");
    // Lines through kings, stacked sliders and pieces that step or slide on.
    const char* const positions[] = {
        "4k4/4l4/9/4L4/4R4/9/2B6/1B2r4/L3K3L b GSNgsnP 1",
        "l2r1g2l/1k7/1ppsp1+R2/p2p3Bp/9/P1P1P1P1P/1P1+p1+b3/2G1K4/LN3G1NL b SNPsn2p 1",
        "4k4/9/4+R4/4G4/4+B4/4L4/4R4/9/4K4 w - 1",
    };
    for (const char* sfen : positions) {
        Kyokumen p = FromSfen(sfen);
        EXPECT_EQ(PositionFault(p), "") << sfen;
        InitEffects(&p);
        EXPECT_EQ(PositionFault(p), "") << sfen;
    }
}

}  // namespace
