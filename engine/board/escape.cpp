// Check evasions and evasion tests.
#include "engine/board/escape.h"

#include <cassert>
#include <cstdlib>

#include "engine/board/oute.h"
#include "engine/board/square_rules.h"

// Generates the moves that answer a check on the side to move, and tests whether such a move
// exists. ReadCheck takes the king's square, the number of checkers and one checker from the
// stored effect lists, so those lists must be current. The answers fall into three groups:
// captures of the checker, king moves, and drops or moves onto squares between king and slider.
// GenOuteEscapeOuteSashite filters the generated list in place, while the two HasOuteEscape tests
// return at the first hit and need no buffer. OuteEscapeCount is global state that each
// GenOuteEscapeSashite call resets.
OuteEscapeCounters OuteEscapeCount;

namespace {

using squares::FarRank;
using squares::InCamp;
using squares::MayPromote;
using squares::MayStay;
using squares::OnBoard;

// Rook and bishop match by kind, promoted or not. The lance is compared with its promoted bit
// kept, because a promoted lance (0x16) no longer slides.
inline bool IsLineChecker(int code) {
    const int c = KomaNoOwner(code);
    return KomaKind(code) == KomaHISHA || KomaKind(code) == KomaKAKU || c == KomaKYOU;
}
// Whether side s may drop kind on (x, y) (empty square assumed).
bool MayDrop(const Kyokumen& k, int s, int kind, int x, int y) {
    // Two unpromoted pawns of one side may not share a file; a nonzero fu_file entry means one
    // already stands there.
    if (kind == KomaFU && k.fu_file[s][x] != 0) return false;
    // A pawn or lance on the farthest rank, or a knight on the farthest two, could never move
    // again, so the rules forbid such drops.
    if ((kind == KomaFU || kind == KomaKYOU) && FarRank(s, y) <= 1) return false;
    if (kind == KomaKEI && FarRank(s, y) <= 2) return false;
    return true;
}

// The check as seen by the side to move s, with o its opponent. (qx, qy) is the square of
// x_number; when two pieces give check, the other one is not kept.
struct Check {
    int s, o;
    int kx, ky;    // own king
    int n;         // checking pieces
    int x_number;  // the (cheapest) checker
    int qx, qy;
};

// False when the king is off the board or has no direct attacker; the later fields of c are then
// unset and must not be read.
bool ReadCheck(const Kyokumen& k, Check* c) {
    c->s = k.teban;
    c->o = c->s ^ 1;
    if (!FindOu(k, c->s, &c->kx, &c->ky)) return false;
    const EffectEntry& e = k.KikiAt(c->kx, c->ky);
    c->n = e.direct[c->o];
    if (c->n <= 0) return false;
    // The direct part of the list ascends by AttackerSortKey, so entry 0 is the cheapest checker.
    c->x_number = e.attackers[c->o][0];
    c->qx = k.koma[c->x_number].x;
    c->qy = k.koma[c->x_number].y;
    return true;
}

// A pinned piece cannot answer a check by another piece: it may move only along its own line to
// the king, which meets the checking line at the king's square alone. Callers can therefore drop
// it without looking at its target.
bool Pinned(const Kyokumen& k, const Check& c, int number) {
    const KomaEntry& p = k.koma[number];
    return GetPinDirection(k, c.o, c.kx, c.ky, p.x, p.y, number) >= 0;
}

}  // namespace

