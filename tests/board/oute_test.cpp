// Checking moves, evasions and the attack tests against brute-force filters
// of every legal move (the reference generator), plus their marks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>
#include <set>

#include "tests/board/board_test_util.h"
#include "tools/refshogi/refshogi.h"

using namespace boardtest;

namespace {

Sashite g_buf[SashiteBufferSize];

std::map<std::string, Sashite> ListOf(Sashite* head, int count) {
    std::map<std::string, Sashite> out;
    int n = 0;
    for (Sashite* m = head; m; m = m->next, ++n) {
        const bool fresh = out.emplace(SashiteToUsi(*m), *m).second;
        EXPECT_TRUE(fresh) << "listed twice: " << SashiteToUsi(*m);
    }
    EXPECT_EQ(n, count);
    return out;
}

std::set<std::string> Keys(const std::map<std::string, Sashite>& m) {
    std::set<std::string> out;
    for (const auto& [k, v] : m) out.insert(k);
    return out;
}

// Every legal move by the rules, pawn-drop mates included (the engine's
// generators do not exclude them).
std::vector<refshogi::Move> RuleMoves(const Kyokumen& k, refshogi::Position* p) {
    std::string error;
    EXPECT_TRUE(p->SetSfen(KyokumenToSfen(k), &error)) << error;
    std::vector<refshogi::Move> moves;
    p->LegalMoves(&moves, true);
    return moves;
}

std::set<std::string> BruteChecks(const Kyokumen& k) {
    refshogi::Position p;
    std::set<std::string> out;
    for (const refshogi::Move& m : RuleMoves(k, &p)) {
        p.Make(m);
        if (p.InCheck()) out.insert(refshogi::Position::Usi(m));
        p.Unmake(m);
    }
    return out;
}

std::set<std::string> BruteEvasions(const Kyokumen& k) {
    refshogi::Position p;
    std::set<std::string> out;
    for (const refshogi::Move& m : RuleMoves(k, &p)) out.insert(refshogi::Position::Usi(m));
    return out;
}

bool IndexMapClear() {
    const int* p = &SashiteIndexMap[0][0][0][0][0];
    for (size_t i = 0; i < sizeof SashiteIndexMap / sizeof(int); ++i)
        if (p[i] != -1) return false;
    return true;
}

// The marks, order and counters of an evasion list, worked out from each
// move and the checking piece: captures first, then king moves, then the
// squares between king and checker from the king outward, drops before
// board moves on each; promotion twins carry 0x20.
void ExpectEvasionMarksAndOrder(const Kyokumen& k, Sashite* head, const OuteEscapeCounters& c) {
    const int s = k.teban;
    int kx, ky;
    ASSERT_TRUE(FindOu(k, s, &kx, &ky));
    const EffectEntry& e = k.KikiAt(kx, ky);
    const KomaEntry& x = k.koma[e.attackers[s ^ 1][0]];
    std::set<std::string> keys;
    for (Sashite* m = head; m; m = m->next) keys.insert(SashiteToUsi(*m));
    int captures = 0, kings = 0, drops[8] = {}, boards[8] = {};
    int last_rank = -1;  // 0 captures, 1 king moves, then 2 * u + (board move)
    for (Sashite* m = head; m; m = m->next) {
        const std::string usi = SashiteToUsi(*m);
        int mark, rank;
        if (m->my_number == s) {
            mark = 1, rank = 1, ++kings;
        } else if (m->to_x == x.x && m->to_y == x.y) {
            mark = 2, rank = 0, ++captures;
        } else {
            const int u = std::max(std::abs(m->to_x - kx), std::abs(m->to_y - ky));
            ASSERT_LT(u, 8) << usi;
            const bool drop = m->from_x == 0;
            mark = (u - 1) | (drop ? 8 : 0x10);
            rank = 2 * u + (drop ? 0 : 1);
            ++(drop ? drops : boards)[u];
        }
        if (m->from_x >= 1) {
            std::string twin = usi;
            if (m->promote)
                twin.pop_back();
            else
                twin += '+';
            if (keys.count(twin)) mark |= 0x20;
        }
        EXPECT_EQ(m->flags, mark) << usi << " in " << KyokumenToSfen(k);
        EXPECT_GE(rank, last_rank) << usi << " out of order in " << KyokumenToSfen(k);
        last_rank = rank;
    }
    EXPECT_EQ(c.captures, captures);
    EXPECT_EQ(c.king_moves, kings);
    int drop_total = 0, board_total = 0;
    for (int u = 1; u < 8; ++u) {
        EXPECT_EQ(c.drop_interpositions[u], drops[u]) << u;
        EXPECT_EQ(c.board_interpositions[u], boards[u]) << u;
        drop_total += drops[u];
        board_total += boards[u];
    }
    EXPECT_EQ(c.drop_interpositions[0], drop_total);
    EXPECT_EQ(c.board_interpositions[0], board_total);
}

// Whether the side to move has a piece pinned against its king, or its king
// is the first piece seen from the enemy king (ex, ey) with one of its own
// rooks, bishops or lances aimed at the enemy king behind it.
bool CoarseExcuse(const Kyokumen& k, int ex, int ey) {
    const int s = k.teban;
    int ox, oy;
    if (!FindOu(k, s, &ox, &oy)) return false;
    for (int n = 0; n < KomaCount; ++n) {
        const KomaEntry& e = k.koma[n];
        if (n != s && e.x >= 1 && e.x <= 9 && IsKomaOf(e.code, s) &&
            GetPinDirection(k, s ^ 1, ox, oy, e.x, e.y, n) >= 0)
            return true;
    }
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            if (!dx && !dy) continue;
            int x = ex + dx, y = ey + dy;
            while (x >= 1 && x <= 9 && y >= 1 && y <= 9 && k.CodeAt(x, y) == 0) x += dx, y += dy;
            if (x != ox || y != oy) continue;
            x += dx, y += dy;
            while (x >= 1 && x <= 9 && y >= 1 && y <= 9 && k.CodeAt(x, y) == 0) x += dx, y += dy;
            if (x < 1 || x > 9 || y < 1 || y > 9) continue;
            const int c = k.CodeAt(x, y);
            if (!IsKomaOf(c, s)) continue;
            const bool orth = dx == 0 || dy == 0;
            // A lance aims at the enemy king from the side of its owner's camp.
            const bool lance = KomaNoOwner(c) == KomaKYOU && dx == 0 && dy == (s == 0 ? 1 : -1);
            if ((orth && KomaKind(c) == KomaHISHA) || (!orth && KomaKind(c) == KomaKAKU) || lance) return true;
        }
    return false;
}

