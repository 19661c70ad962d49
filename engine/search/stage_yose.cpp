// King-attack stage at depth 0.
#include "engine/search/stage_yose.h"

#include "engine/search/stage_yose_gen.h"

#include <cstdlib>

#include "engine/board/square_rules.h"
#include "engine/search/evaluate.h"
#include "engine/search/exchange_key.h"
#include "engine/search/koukan.h"
#include "engine/search/mate_in_one.h"

// Builds the short list of forcing moves for depth 0 and hands other depths to the drop and
// board-move generators. GenYoseSashite sets up one YoseGen whose buffer and count are shared by
// the steps, so the order of calls becomes the order of the linked list. At depth 0 one pass over
// the pieces takes captures of o's pieces and promotions of s's, and the checking steps follow if
// K stands on the board. The promotion steps emit moves to empty squares and leave occupied ones
// to the capture pass. Where a value is tested against this table it must exceed the entry: in
// stage 2, 150 fails and 151 passes.
const int YoseThresholdTable[3] = {-100, -100, 150};

// Rows are looked up with the kind after the move, so a promoting piece uses its promoted row: a
// silver has 0 in column 2, a promoted silver 1. Column 4 is the square from which a pawn or lance
// reaches K. The knight row is zero because a knight does not attack an adjacent square.
const std::uint8_t KingContactTable[KomaTableRows][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},  // 0
    {1, 0, 1, 0, 1, 0, 1, 0},  // rook
    {0, 1, 0, 1, 0, 1, 0, 1},  // bishop
    {1, 0, 1, 1, 1, 1, 1, 0},  // gold
    {0, 1, 0, 1, 1, 1, 0, 1},  // silver
    {0, 0, 0, 0, 0, 0, 0, 0},  // knight
    {0, 0, 0, 0, 1, 0, 0, 0},  // lance
    {0, 0, 0, 0, 1, 0, 0, 0},  // pawn
    {0, 0, 0, 0, 0, 0, 0, 0},  // king
    {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 1, 1},  // dragon
    {1, 1, 1, 1, 1, 1, 1, 1},                                                      // horse
    {0, 0, 0, 0, 0, 0, 0, 0},                                                      // 0x13
    {1, 0, 1, 1, 1, 1, 1, 0},                                                      // promoted silver
    {1, 0, 1, 1, 1, 1, 1, 0},                                                      // promoted knight
    {1, 0, 1, 1, 1, 1, 1, 0},                                                      // promoted lance
    {1, 0, 1, 1, 1, 1, 1, 0},                                                      // promoted pawn
};

using squares::OnBoard;

// Tries each direct attacker of s on the o piece at (x, y). The value is asked by the attacker's
// place i in the effect list, the move is emitted by its piece number a; the two must not be
// swapped.
void YoseGen::CapturesOf(int x, int y) {
    const EffectEntry& e = Kiki(x, y);
    for (int i = 0; i < e.direct[s]; ++i) {
        const int a = e.attackers[s][i];
        // During an exchange, after o's unpromoted lance left this file's square, a lance of s may
        // capture on this file only where that lance landed.
        if (ExchangeKey != 0 && KomaNoOwner(pos.koma[a].code) == KomaKYOU && IsUnpromotedLanceMove(last) &&
            last.from_x == x && !(last.to_x == x && last.to_y == y))
            continue;
        if (MoveValueAt(i, x, y) > threshold) EmitBoard(a, x, y, Promotes(a, y));
    }
}

// Walks back from the first occupied square ahead towards the rook, so the deepest zone square
// without an o effect wins. With s to play up the board and an own piece on rank 1, rank 2 is
// tried, then rank 3, and rank 4 ends the walk.
void YoseGen::RookPromotion(const KomaEntry& e, int number) {
    int px, py;
    FirstOccupied(e.x, e.y, 0, fwd, &px, &py);
    for (int y = py; y != e.y && InZone(y); y -= fwd) {
        if (!OnBoard(e.x, y) || Own(e.x, y)) continue;
        if (Kiki(e.x, y).total[o] != 0) continue;
        // The walk also ends on an o piece that nothing defends; nothing is emitted for it here,
        // since CapturesOf judges that capture.
        if (Empty(e.x, y)) EmitBoard(number, e.x, y, 1);
        return;
    }
}

