// The futility filter of the root move list.
#include "engine/search/muda.h"

#include <cstdlib>

#include "engine/search/evaluate.h"

namespace {

// Ranks and files run from 1 to 9, so 0, which marks a drop in from_x, counts as off the board.
inline bool OnBoard(int x, int y) { return x >= 1 && x <= 9 && y >= 1 && y <= 9; }
inline bool InEnemyCamp(int side, int y) { return side == 0 ? y <= 3 : y >= 7; }

// The opponent's unpromoted pawn stands on the square in front of (x, y).
bool EnemyPawnInFront(const Kyokumen& k, int s, int x, int y) {
    const int fy = y + TebanForward[s];
    if (!OnBoard(x, fy)) return false;
    return k.CodeAt(x, fy) == (KomaFU | KomaOwnerBit(s ^ 1));
}

// The counts are those before the drop, so the piece still in hand does not defend its own square.
// Both tests read total, not direct.
bool UndefendedAndAttacked(const Kyokumen& k, int s, int x, int y) {
    const EffectEntry& e = k.KikiAt(x, y);
    return e.total[s] == 0 && e.total[s ^ 1] > 0;
}

// A target worth the drop: an enemy piece, or an own piece the opponent attacks.
bool IsTarget(const Kyokumen& k, int s, int x, int y) {
    if (!OnBoard(x, y)) return false;
    const int code = k.CodeAt(x, y);
    if (code == KomaNASHI || code == KomaWAKU) return false;
    if (IsKomaOf(code, s ^ 1)) return true;
    return k.KikiAt(x, y).total[s ^ 1] > 0;
}

// One of the steps of kind (gold or silver) from (x, y) reaches a target.
bool StepReachesTarget(const Kyokumen& k, int s, int kind, int x, int y) {
    const KomaMove& mv = KomaMoveTable[kind];
    // The steps are written for side 0; negating both offsets turns them round for side 1.
    const int sign = s == 0 ? 1 : -1;
    for (int i = 0; i < mv.step_count; ++i)
        if (IsTarget(k, s, x + sign * mv.steps[i][0], y + sign * mv.steps[i][1])) return true;
    return false;
}

// A diagonal line from (x, y) ends on a target.
bool DiagonalReachesTarget(const Kyokumen& k, int s, int x, int y) {
    for (int d = 4; d <= 7; ++d) {
        const int q = k.line[BanCell(x, y)][d];
        if (q < 0 || q >= KomaCount) continue;  // the frame
        const KomaEntry& e = k.koma[q];
        if (IsTarget(k, s, e.x, e.y)) return true;
    }
    return false;
}

// Placement value of a gold or silver dropped on (x, y) against the hand
// value it leaves, for the value test of the drops at depth 4 and more.
bool DropPaysOff(const Kyokumen& k, int s, int kind, int x, int y) {
    int v;
    if (EvalStage == 0) {
        v = KomaValueTable[kind];
    } else {
        int kx[2], ky[2];
        KingSquares(k, kx, ky);
        const int cls = KingDistanceClassTable[kind];
        const int own = OwnKingValue(s, cls, y - ky[s], std::abs(x - kx[s]));
        const int enemy = EnemyKingValue(s, cls, ky[s ^ 1] - y, std::abs(x - kx[s ^ 1]));
        // Nearness to either king can justify the drop, so the better of the two values counts.
        v = own > enemy ? own : enemy;
    }
    const int n = k.mochigoma[s][kind];
    // The index is the count minus one, so 2 in hand read entry 1; counts above MochiCountMax read
    // the same entry as MochiCountMax itself.
    const int hand = n >= 1 ? MochiValueTable[kind][n > MochiCountMax ? MochiCountMax - 1 : n - 1] : 0;
    // A loss of up to 50 is accepted: placement 400 against hand 450 passes, against 451 it fails.
    return v - hand >= -50;
}

}  // namespace