void CheckPosition(Kyokumen* k, int* in_check_seen, int* checks_seen) {
    const int s = k->teban;
    int ex, ey;
    const bool enemy_king = FindOu(*k, s ^ 1, &ex, &ey);
    if (IsOute(*k, s)) {
        ++*in_check_seen;
        int n = 0;
        Sashite* head = GenOuteEscapeSashite(*k, &n, g_buf);
        const auto ev = ListOf(head, n);
        ASSERT_EQ(Keys(ev), BruteEvasions(*k)) << KyokumenToSfen(*k);
        const OuteEscapeCounters c = OuteEscapeCount;
        EXPECT_EQ(c.captures + c.king_moves + c.board_interpositions[0] + c.drop_interpositions[0], n);
        ExpectEvasionMarksAndOrder(*k, head, c);
        EXPECT_EQ(HasOuteEscape(*k), n > 0 ? 1 : 0) << KyokumenToSfen(*k);
        if (n > 0) {
            EXPECT_EQ(HasOuteEscapeQuick(*k), 1) << KyokumenToSfen(*k);
        }
        // The evasions that check back.
        if (enemy_king) {
            std::set<std::string> want;
            for (const auto& [usi, m] : ev) {
                Kyokumen t = *k;
                DoSashite(&t, m, 0);
                if (IsOute(t, s ^ 1)) want.insert(usi);
            }
            int m = 0;
            Sashite* h2 = GenOuteEscapeOuteSashite(*k, &m, g_buf);
            const auto back = ListOf(h2, m);
            EXPECT_EQ(Keys(back), want) << KyokumenToSfen(*k);
            for (const auto& [usi, mv] : back) EXPECT_EQ(mv.flags & 0x20, 0);
            EXPECT_EQ(HasOuteSashite(*k), want.empty() ? 0 : 1) << KyokumenToSfen(*k);
            EXPECT_TRUE(IndexMapClear());
        }
        return;
    }
    if (!enemy_king) return;
    int n = 0;
    Sashite* head = GenOuteSashite(*k, &n, g_buf);
    EXPECT_TRUE(IndexMapClear());
    const auto checks = ListOf(head, n);
    *checks_seen += n;
    // Drops come first, by kind in the order pawn, lance, knight, silver,
    // gold, bishop, rook; the board moves follow.
    {
        static const int DropRank[8] = {0, 7, 6, 5, 4, 3, 2, 1};  // by kind
        int last = 0;
        for (Sashite* m = head; m; m = m->next) {
            const int rank = m->from_x == 0 ? DropRank[KomaKind(m->my_koma) & 7] : 8;
            EXPECT_GE(rank, last) << SashiteToUsi(*m) << " out of order in " << KyokumenToSfen(*k);
            last = rank;
        }
    }
    ASSERT_EQ(Keys(checks), BruteChecks(*k)) << KyokumenToSfen(*k);
    // Coarse existence test: never 0 when checks exist.
    if (n > 0) {
        EXPECT_EQ(HasOuteSashite(*k), 1) << KyokumenToSfen(*k);
    } else if (HasOuteSashite(*k)) {
        // The coarse test may answer 1 without a checking move only through
        // what it leaves out: a piece pinned against the own king, or the own
        // king standing between the enemy king and one of its own sliders.
        EXPECT_TRUE(CoarseExcuse(*k, ex, ey)) << KyokumenToSfen(*k);
    }
    // Marks agree with SashiteGivesOute, and every generated move gives check.
    for (const auto& [usi, m] : checks) {
        const int mark = SashiteGivesOute(*k, m, ex, ey);
        EXPECT_EQ(mark, m.flags) << usi << " in " << KyokumenToSfen(*k);
        EXPECT_EQ(SashiteAttacksSquare(*k, m, ex, ey), 1) << usi;
    }
    // For every move: the tests answer check exactly when the move checks.
    for (const Sashite& m : LegalMoves(k)) {
        Kyokumen t = *k;
        DoSashite(&t, m, 0);
        const bool checks_after = IsOute(t, s ^ 1);
        EXPECT_EQ(SashiteGivesOute(*k, m, ex, ey) != 0, checks_after) << SashiteToUsi(m) << " " << KyokumenToSfen(*k);
        EXPECT_EQ(SashiteAttacksSquare(*k, m, ex, ey) != 0, checks_after) << SashiteToUsi(m);
        // Checks lead to evasion positions too.
        if (checks_after) {
            int dummy1 = 0, dummy2 = 0;
            CheckPosition(&t, &dummy1, &dummy2);
            if (::testing::Test::HasFatalFailure()) return;
            *in_check_seen += dummy1;
        }
    }
}

