#include "engine/search/stage_discovered.h"

#include "engine/search/exchange_key.h"
#include "engine/search/stage_moves.h"

#define ROW(...) \
    { __VA_ARGS__, -1 }
const int DiscoverStepTable[4][3][2][7] = {
    // gold-mover
    {{ROW(0, 1, 2, 3, 7), ROW(2, 3, 0, 1, 5)},
     {ROW(0, 1, 2, 6, 3), ROW(2, 3, 0, 4, 1)},
     {ROW(0, 2, 6, 7), ROW(0, 2, 4, 5)}},
    // silver
    {{ROW(3, 5, 7), ROW(1, 7, 5)}, {ROW(3, 4, 6), ROW(1, 6, 4)}, {ROW(-1), ROW(-1)}},
    // king
    {{ROW(0, 1, 2, 3, 5, 7), ROW(0, 1, 2, 3, 5, 7)},
     {ROW(0, 1, 2, 3, 4, 6), ROW(0, 1, 2, 3, 4, 6)},
     {ROW(0, 2, 4, 5, 6, 7), ROW(0, 2, 4, 5, 6, 7)}},
    // a dragon's diagonal steps
    {{ROW(5, 7), ROW(5, 7)}, {ROW(4, 6), ROW(4, 6)}, {ROW(-1), ROW(-1)}},
};
#undef ROW

namespace {

bool IsGoldMover(int kind) {
    return kind == KomaKIN || kind == KomaNARIGIN || kind == KomaNARIKEI || kind == KomaNARIKYOU || kind == KomaTOKIN;
}

struct DiscoverWriter : StageMoveWriter {
    int depth;
    int target_x = 0;
    int target_y = 0;

    DiscoverWriter(const Kyokumen& k, Sashite* b, int d) : StageMoveWriter(k, b), depth(d) {}

    // The first cell from (x, y) in direction d that is not empty.
    void FirstPiece(int x, int y, int d, int* px, int* py) const {
        do {
            x += DirectionTable[d].dx;
            y += DirectionTable[d].dy;
        } while (Empty(x, y));
        *px = x;
        *py = y;
    }
    int KindAt(int x, int y) const { return KomaNoOwner(Code(x, y)); }
    // s's count of attackers on (x, y) is at least the opponent's.
    bool Outnumbers(int x, int y) const { return Total(s, x, y) >= Total(o, x, y); }

    // A candidate passes the exchange filter before it is written.
    void Candidate(int fx, int fy, int tx, int ty, int promote) {
        if (!squares::OnBoard(tx, ty) || Own(tx, ty)) return;
        if (ExchangeKey != 0) {
            const int number = pos.BanAt(fx, fy);
            if (!MoveHitsTargetSquares(pos, number, promote, 0, tx, ty, depth) &&
                !IsSquareInPlyList(target_x, target_y))
                return;
        }
        Move(fx, fy, tx, ty, promote);
    }
    void Steps(int fx, int fy, int cls, int line, bool king) {
        const int* row = DiscoverStepTable[cls][line][s];
        for (int i = 0; row[i] >= 0; ++i) {
            const int x = fx + DirectionTable[row[i]].dx, y = fy + DirectionTable[row[i]].dy;
            if (!squares::OnBoard(x, y) || Own(x, y) || (king && Direct(o, x, y) > 0)) continue;
            Candidate(fx, fy, x, y, 0);
        }
    }
    // A piece that a quiet move threatens: an unpromoted rook or the king,
    // or an undefended piece other than a pawn (rook-line blocker's test).
    bool BishopThreat(int x, int y) const {
        if (!Opponent(x, y)) return false;
        const int kind = KindAt(x, y);
        return kind == KomaHISHA || kind == KomaOU || (kind != KomaFU && Total(o, x, y) == 0);
    }
    // A piece worth uncovering or threatening from a bishop line.
    bool RankTarget(int x, int y) const {
        if (!Opponent(x, y)) return false;
        const int kind = KindAt(x, y);
        return kind == KomaHISHA || kind == KomaKAKU || kind == KomaOU || kind == KomaRYU || kind == KomaUMA ||
               Outnumbers(x, y);
    }

    // A slider blocker's walk along d up to and including the first
    // opponent piece: with may_promote, only the promoting move where origin
    // or destination lies in the zone; else every capture, and a quiet move
    // when threat(x, y) says it threatens something.
    template <typename Threat>
    void ThreatWalk(int bx, int by, int d, bool may_promote, Threat threat) {
        const int dx = DirectionTable[d].dx, dy = DirectionTable[d].dy;
        for (int x = bx + dx, y = by + dy; squares::OnBoard(x, y) && !Own(x, y); x += dx, y += dy) {
            const bool capture = Opponent(x, y);
            if (may_promote && (InZone(by) || InZone(y))) {
                Candidate(bx, by, x, y, 1);
            } else if (capture || threat(x, y)) {
                Candidate(bx, by, x, y, 0);
            }
            if (capture) break;
        }
    }