// Takes the two forward diagonals separately and emits at most one promotion on each: the farthest
// zone square whose exchange value passes the threshold.
void YoseGen::BishopPromotionsOutside(const KomaEntry& e, int number) {
    const int dirs[2] = {s == SENTE ? 6 : 4, s == SENTE ? 7 : 5};
    for (int d : dirs) {
        const int dx = DirectionTable[d].dx, dy = DirectionTable[d].dy;
        int x, y;
        FirstOccupied(e.x, e.y, dx, dy, &x, &y);
        for (; !(x == e.x && y == e.y) && InZone(y); x -= dx, y -= dy) {
            if (!OnBoard(x, y) || Own(x, y)) continue;
            if (MoveValue(number, x, y) <= threshold) continue;
            if (Empty(x, y)) EmitBoard(number, x, y, 1);
            break;
        }
    }
}

// A bishop already in the zone promotes on whatever square it moves to, so all four diagonals are
// searched in full and one best square is kept for the whole piece. The stage threshold is not
// used; the floor is the starting value -300, which a square must beat. On equal values the one
// found first stays.
void YoseGen::BishopPromotionInside(const KomaEntry& e, int number) {
    int best = -300, bx = 0, by = 0;
    for (int d = 4; d < 8; ++d) {
        const int dx = DirectionTable[d].dx, dy = DirectionTable[d].dy;
        int x, y;
        FirstOccupied(e.x, e.y, dx, dy, &x, &y);
        for (; !(x == e.x && y == e.y); x -= dx, y -= dy) {
            if (!OnBoard(x, y) || Own(x, y)) continue;
            const int v = MoveValue(number, x, y);
            if (v > best) {
                best = v;
                bx = x;
                by = y;
            }
        }
    }
    // File 0 means that no square beat the floor. If the best square holds an o piece nothing is
    // emitted, even when an empty square came second.
    if (bx != 0 && Empty(bx, by)) EmitBoard(number, bx, by, 1);
}

void YoseGen::KnightPromotions(const KomaEntry& e, int number) {
    const int y = e.y + 2 * fwd;
    if (!InZone(y)) return;
    for (int x : {e.x - 1, e.x + 1})
        if (Empty(x, y) && MoveValue(number, x, y) > threshold) EmitBoard(number, x, y, 1);
}

// Unlike the rook, the lance takes the nearest zone square that passes the threshold, walking
// forward until the file is no longer empty.
void YoseGen::LancePromotion(const KomaEntry& e, int number) {
    int fx, fy;
    FirstOccupied(e.x, e.y, 0, fwd, &fx, &fy);
    // A piece standing before the zone blocks the lance. Past this test the squares up to the zone
    // are known to be empty, which is why the walk may start directly at rank 3 or 7.
    if (OnBoard(fx, fy) && !InZone(fy)) return;
    const int start = InZone(e.y) ? e.y + fwd : (s == SENTE ? 3 : 7);
    for (int y = start; Empty(e.x, y); y += fwd) {
        if (MoveValue(number, e.x, y) > threshold) {
            EmitBoard(number, e.x, y, 1);
            return;
        }
    }
}

void YoseGen::PawnPromotion(const KomaEntry& e, int number) {
    const int y = e.y + fwd;
    if (Empty(e.x, y) && InZone(y) && MoveValue(number, e.x, y) > threshold) EmitBoard(number, e.x, y, 1);
}

// Moves come out in order of piece number, not of value, with captures and promotions mixed.
void YoseGen::MaterialAndPromotions() {
    for (int number = 0; number < KomaCount; ++number) {
        const KomaEntry& e = pos.koma[number];
        if (!OnBoard(e.x, e.y)) continue;
        if (IsKomaOf(e.code, o)) {
            CapturesOf(e.x, e.y);
            continue;
        }
        // KomaNoOwner keeps the promotion bit, so a dragon or horse matches no case. Golds and
        // silvers get no quiet promotion here either.
        switch (KomaNoOwner(e.code)) {
        case KomaHISHA:
            if (!InZone(e.y)) RookPromotion(e, number);
            break;
        case KomaKAKU:
            if (InZone(e.y)) {
                BishopPromotionInside(e, number);
            } else {
                BishopPromotionsOutside(e, number);
            }
            break;
        case KomaKEI: KnightPromotions(e, number); break;
        case KomaKYOU: LancePromotion(e, number); break;
        case KomaFU: PawnPromotion(e, number); break;
        default: break;
        }
    }
}