// Walks from each start for `plies` plies (SR_BOARD_DEEP=N plays N times as
// long, with another seed, by hand), comparing the generators with brute
// force at every position; `next` gives the move to play, or false at a
// position without moves.  Counts the positions in check and the checks.
template <class Next>
void CompareAlongWalks(const std::vector<const char*>& starts, int plies, unsigned seed, Next next, int* in_check,
                       int* checks) {
    if (const char* deep = std::getenv("SR_BOARD_DEEP")) {
        plies *= std::atoi(deep);
        seed += static_cast<unsigned>(std::atoi(deep));
    }
    std::mt19937 rng(seed);
    for (const char* sfen : starts) {
        Kyokumen k = FromSfen(sfen);
        for (int ply = 0; ply < plies; ++ply) {
            CheckPosition(&k, in_check, checks);
            if (::testing::Test::HasFatalFailure()) return;
            Sashite m;
            if (!next(k, rng, &m)) break;
            DoSashite(&k, m, 0);
        }
    }
}

TEST(Oute, GeneratorsAgreeWithBruteForceOnRandomPositions) {
    const std::vector<const char*> starts = {
        "startpos",
        "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1",
        "ln1g5/1r2S1k2/p2pppn2/2ps2p2/1p7/2P6/PPSPPPPLP/2G2K1pr/LN4G1b w BGSLPnp 1",
        "8l/1l+R2P3/p2pBG1pp/kps1p4/Nn1P2G2/P1P1P2PP/1PS6/1KSG3+r1/LN2+p3L w Sbgn3p 1",
        "4k4/9/9/9/9/9/9/9/4K4 b RBGSNLPrbgsnlp 1",
        "3lkl3/3p1p3/4G4/9/9/9/9/9/4K4 b P 1",
    };
#ifdef SR_SANITIZED
    const int Plies = 12;
#else
    const int Plies = 120;
#endif
    int in_check = 0, checks = 0;
    // The engine's own legal moves, captures preferred.
    CompareAlongWalks(
        starts, Plies, 777,
        [](Kyokumen& k, std::mt19937& rng, Sashite* out) {
            std::vector<Sashite> moves = LegalMoves(&k);
            if (moves.empty()) return false;
            Sashite m = moves[rng() % moves.size()];
            for (int tries = 0; tries < 3 && m.his_number == NumberNASHI; ++tries) m = moves[rng() % moves.size()];
            *out = m;
            return true;
        },
        &in_check, &checks);
    EXPECT_GT(in_check, 50);
    EXPECT_GT(checks, 200);
}