    void RookLineBlockers(int slot);
    void BishopLineBlockers(int slot);
    void LanceBlockers(int slot);
    void BlockerMoves(int bx, int by, int line);
    void RookWalk(int bx, int by, bool dragon);
    void SliderWalk(int bx, int by, int d, bool may_promote);
};

bool IsDiagonalTarget(int kind) {
    return kind == KomaHISHA || kind == KomaKAKU || kind == KomaOU || kind == KomaRYU || kind == KomaUMA;
}

// Section 1: a bishop or lance between an own rook and an opponent piece.
void DiscoverWriter::RookLineBlockers(int slot) {
    const KomaEntry& r = pos.koma[slot];
    if (!squares::OnBoard(r.x, r.y) || !IsKomaOf(r.code, s)) return;
    for (int d = 0; d < 4; ++d) {
        int bx, by, tx, ty;
        FirstPiece(r.x, r.y, d, &bx, &by);
        if (!squares::OnBoard(bx, by) || !Own(bx, by)) continue;
        FirstPiece(bx, by, d, &tx, &ty);
        if (!Opponent(tx, ty)) continue;
        target_x = tx;
        target_y = ty;
        const int blocker = KindAt(bx, by);
        const int target = KindAt(tx, ty);
        if (blocker == KomaKAKU || blocker == KomaUMA) {
            const bool valuable = target == KomaHISHA || target == KomaKAKU || target == KomaKIN || target == KomaGIN ||
                                  target == KomaRYU || target == KomaUMA || target == KomaNARIGIN;
            if (target != KomaOU && !(valuable && Total(o, tx, ty) == 0)) continue;
            const bool horse = blocker == KomaUMA;
            auto threat = [&](int x, int y) {
                for (int f = 4; f < 8; ++f) {
                    int qx, qy;
                    FirstPiece(x, y, f, &qx, &qy);
                    if (BishopThreat(qx, qy)) return true;
                }
                for (int f = 0; horse && f < 4; ++f)
                    if (BishopThreat(x + DirectionTable[f].dx, y + DirectionTable[f].dy)) return true;
                return false;
            };
            for (int e = 4; e < 8; ++e) ThreatWalk(bx, by, e, !horse, threat);
        } else if (blocker == KomaKYOU && (d == 0 || d == 2)) {
            if (KomaKind(Code(tx, ty)) == KomaFU) continue;
            int ax, ay;
            FirstPiece(bx, by, ForwardDirection(s), &ax, &ay);
            if (Opponent(ax, ay)) Candidate(bx, by, ax, ay, InZone(ay) ? 1 : 0);
        }
    }
}

// A rook or dragon blocker of a bishop line walks its four lines.
void DiscoverWriter::RookWalk(int bx, int by, bool dragon) {
    static const int DragonSteps[4][2] = {{4, 7}, {4, 5}, {5, 6}, {6, 7}};
    for (int d = 0; d < 4; ++d) {
        auto threat = [&](int x, int y) {
            for (const int p : {(d + 1) & 3, (d + 3) & 3}) {
                int qx, qy;
                FirstPiece(x, y, p, &qx, &qy);
                if (RankTarget(qx, qy)) return true;
                // The rook's forward line ends at an own piece or the frame
                // just past a square of the zone.
                if (!dragon && p == ForwardDirection(s) && Own(qx, qy) && InZone(qy - DirectionTable[p].dy))
                    return true;
            }
            for (int i = 0; dragon && i < 2; ++i) {
                const Direction& e = DirectionTable[DragonSteps[d][i]];
                if (RankTarget(x + e.dx, y + e.dy)) return true;
            }
            return false;
        };
        ThreatWalk(bx, by, d, !dragon, threat);
    }
}

// A slider's walk from (bx, by) along d up to and including the first
// opponent piece; may_promote: promoting where origin or destination is in
// the zone.
void DiscoverWriter::SliderWalk(int bx, int by, int d, bool may_promote) {
    const int dx = DirectionTable[d].dx, dy = DirectionTable[d].dy;
    for (int x = bx + dx, y = by + dy; squares::OnBoard(x, y) && !Own(x, y); x += dx, y += dy) {
        Candidate(bx, by, x, y, may_promote && (InZone(by) || InZone(y)) ? 1 : 0);
        if (Opponent(x, y)) break;
    }
}

// The moves of a blocker of a bishop line (diagonal line 0 for 4/6, 1 for 5/7).
void DiscoverWriter::BlockerMoves(int bx, int by, int line) {
    const int kind = KindAt(bx, by);
    if (IsGoldMover(kind)) {
        Steps(bx, by, DiscoverGoldMover, line, false);
    } else if (kind == KomaGIN) {
        const int* row = DiscoverStepTable[DiscoverSilver][line][s];
        for (int i = 0; row[i] >= 0; ++i) {
            const int x = bx + DirectionTable[row[i]].dx, y = by + DirectionTable[row[i]].dy;
            if (!squares::OnBoard(x, y) || Own(x, y)) continue;
            if (InZone(by) || InZone(y)) Candidate(bx, by, x, y, 1);
            Candidate(bx, by, x, y, 0);
        }
    } else if (kind == KomaKEI) {
        for (const int x : {bx - 1, bx + 1}) {
            const int y = by + 2 * fwd;
            if (!squares::OnBoard(x, y) || Own(x, y)) continue;
            if (InZone(by) || InZone(y)) Candidate(bx, by, x, y, 1);
            if (squares::FarRank(s, y) > 2) Candidate(bx, by, x, y, 0);
        }
    } else if (kind == KomaKYOU) {
        for (int y = by + fwd; squares::OnBoard(bx, y) && !Own(bx, y); y += fwd) {
            if (InZone(y)) {
                Candidate(bx, by, bx, y, 1);
                if (squares::FarRank(s, y) == 3 && Empty(bx, y + fwd) && !Empty(bx, y + 2 * fwd))
                    Candidate(bx, by, bx, y, 0);
            } else {
                Candidate(bx, by, bx, y, 0);
            }
            if (Opponent(bx, y)) break;
        }
    } else if (kind == KomaFU) {
        const int y = by + fwd;
        if (squares::OnBoard(bx, y) && !Own(bx, y)) Candidate(bx, by, bx, y, InZone(y) ? 1 : 0);
    } else if (kind == KomaOU) {
        Steps(bx, by, DiscoverKing, line, true);
    } else if (kind == KomaRYU) {
        Steps(bx, by, DiscoverDragonStep, line, false);
        RookWalk(bx, by, true);
    } else if (kind == KomaHISHA) {
        RookWalk(bx, by, false);
    }
}

// Section 2: a piece between an own bishop and an opponent piece.
void DiscoverWriter::BishopLineBlockers(int slot) {
    const KomaEntry& b = pos.koma[slot];
    if (!squares::OnBoard(b.x, b.y) || !IsKomaOf(b.code, s)) return;
    for (int d = 4; d < 8; ++d) {
        int bx, by, tx, ty;
        FirstPiece(b.x, b.y, d, &bx, &by);
        if (!squares::OnBoard(bx, by) || !Own(bx, by)) continue;
        FirstPiece(bx, by, d, &tx, &ty);
        if (!Opponent(tx, ty)) continue;
        const int target = KindAt(tx, ty);
        const bool qualifies =
            IsDiagonalTarget(target) || (target == KomaFU ? InZone(ty) && Outnumbers(tx, ty) : Outnumbers(tx, ty));
        if (!qualifies) continue;
        target_x = tx;
        target_y = ty;
        BlockerMoves(bx, by, (d == 4 || d == 6) ? DiscoverLineDiagonal46 : DiscoverLineDiagonal57);
    }
}

// Section 3: a piece between an own lance and an opponent piece.
void DiscoverWriter::LanceBlockers(int slot) {
    const KomaEntry& l = pos.koma[slot];
    if (!squares::OnBoard(l.x, l.y) || !IsKomaOf(l.code, s) || KomaNoOwner(l.code) != KomaKYOU) return;
    const int d = ForwardDirection(s);
    int bx, by, tx, ty;
    FirstPiece(l.x, l.y, d, &bx, &by);
    if (!squares::OnBoard(bx, by) || !Own(bx, by) || KindAt(bx, by) == KomaFU) return;
    FirstPiece(bx, by, d, &tx, &ty);
    if (!Opponent(tx, ty) || KindAt(tx, ty) == KomaKYOU) return;
    if (KindAt(tx, ty) == KomaFU && (!Outnumbers(tx, ty) || (EvalStage == 2 && !InZone(l.y)))) return;
    target_x = tx;
    target_y = ty;
    const int kind = KindAt(bx, by);
    if (IsGoldMover(kind)) {
        Steps(bx, by, DiscoverGoldMover, DiscoverLineLanceFile, false);
    } else if (kind == KomaOU) {
        Steps(bx, by, DiscoverKing, DiscoverLineLanceFile, true);
    } else if (kind == KomaGIN) {
        for (int e = 4; e < 8; ++e) Candidate(bx, by, bx + DirectionTable[e].dx, by + DirectionTable[e].dy, 0);
    } else if (kind == KomaUMA) {
        for (const int e : {0, 2}) Candidate(bx, by, bx + DirectionTable[e].dx, by + DirectionTable[e].dy, 0);
        for (int e = 4; e < 8; ++e) SliderWalk(bx, by, e, false);
    } else if (kind == KomaKAKU) {
        for (int e = 4; e < 8; ++e) SliderWalk(bx, by, e, true);
    }
}

}  // namespace

Sashite* GenDiscoveredSashite(const Kyokumen& pos, int* count, int depth, Sashite* buf) {
    DiscoverWriter w(pos, buf, depth);
    for (int slot = 2; slot <= 3; ++slot) w.RookLineBlockers(slot);
    for (int slot = 4; slot <= 5; ++slot) w.BishopLineBlockers(slot);
    for (int slot = 18; slot <= 21; ++slot) w.LanceBlockers(slot);
    return w.Linked(count);
}