// For each neighbour of K, board moves come first and then, if the square is empty, drops. Both
// accept a loss of up to 50: a move value of -50 passes and -51 fails, just as a drop loss of 50
// passes and 51 fails.
void YoseGen::ContactChecks() {
    for (int n = 0; n < 8; ++n) {
        const int x = kx + KingNeighbourDirections[n].dx;
        const int y = ky + KingNeighbourDirections[n].dy * fwd;
        if (!OnBoard(x, y) || Own(x, y)) continue;
        const EffectEntry& e = Kiki(x, y);
        for (int i = 0; i < e.direct[s]; ++i) {
            const int a = e.attackers[s][i];
            const int promote = Promotes(a, y);
            const int kind = KomaTableRow(pos.koma[a].code) | (promote ? KomaNARI : 0);
            if (KingContactTable[kind][n] && MoveValueAt(i, x, y) > -51) EmitBoard(a, x, y, promote, true);
        }
        if (!Empty(x, y)) continue;
        for (int kind = KomaHISHA; kind <= KomaFU; ++kind) {
            if (pos.mochigoma[s][kind] == 0 || !KingContactTable[kind][n]) continue;
            // A second unpromoted pawn of s on one file is illegal.
            if (kind == KomaFU && pos.fu_file[s][x] != 0) continue;
            if (DropLoss(kind, x, y) < 51) Emit(Drop(kind, x, y), true);
        }
    }
}

// Rook (orthogonal lines) or bishop (diagonals) drops that check K from a
// distance and attack a second target from the drop square.
void YoseGen::DistantDrops(int kind) {
    if (pos.mochigoma[s][kind] == 0) return;
    const int first = kind == KomaHISHA ? 0 : 4;
    for (int d = first; d < first + 4; ++d) {
        const int dx = DirectionTable[d].dx, dy = DirectionTable[d].dy;
        // The two squares next to K on this line must be empty, so a drop lands at distance two or
        // more; adjacent drops belong to ContactChecks.
        if (!Empty(kx + dx, ky + dy) || !Empty(kx + 2 * dx, ky + 2 * dy)) continue;
        for (int x = kx + 2 * dx, y = ky + 2 * dy; Empty(x, y); x += dx, y += dy) {
            // The loss is weighed only where o attacks the square directly. A rejected square does
            // not end the line, so squares farther out are still tried.
            if (Kiki(x, y).direct[o] != 0 && DropLoss(kind, x, y) >= 1) continue;
            bool target = false;
            for (int e = first; e < first + 4 && !target; ++e) {
                // The drop stands in direction d from K, so d ^ 2 points straight back at it, for
                // example 5 gives 7. K itself must not count as the second target.
                if (e == (d ^ 2)) continue;
                int px, py;
                FirstOccupied(x, y, DirectionTable[e].dx, DirectionTable[e].dy, &px, &py);
                if (!Opp(px, py)) continue;
                const int c = KomaNoOwner(Code(px, py));
                if (c == (kind == KomaHISHA ? KomaHISHA : KomaKAKU)) break;  // abandons the square
                if (c == KomaFU) continue;
                if (kind == KomaKAKU && c == KomaHISHA) {
                    target = true;
                    break;
                }
                const EffectEntry& t = Kiki(px, py);
                // A piece that o defends and s does not bear on is no target; an undefended one
                // is, even without other support.
                if (t.total[o] != 0 && t.total[s] == 0) continue;
                // A piece straight beyond the drop is on the same line from the square one step
                // nearer K. It counts here only when o directly attacks that nearer square.
                if (e == d && Empty(x - dx, y - dy) && Kiki(x - dx, y - dy).direct[o] == 0) continue;
                target = true;
            }
            if (target) Emit(Drop(kind, x, y), false);
        }
    }
}

// The capture of the one o piece between a slider and K on a common line.
void YoseGen::LineCapture(int number, int bx, int by) {
    const int dx = (kx > bx) - (kx < bx), dy = (ky > by) - (ky < by);
    int px, py;
    FirstOccupied(bx, by, dx, dy, &px, &py);
    if (!Opp(px, py) || (px == kx && py == ky)) return;
    // Captures next to K have already been tried by ContactChecks, under its looser limit.
    if (std::abs(px - kx) <= 1 && std::abs(py - ky) <= 1) return;
    if (!SeesKing(px, py, dx, dy)) return;
    if (MoveValue(number, px, py) >= 0) EmitBoard(number, px, py, Promotes(number, py), true);
}