// Returning 0 keeps the move, and that is the answer wherever no test speaks against it. Moves on
// the board are judged first, then drops (from_x 0). Tests switch on at depth 3 and 4, so a move
// kept at depth 2 may be futile at depth 4. The attack counts describe the position before the
// move.
int IsMudaSashite(const Kyokumen& k, const Sashite& m, int depth) {
    const int s = k.teban & 1, o = s ^ 1;
    if (m.from_x == SashitePassX || !OnBoard(m.to_x, m.to_y)) return 0;
    const int x = m.to_x, y = m.to_y;
    const int fwd = TebanForward[s];
    if (m.from_x != 0) {
        if (!OnBoard(m.from_x, m.from_y)) return 0;
        const int kind = KindIndex(m.my_koma);
        const int cls = SdbClassTable[kind];
        // A strictly better square by the table keeps the move at once; equal values go on to the
        // tests by kind.
        if (cls >= 0 && SdbTable[s][cls][m.from_x][m.from_y] < SdbTable[s][cls][x][y]) return 0;
        switch (kind) {
        case KomaHISHA:
        case KomaKAKU:
        case KomaRYU:
        case KomaUMA: {
            // What passes this line is a quiet slider move, at depth 4 or more, onto a square
            // where the pawn can take the piece.
            if (depth < 4 || m.his_koma != KomaNASHI || !EnemyPawnInFront(k, s, x, y)) return 0;
            const int fx = x, fy = y + fwd;
            const EffectEntry& e = k.KikiAt(fx, fy);
            // The move is kept when an own bishop or horse bears on the pawn diagonally, or an own
            // rook or dragon along its rank. An attack along the file does not count.
            for (int i = 0; i < e.direct[s] && i < MaxAttackers; ++i) {
                const KomaEntry& a = k.koma[e.attackers[s][i]];
                const int ak = KindIndex(a.code);
                if ((ak == KomaKAKU || ak == KomaUMA) && a.x != fx && a.y != fy) return 0;
                if ((ak == KomaHISHA || ak == KomaRYU) && a.y == fy) return 0;
            }
            return 1;
        }
        case KomaKYOU:
            // At any depth, a quiet lance advance without promotion is futile unless the opponent
            // directly attacks the lance where it stands.
            return k.KikiAt(m.from_x, m.from_y).direct[o] == 0 && m.his_koma == KomaNASHI && !m.promote ? 1 : 0;
        default: return 0;
        }
    }
    const int kind = KomaKind(m.my_koma);
    const EffectEntry& e = k.KikiAt(x, y);
    switch (kind) {
    case KomaHISHA:
        if (depth >= 3 && (UndefendedAndAttacked(k, s, x, y) || EnemyPawnInFront(k, s, x, y))) return 1;
        if (depth >= 4 && !InEnemyCamp(s, y)) return 1;
        return 0;
    case KomaKAKU:
        if (depth < 3) return 0;
        if (UndefendedAndAttacked(k, s, x, y) || EnemyPawnInFront(k, s, x, y)) return 1;
        // Inside the camp the bishop needs no target; outside it must aim at one.
        if (InEnemyCamp(s, y)) return 0;
        return DiagonalReachesTarget(k, s, x, y) ? 0 : 1;
    case KomaKIN:
    case KomaGIN: {
        const bool pawn = EnemyPawnInFront(k, s, x, y);
        if (depth >= 3 && e.total[s] == 0 && pawn) return 1;
        if (depth < 4) return 0;
        if (pawn) {
            // Where the pawn can take it, a gold is futile, while a silver survives in the enemy
            // camp with an own pawn behind it, as for side 0 on (5, 3) with the pawn on (5, 4).
            if (kind == KomaKIN) return 1;
            const int by = y - fwd;
            const bool backed = OnBoard(x, by) && k.CodeAt(x, by) == (KomaFU | KomaOwnerBit(s));
            if (!(backed && InEnemyCamp(s, y))) return 1;
        }
        if (DropPaysOff(k, s, kind, x, y)) return 0;
        return StepReachesTarget(k, s, kind, x, y) ? 0 : 1;
    }
    case KomaKYOU: {
        const int second = s == 0 ? 2 : 8;
        // From this rank a lance has one square left ahead, which a pawn covers as well, provided
        // the file holds no own pawn.
        if (y == second && k.mochigoma[s][KomaFU] > 0 && k.fu_file[s][x] == 0) return 1;
        if (depth >= 3) {
            const int by = y - fwd;
            // The lance could stand one square further back, unattacked, and still cover the same
            // line.
            if (OnBoard(x, by) && k.CodeAt(x, by) == KomaNASHI && k.KikiAt(x, by).direct[o] == 0) return 1;
        }
        return 0;
    }
    default: return 0;
    }
}

Sashite* RemoveMudaSashite(const Kyokumen& k, Sashite* head, int* count, int depth) {
    for (Sashite* m = head; m;) {
        // The link is read before the move is taken out of the list.
        Sashite* next = m->next;
        if (IsMudaSashite(k, *m, depth)) {
            head = UnlinkSashite(m, head);
            --*count;
        }
        m = next;
    }
    return head;
}