Sashite* GenOuteEscapeSashite(const Kyokumen& k, int* count, Sashite* buf) {
    OuteEscapeCount = OuteEscapeCounters{};
    *count = 0;
    Check c;
    if (!ReadCheck(k, &c)) return nullptr;
    const int s = c.s, o = c.o;
    int n = 0;
    auto add = [&]() -> Sashite* {
        assert(n < SashiteBufferSize);
        // With assertions compiled out, a full buffer yields nullptr and the callers leave that
        // move out instead of writing past the end.
        if (n >= SashiteBufferSize) return nullptr;
        Sashite* m = &buf[n++];
        *m = Sashite{};
        return m;
    };
    auto board = [&](int number, int tx, int ty, int promote, int mark) -> Sashite* {
        Sashite* m = add();
        if (!m) return nullptr;
        const KomaEntry& p = k.koma[number];
        m->from_x = p.x;
        m->from_y = p.y;
        m->to_x = tx;
        m->to_y = ty;
        m->my_number = number;
        m->my_koma = p.code;
        // An empty target reads as index 40 with code 0, so interpositions need no special case
        // here.
        m->his_number = k.BanAt(tx, ty);
        m->his_koma = k.koma[m->his_number].code;
        m->promote = static_cast<std::uint8_t>(promote);
        m->flags = static_cast<std::uint16_t>(mark);
        return m;
    };
    // Promoting node first, then the non-promoting one; returns the nodes made.
    auto pair = [&](int number, int tx, int ty, int mark) -> int {
        const KomaEntry& p = k.koma[number];
        Sashite* pro = nullptr;
        Sashite* plain = nullptr;
        // Promotion is open when the move starts or ends in the camp. The plain move is left out
        // where the piece could not move on: a pawn reaching the last rank gets the promoting node
        // alone and no twin mark.
        if (MayPromote(p.code) && (InCamp(s, p.y) || InCamp(s, ty))) pro = board(number, tx, ty, 1, mark);
        if ((p.code & KomaNARI) || MayStay(p.code, s, ty)) plain = board(number, tx, ty, 0, mark);
        if (pro && plain) {
            pro->flags |= SashiteMarkTwin;
            plain->flags |= SashiteMarkTwin;
        }
        return (pro ? 1 : 0) + (plain ? 1 : 0);
    };

    // Captures of the checker.
    if (c.n == 1) {
        // Capturing removes one checker, so this part runs for a single check and a double check
        // is left to the king moves.
        const EffectEntry& e = k.KikiAt(c.qx, c.qy);
        for (int i = 0; i < e.direct[s]; ++i) {
            const int number = e.attackers[s][i];
            // The king's own capture of the checker comes from the king moves below, where the
            // target is also tested for attackers.
            if (KomaKind(k.koma[number].code) == KomaOU || Pinned(k, c, number)) continue;
            OuteEscapeCount.captures += pair(number, c.qx, c.qy, SashiteMarkCapture);
        }
    }
    // King moves, in the order of the king's steps as they stand.
    {
        const KomaMove& row = KomaMoveTable[KomaOU];
        for (int i = 0; i < row.step_count; ++i) {
            const int tx = c.kx + row.steps[i][0], ty = c.ky + row.steps[i][1];
            // OnBoard has to come before KikiAt, since KikiIndex gives a negative index for x = 0.
            // The king's steps are symmetric, so gote needs no reversal.
            if (!OnBoard(tx, ty) || IsKomaOf(k.CodeAt(tx, ty), s)) continue;
            // total includes x-ray attackers, so a square that the opponent reaches only through
            // another piece is refused too.
            if (k.KikiAt(tx, ty).total[o] != 0) continue;
            // The king's piece index equals its side, so s serves as the piece number.
            if (board(s, tx, ty, 0, SashiteMarkKingMove)) ++OuteEscapeCount.king_moves;
        }
    }
    // Interpositions against a single line check.
    if (c.n != 2 && IsLineChecker(k.koma[c.x_number].code)) {
        const int dx = (c.qx > c.kx) - (c.qx < c.kx), dy = (c.qy > c.ky) - (c.qy < c.ky);
        static const int DropOrder[7] = {KomaFU, KomaKYOU, KomaKEI, KomaGIN, KomaKIN, KomaKAKU, KomaHISHA};
        int u = 1;
        // Walks from the king toward the checker, u counting the distance. King (5, 9) and rook
        // (5, 5) give dy = -1 and the squares (5, 8), (5, 7), (5, 6) with u = 1, 2, 3. An adjacent
        // checker leaves nothing to visit.
        for (int tx = c.kx + dx, ty = c.ky + dy; tx != c.qx || ty != c.qy; tx += dx, ty += dy, ++u) {
            for (int kind : DropOrder) {
                if (k.mochigoma[s][kind] == 0 || !MayDrop(k, s, kind, tx, ty)) continue;
                Sashite* m = add();
                if (!m) break;
                m->from_x = 0;
                m->to_x = tx;
                m->to_y = ty;
                m->my_number = MochiTop(k, kind);
                m->his_number = NumberNASHI;
                m->my_koma = static_cast<KomaCode>(kind | KomaOwnerBit(s));
                m->flags = SashiteDistanceMark(u, SashiteMarkDrop);
                ++OuteEscapeCount.drop_interpositions[0];
                // On a line of nine squares at most seven lie between two pieces, which matches
                // the counters' indexes 1..7.
                if (u <= 7) ++OuteEscapeCount.drop_interpositions[u];
            }
            const EffectEntry& e = k.KikiAt(tx, ty);
            // The loop stops at direct because x-ray attackers are blocked and cannot move to this
            // square.
            for (int i = 0; i < e.direct[s]; ++i) {
                const int number = e.attackers[s][i];
                if (KomaKind(k.koma[number].code) == KomaOU || Pinned(k, c, number)) continue;
                const int made = pair(number, tx, ty, SashiteDistanceMark(u, SashiteMarkInterpose));
                OuteEscapeCount.board_interpositions[0] += made;
                if (u <= 7) OuteEscapeCount.board_interpositions[u] += made;
            }
        }
    }
    *count = n;
    return LinkSashiteBuffer(buf, n);
}

// On return OuteEscapeCount still describes all evasions, not the kept ones. The count stays 0 and
// the result is null when the opponent's king is off the board.
Sashite* GenOuteEscapeOuteSashite(const Kyokumen& k, int* count, Sashite* buf) {
    int n = 0;
    *count = 0;
    if (!GenOuteEscapeSashite(k, &n, buf)) return nullptr;
    int ex, ey;
    if (!FindOu(k, k.teban ^ 1, &ex, &ey)) return nullptr;
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        const int mark = SashiteGivesOute(k, buf[i], ex, ey);
        if (!mark) continue;
        Sashite m = buf[i];
        // The check marks replace the evasion marks. The twin mark is cleared because the other
        // move of the pair may have been filtered out.
        m.flags = static_cast<std::uint16_t>(mark & ~SashiteMarkTwin);
        // kept never exceeds i, so this write cannot overwrite a node still to be read.
        buf[kept++] = m;
    }
    *count = kept;
    return LinkSashiteBuffer(buf, kept);
}