// The same comparison on walks by every move the rules allow (rooks,
// bishops and pawns left unpromoted in the camp, which the engine's own
// list never plays), from positions with pins, lines and pieces in hand.
TEST(Oute, GeneratorsAgreeWithBruteForceOnRuleMoveWalks) {
    const std::vector<const char*> starts = {
        "4k4/1R5B1/9/2P6/9/9/9/9/4K4 b GSNLPrbgsnlp 1",
        "l2g1g2l/1k7/1ppsp1+R2/p2p3Bp/9/P1P1P1P1P/1P1+p1+b3/2G1K4/LN3G1NL b RSNPsn2p 1",
        "3lkl3/3p1p3/4G4/9/9/9/9/9/4K4 b P 1",
        "k8/9/9/9/4r4/9/4B4/9/4K4 b GSNLPrbgsnlp 1",
        // Mate problems: the attacker has no king, the defender holds the rest.
        "3gkg3/9/4P4/9/9/9/9/9/4L4 b RB2S2Nrb2g2s2n3l17p 1",
        "7nl/5Psk1/5+B1p1/7Pp/9/9/9/9/9 b RGSrb3g2s3n3l14p 1",
    };
#ifdef SR_SANITIZED
    const int Plies = 10;
#else
    const int Plies = 80;
#endif
    int in_check = 0, checks = 0;
    CompareAlongWalks(
        starts, Plies, 999,
        [](Kyokumen& k, std::mt19937& rng, Sashite* out) {
            refshogi::Position p;
            const std::vector<refshogi::Move> moves = RuleMoves(k, &p);
            if (moves.empty()) return false;
            // Mostly checks, so that evasion positions come often.
            std::string usi = refshogi::Position::Usi(moves[rng() % moves.size()]);
            for (int tries = 0; tries < 6; ++tries) {
                const refshogi::Move& m = moves[rng() % moves.size()];
                p.Make(m);
                const bool gives = p.InCheck();
                p.Unmake(m);
                if (gives) {
                    usi = refshogi::Position::Usi(m);
                    break;
                }
            }
            *out = Usi(k, usi.c_str());
            return true;
        },
        &in_check, &checks);
    EXPECT_GT(in_check, 40);
    EXPECT_GT(checks, 100);
}

}  // namespace
