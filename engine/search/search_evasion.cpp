/*
 * Builds the replies to a check in the caller's buffer and links them into a list.
 * GenSearchEscapeSashite finds the king and its direct attackers, then runs the Gen helpers in a
 * fixed order that becomes the list order. Captures and interpositions need exactly one checker,
 * since neither can answer two at once; king steps are tried for any number above zero. Every
 * candidate passes through Add, which drops those the exchange filter refuses.
 */
#include "engine/search/search_evasion.h"

#include "engine/board/oute.h"
#include "engine/search/exchange_key.h"

namespace {

bool OnBoard(int x, int y) { return x >= 1 && x <= 9 && y >= 1 && y <= 9; }
bool InCamp(int side, int y) { return side == 0 ? y <= 3 : y >= 7; }

// 1 when an unpromoted piece of this code could never move again from rank y.
bool DeadRank(int code, int side, int y) {
    // Promoted pieces keep a different kind here, so they match neither test. A sente knight is
    // stuck on ranks 1 and 2, a lance or pawn on rank 1 only.
    const int kind = KomaNoOwner(code);
    const int last = side == 0 ? 1 : 9;
    const int last2 = side == 0 ? 2 : 8;
    if (kind == KomaKEI) return y == last || y == last2;
    if (kind == KomaKYOU || kind == KomaFU) return y == last;
    return false;
}

// King steps in the order of the king's movement row, as they stand.
constexpr int KingSteps[8][2] = {{0, -1}, {1, -1}, {-1, -1}, {1, 0}, {-1, 0}, {1, 1}, {-1, 1}, {0, 1}};

struct Gen {
    const Kyokumen& pos;
    Sashite* buf;
    int n = 0;
    int s;
    int kx, ky;

    bool Filter(const Sashite& m) const {
        if (ExchangeKey == 0) return true;
        return MoveHitsTargetSquares(pos, m.my_number, m.promote, m.from_x == 0 ? 1 : 0, m.to_x, m.to_y, 0) != 0;
    }

    void Add(const Sashite& m) {
        if (Filter(m)) buf[n++] = m;
    }

    // A pinned piece can be skipped outright: the squares that answer a single check lie off its
    // pin line, so moving there would expose the king.
    bool Pinned(int number) const {
        const KomaEntry& a = pos.koma[number];
        return GetPinDirection(pos, s ^ 1, kx, ky, a.x, a.y, number) >= 0;
    }

    // Board moves of every direct attacker of s on (x, y) but the king and
    // pinned pieces: the promoting node, then the non-promoting one.
    void BoardMovesTo(int x, int y) {
        const EffectEntry& e = pos.KikiAt(x, y);
        for (int i = 0; i < e.direct[s]; ++i) {
            const int number = e.attackers[s][i];
            const KomaEntry& a = pos.koma[number];
            const int kind = KomaNoOwner(a.code);
            if (kind == KomaOU || Pinned(number)) continue;
            // One record serves both twins, because Add copies it; promote must be set before each
            // Add, as the filter reads it.
            Sashite m = BoardSashite(pos, a.x, a.y, x, y, 0);
            const bool may_promote = kind != KomaKIN && !IsKomaPromoted(a.code) && (InCamp(s, a.y) || InCamp(s, y));
            if (may_promote) {
                m.promote = 1;
                Add(m);
            }
            // A sente lance reaching rank 3 gets both twins, on rank 2 only the promoting one, and
            // on rank 1 DeadRank would refuse the other anyway.
            const bool no_twin = may_promote && (kind == KomaHISHA || kind == KomaKAKU || kind == KomaFU ||
                                                 (kind == KomaKYOU && (y == 2 || y == 8)));
            if (!no_twin && !DeadRank(a.code, s, y)) {
                m.promote = 0;
                Add(m);
            }
        }
    }

    void DropsTo(int x, int y) {
        static constexpr int kinds[7] = {KomaFU, KomaKYOU, KomaKEI, KomaGIN, KomaKIN, KomaKAKU, KomaHISHA};
        for (int kind : kinds) {
            if (pos.mochigoma[s][kind] == 0) continue;
            const int code = kind | KomaOwnerBit(s);
            // A second unpromoted pawn on the same file is illegal.
            if (kind == KomaFU && pos.fu_file[s][x] != 0) continue;
            if (DeadRank(code, s, y)) continue;
            Add(DropSashite(pos, s, kind, x, y));
        }
    }

    void KingMoves() {
        const int o = s ^ 1;
        for (const auto& st : KingSteps) {
            const int x = kx + st[0];
            const int y = ky + st[1];
            if (!OnBoard(x, y)) continue;
            const int code = pos.CodeAt(x, y);
            if (code != 0 && IsKomaOf(code, s)) continue;
            // The total includes x-ray attackers, so a square that an enemy slider reaches only
            // through another piece is refused too.
            if (pos.KikiAt(x, y).total[o] != 0) continue;
            Add(BoardSashite(pos, kx, ky, x, y, 0));
        }
    }

    // 1 when s has a direct attacker of (x, y) other than its king.
    bool Defended(int x, int y) const {
        // The king touches all its neighbours, so counting it would let every adjacent
        // interposition pass. Pinned pieces do count, although BoardMovesTo will not move them.
        const EffectEntry& e = pos.KikiAt(x, y);
        for (int i = 0; i < e.direct[s]; ++i)
            if (KomaNoOwner(pos.koma[e.attackers[s][i]].code) != KomaOU) return true;
        return false;
    }
};

}  // namespace

Sashite* GenSearchEscapeSashite(const Kyokumen& pos, int* count, Sashite* buf) {
    // A side's king is the piece whose number equals the side, 0 or 1.
    Gen g{pos, buf, 0, pos.teban, pos.koma[pos.teban].x, pos.koma[pos.teban].y};
    *count = 0;
    if (!OnBoard(g.kx, g.ky)) return nullptr;
    const int o = g.s ^ 1;
    const EffectEntry& ke = pos.KikiAt(g.kx, g.ky);
    const int checkers = ke.direct[o];
    if (checkers == 1) {
        const KomaEntry& x = pos.koma[ke.attackers[o][0]];
        // Captures of the checking piece.
        g.BoardMovesTo(x.x, x.y);
        // Interpositions against a slider.
        const int kind = KomaNoOwner(x.code);
        if (kind == KomaHISHA || kind == KomaRYU || kind == KomaKAKU || kind == KomaUMA || kind == KomaKYOU) {
            const int d = DirectionFromTo(g.kx, g.ky, x.x, x.y);
            if (d >= 0) {
                const int dx = DirectionTable[d].dx;
                const int dy = DirectionTable[d].dy;
                // Walks from the king towards the checker and stops short of it: king on (5,9) and
                // rook on (5,5) give (5,8), (5,7), (5,6). An adjacent checker gives no squares.
                for (int vx = g.kx + dx, vy = g.ky + dy; OnBoard(vx, vy) && (vx != x.x || vy != x.y);
                     vx += dx, vy += dy) {
                    if (!g.Defended(vx, vy)) continue;
                    g.DropsTo(vx, vy);
                    g.BoardMovesTo(vx, vy);
                }
            }
        }
    }
    if (checkers >= 1) g.KingMoves();
    *count = g.n;
    return LinkSashiteBuffer(buf, g.n);
}