// Pieces 2 and 3 are the rooks, whichever side holds them. One already in line with K can only
// check by removing a blocker; otherwise the two crossings of its lines with K's are tried. A rook
// on (2, 8) against K on (5, 1) gets (5, 8) and (2, 1).
void YoseGen::RookChecks() {
    for (int number = 2; number <= 3; ++number) {
        const KomaEntry& e = pos.koma[number];
        if (!OnBoard(e.x, e.y) || !IsKomaOf(e.code, s)) continue;
        if (e.x == kx || e.y == ky) {
            LineCapture(number, e.x, e.y);
            continue;
        }
        const int promotes = squares::MayPromote(e.code) ? 1 : 0;
        // On the rook's rank and K's file, then on its file and K's rank.
        const int tx[2] = {kx, e.x}, ty[2] = {e.y, ky};
        for (int i = 0; i < 2; ++i) {
            const int x = tx[i], y = ty[i];
            const int far = i == 0 ? std::abs(y - ky) : std::abs(x - kx);
            if (far < 2 || Own(x, y)) continue;
            if (!SeesKing(x, y, i == 0 ? 0 : (kx > x) - (kx < x), i == 0 ? (ky > y) - (ky < y) : 0)) continue;
            if (AttackerIndex(number, x, y) < 0 || MoveValue(number, x, y) < 0) continue;
            // The first crossing keeps the rook's rank, so the starting rank settles promotion;
            // the second ends on K's rank, which may lie in the zone by itself.
            const bool zone = InZone(e.y) || (i == 1 && InZone(ky));
            EmitBoard(number, x, y, promotes && zone ? 1 : 0, true);
        }
    }
}

void YoseGen::BishopChecks() {
    for (int number = 4; number <= 5; ++number) {
        const KomaEntry& e = pos.koma[number];
        if (!OnBoard(e.x, e.y) || !IsKomaOf(e.code, s)) continue;
        if (std::abs(e.x - kx) == std::abs(e.y - ky)) {
            LineCapture(number, e.x, e.y);
            continue;
        }
        // A bishop keeps the parity of file plus rank, so with unequal parity it can never attack
        // K. Equal parity also makes the halving below exact.
        if (((e.x + e.y) & 1) != ((kx + ky) & 1)) continue;
        // The crossing of the bishop's constant file + rank diagonal with
        // K's constant file - rank one, then the other way round.  Either
        // can lie several cells off the board.
        const int sum[2] = {e.x + e.y, kx + ky}, diff[2] = {kx - ky, e.x - e.y};
        // For a bishop on (8, 8) and K on (5, 1) the sums are 16 and 6 and the differences 4 and
        // 0. That gives (10, 6), which is off the board, and (3, 3).
        for (int i = 0; i < 2; ++i) {
            const int x = (sum[i] + diff[i]) / 2, y = (sum[i] - diff[i]) / 2;
            if (!OnBoard(x, y) || Own(x, y)) continue;
            const int dx = (x > e.x) - (x < e.x), dy = (y > e.y) - (y < e.y);
            int px, py;
            FirstOccupied(e.x, e.y, dx, dy, &px, &py);
            if (std::abs(px - e.x) < std::abs(x - e.x)) continue;  // blocked before the crossing
            if (!SeesKing(x, y, (kx > x) - (kx < x), (ky > y) - (ky < y))) continue;
            if (MoveValue(number, x, y) < 0) continue;
            EmitBoard(number, x, y, Promotes(number, y), true);
        }
    }
}

// The kings are pieces 0 and 1, indexed by side, so koma[s ^ 1] is K. An EvalStage outside 0 to 2
// uses the first threshold, and a capacity above YoseListCapacity is cut down to it. The
// initialiser is positional and must follow the order of YoseGen's members.
Sashite* GenYoseSashite(const Kyokumen& pos, const Sashite& last, int* count, int depth, Sashite* buf, int capacity) {
    const int s = pos.teban;
    YoseGen g{pos,
              last,
              s,
              s ^ 1,
              TebanForward[s],
              pos.koma[s ^ 1].x,
              pos.koma[s ^ 1].y,
              YoseThresholdTable[EvalStage < 0 || EvalStage > 2 ? 0 : EvalStage],
              depth,
              buf,
              0,
              capacity < YoseListCapacity ? capacity : YoseListCapacity};
    if (depth != 0) {
        g.Drops();
        g.BoardMoves();
    } else {
        g.MaterialAndPromotions();
        // The checking steps measure lines and neighbours from K's square, so they need a king on
        // the board.
        if (OnBoard(g.kx, g.ky)) {
            g.ContactChecks();
            g.DistantDrops(KomaHISHA);
            g.DistantDrops(KomaKAKU);
            g.RookChecks();
            g.BishopChecks();
        }
    }
    *count = g.count;
    return LinkSashiteBuffer(buf, g.count);
}