// Applies the generator's tests for captures, king moves and interpositions without building
// moves, so a change to the rules there must be repeated here. OuteEscapeCount is left alone.
int HasOuteEscape(const Kyokumen& k) {
    Check c;
    if (!ReadCheck(k, &c)) return 1;  // not in check: nothing to escape from
    const int s = c.s, o = c.o;
    if (c.n == 1) {
        const EffectEntry& e = k.KikiAt(c.qx, c.qy);
        for (int i = 0; i < e.direct[s]; ++i) {
            const int number = e.attackers[s][i];
            if (KomaKind(k.koma[number].code) != KomaOU && !Pinned(k, c, number)) return 1;
        }
    }
    const KomaMove& row = KomaMoveTable[KomaOU];
    for (int i = 0; i < row.step_count; ++i) {
        const int tx = c.kx + row.steps[i][0], ty = c.ky + row.steps[i][1];
        if (!OnBoard(tx, ty) || IsKomaOf(k.CodeAt(tx, ty), s)) continue;
        if (k.KikiAt(tx, ty).total[o] == 0) return 1;
    }
    if (c.n == 1 && IsLineChecker(k.koma[c.x_number].code)) {
        const int dx = (c.qx > c.kx) - (c.qx < c.kx), dy = (c.qy > c.ky) - (c.qy < c.ky);
        for (int tx = c.kx + dx, ty = c.ky + dy; tx != c.qx || ty != c.qy; tx += dx, ty += dy) {
            for (int kind = 1; kind <= 7; ++kind)
                if (k.mochigoma[s][kind] && MayDrop(k, s, kind, tx, ty)) return 1;
            const EffectEntry& e = k.KikiAt(tx, ty);
            for (int i = 0; i < e.direct[s]; ++i) {
                const int number = e.attackers[s][i];
                if (KomaKind(k.koma[number].code) != KomaOU && !Pinned(k, c, number)) return 1;
            }
        }
    }
    return 0;
}

// Tries king moves first, and answers some drop cases from the hand alone without testing the
// target squares. A 1 may therefore be wrong, while HasOuteEscape gives the exact answer.
int HasOuteEscapeQuick(const Kyokumen& k) {
    Check c;
    if (!ReadCheck(k, &c)) return 1;
    const int s = c.s, o = c.o;
    const KomaMove& row = KomaMoveTable[KomaOU];
    for (int i = 0; i < row.step_count; ++i) {
        const int tx = c.kx + row.steps[i][0], ty = c.ky + row.steps[i][1];
        if (!OnBoard(tx, ty) || IsKomaOf(k.CodeAt(tx, ty), s)) continue;
        if (k.KikiAt(tx, ty).total[o] == 0) return 1;
    }
    // Neither one capture nor one interposition stops two checkers, and the king moves have
    // already failed.
    if (c.n == 2) return 0;
    {
        const EffectEntry& e = k.KikiAt(c.qx, c.qy);
        for (int i = 0; i < e.direct[s]; ++i) {
            const int number = e.attackers[s][i];
            if (KomaKind(k.koma[number].code) != KomaOU && !Pinned(k, c, number)) return 1;
        }
    }
    if (!IsLineChecker(k.koma[c.x_number].code)) return 0;
    const int dx = (c.qx > c.kx) - (c.qx < c.kx), dy = (c.qy > c.ky) - (c.qy < c.ky);
    const bool between = c.kx + dx != c.qx || c.ky + dy != c.qy;
    // A lance counts here without the last-rank test: a sente king and a checking rook both on
    // rank 1 give 1 for a lance in hand, though it cannot be dropped between them.
    if (between && (k.mochigoma[s][KomaKIN] || k.mochigoma[s][KomaGIN] || k.mochigoma[s][KomaHISHA] ||
                    k.mochigoma[s][KomaKAKU] || k.mochigoma[s][KomaKYOU]))
        return 1;
    for (int tx = c.kx + dx, ty = c.ky + dy; tx != c.qx || ty != c.qy; tx += dx, ty += dy) {
        // Tests the file for a second pawn but not the last rank, which again errs toward 1.
        if (k.mochigoma[s][KomaFU] && k.fu_file[s][tx] == 0) return 1;
        if (k.mochigoma[s][KomaKEI] && FarRank(s, ty) > 2) return 1;
        const EffectEntry& e = k.KikiAt(tx, ty);
        for (int i = 0; i < e.direct[s]; ++i) {
            const int number = e.attackers[s][i];
            if (KomaKind(k.koma[number].code) != KomaOU && !Pinned(k, c, number)) return 1;
        }
    }
    return 0;
}
