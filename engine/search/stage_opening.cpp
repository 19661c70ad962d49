#include "engine/search/stage_opening.h"

#include "engine/board/square_rules.h"
#include "engine/search/evaluate.h"
#include "engine/search/search_shared.h"
#include "engine/search/stage_list.h"
#include "engine/search/stage_moves.h"

const int GoldFollowTable[8][4] = {
    {0, 1, 7, -1}, {0, 1, 2, -1}, {1, 2, 6, -1}, {3, 6, 7, -1},
    {-1, 0, 0, 0}, {-1, 0, 0, 0}, {2, 3, 6, 7},  {0, 3, 6, 7},
};

namespace {

using squares::InCamp;
using squares::OnBoard;

constexpr int StampOffset = 199941;
// Per slot, the stamp of the last call that used it.
int OpeningStampTable[256];

// The opening moves of one call: squares are named for sente and turned
// for gote.
struct OpeningWriter : StageMoveWriter {
    using StageMoveWriter::StageMoveWriter;

    int X(int f) const { return s == 0 ? f : 10 - f; }
    int Y(int r) const { return s == 0 ? r : 10 - r; }
    bool OpponentPawn(int x, int y) const { return OpponentIs(x, y, KomaFU); }
    int Sdb(int x, int y, int code) const { return SdbValue(s, KomaNoOwner(code), x, y); }

    void DropPawn(int x, int y) {
        const int number = MochiTop(pos, KomaFU);
        if (Full() || !Empty(x, y) || number < 0 || pos.mochigoma[s][KomaFU] == 0) return;
        Sashite& m = buf[n++];
        m = Sashite{};
        m.from_x = 0;
        m.from_y = 0;
        m.to_x = x;
        m.to_y = y;
        m.my_number = number;
        m.my_koma = KomaCode(KomaFU | KomaOwnerBit(s));
        m.his_number = NumberNASHI;
        m.his_koma = KomaNASHI;
    }
    // A pawn drop on file x is open to s: a pawn in hand, no unpromoted pawn
    // of s on the file.
    bool PawnDropFile(int x) const { return pos.mochigoma[s][KomaFU] > 0 && pos.fu_file[s][x] == 0; }

    void BlockingPawnDrops();
    void DropBehindAdvancingRook(const Sashite& last);
    void SilverPincer(const Sashite& last);
    void RetreatBeforeKnight(const Sashite& last);
    bool RetreatAlong(int x, int y, int dx, int dy);
    void SilverAdvance();
    void CastleAgainstRook();
    void SilverGuard(const Sashite& last);
    void Continuation(const Sashite& prev);
    void RangingRook();
};

bool IsBoardMove(const Sashite& m) { return m.from_x > 0; }

// Group A 1: pawns dropped in front of the opponent's rook, from the second
// square in front of it onwards, where s attacks directly.
void OpeningWriter::BlockingPawnDrops() {
    if (pos.mochigoma[s][KomaFU] == 0) return;
    for (int slot = 2; slot <= 3; ++slot) {
        const KomaEntry& r = pos.koma[slot];
        if (!OnBoard(r.x, r.y) || !IsKomaOf(r.code, o) || !PawnDropFile(r.x)) continue;
        const int step = -fwd;  // toward s
        if (!Empty(r.x, r.y + step) || !Empty(r.x, r.y + 2 * step)) continue;
        for (int y = r.y + 2 * step; Empty(r.x, y); y += step)
            if (Direct(s, r.x, y) > 0) DropPawn(r.x, y);
    }
}

// Group A 2: a pawn dropped behind the opponent's rook that advanced toward s.
void OpeningWriter::DropBehindAdvancingRook(const Sashite& last) {
    if (!IsBoardMove(last) || KomaNoOwner(last.my_koma) != KomaHISHA || last.from_x != last.to_x) return;
    if ((last.to_y - last.from_y) * fwd >= 0) return;
    const int x = last.to_x;
    const int y = last.to_y + fwd;
    if (!PawnDropFile(x) || !Empty(x, y) || Direct(s, x, y) == 0 || y == Y(1)) return;
    DropPawn(x, y);
}

// Group A 3: pawns pushed beside a silver that advanced to the middle ranks.
void OpeningWriter::SilverPincer(const Sashite& last) {
    if (!IsBoardMove(last) || last.promote || KomaNoOwner(last.my_koma) != KomaGIN) return;
    if (last.to_y < 4 || last.to_y > 6) return;
    for (const int x : {last.to_x - 1, last.to_x + 1}) {
        const int y = last.to_y;
        if (Empty(x, y) && OwnIs(x, y - fwd, KomaFU)) Move(x, y - fwd, x, y);
    }
}

// From the piece on (x, y) along (dx, dy): the first piece, then back toward
// (x, y), the first square the opponent does not attack directly.
bool OpeningWriter::RetreatAlong(int x, int y, int dx, int dy) {
    int tx = x + dx, ty = y + dy;
    while (Empty(tx, ty)) tx += dx, ty += dy;
    for (tx -= dx, ty -= dy; tx != x || ty != y; tx -= dx, ty -= dy) {
        if (Direct(o, tx, ty) > 0) continue;
        return Move(x, y, tx, ty);
    }
    return false;
}

// Group A 4: the rook or bishop standing in front of a freshly placed knight
// steps back.
void OpeningWriter::RetreatBeforeKnight(const Sashite& last) {
    if (last.from_x == SashitePassX || last.promote || KomaNoOwner(last.my_koma) != KomaKEI) return;
    if (last.to_y != 5 && last.to_y != Y(3)) return;
    const int x = last.to_x;
    const int y = last.to_y - fwd;  // in front of the knight, seen from its owner
    if (!OnBoard(x, y)) return;
    if (OwnIs(x, y, KomaHISHA)) {
        RetreatAlong(x, y, 0, -fwd);
    } else if (OwnIs(x, y, KomaKAKU)) {
        const int first = s == 0 ? 4 : 6;
        for (const int d : {first, first + 1})
            if (RetreatAlong(x, y, DirectionTable[d].dx, DirectionTable[d].dy)) break;
    }
}

// Group B 1: silvers on the middle ranks advance where no pawn waits.
void OpeningWriter::SilverAdvance() {
    for (int slot = 10; slot <= 13; ++slot) {
        const KomaEntry& g = pos.koma[slot];
        if (!OnBoard(g.x, g.y) || !IsKomaOf(g.code, s)) continue;
        if (g.y != Y(6) && g.y != 5) continue;
        for (int x = g.x - 1; x <= g.x + 1; ++x) {
            const int y = g.y + fwd;
            if (Empty(x, y) && !OpponentPawn(x, y + fwd)) Move(g.x, g.y, x, y);
        }
    }
}

// Group B 2: the king steps aside from the opponent's rook on the bishop's
// square.
void OpeningWriter::CastleAgainstRook() {
    const int kx = X(6), ky = Y(8), tx = X(7), ty = Y(8);
    if (!OwnIs(kx, ky, KomaOU)) return;
    const int rook = Code(X(2), Y(2));
    if (!IsKomaOf(rook, o) || KomaNoOwner(rook) != KomaHISHA) return;
    if (Own(tx, ty) || Direct(o, tx, ty) > 0) return;
    Move(kx, ky, tx, ty);
}

// Group B 3: a silver guards against the rook on the fourth rank.
void OpeningWriter::SilverGuard(const Sashite& last) {
    if (!IsBoardMove(last) || last.to_x != X(8) || last.to_y != Y(4)) return;
    const int rook = Code(X(8), Y(4));
    if (!IsKomaOf(rook, o) || KomaNoOwner(rook) != KomaHISHA) return;
    if (!OwnIs(X(7), Y(9), KomaGIN)) return;
    if (!Own(X(7), Y(8))) {
        Move(X(7), Y(9), X(7), Y(8));
    } else if (!Own(X(6), Y(8))) {
        Move(X(7), Y(9), X(6), Y(8));
    }
}

// Group B 4: the piece the side moved last goes on, and a neighbour fills
// the square it left.
void OpeningWriter::Continuation(const Sashite& prev) {
    if (!IsBoardMove(prev) || !OnBoard(prev.from_x, prev.from_y) || !OnBoard(prev.to_x, prev.to_y)) return;
    const int tx = prev.to_x, ty = prev.to_y;
    const int fx = prev.from_x, fy = prev.from_y;
    const int code = Code(tx, ty);
    const int sign = s == 0 ? 1 : -1;  // rank component in sente's orientation
    if (IsKomaOf(code, s)) {
        const int kind = KomaNoOwner(code);
        if (kind == KomaKIN) {
            const int d = DirectionFromTo(fx, sign * fy, tx, sign * ty);
            for (int i = 0; d >= 0 && i < 4 && GoldFollowTable[d][i] >= 0; ++i) {
                const Direction& e = DirectionTable[GoldFollowTable[d][i]];
                const int x = tx + e.dx, y = ty + sign * e.dy;
                if (Empty(x, y) && Sdb(x, y, code) > Sdb(tx, ty, code) && !OpponentPawn(x, y + fwd)) Move(tx, ty, x, y);
            }
        } else if (kind == KomaGIN) {
            for (int x = tx - 1; x <= tx + 1; ++x) {
                const int y = ty + fwd;
                if ((x != fx || y != fy) && Empty(x, y) && !OpponentPawn(x, y + fwd)) Move(tx, ty, x, y);
            }
        } else if (kind == KomaOU) {
            for (const Direction& e : DirectionTable) {
                const int x = tx + e.dx, y = ty + e.dy;
                if ((x == fx && y == fy) || !Empty(x, y) || Direct(o, x, y) > 0) continue;
                if (Sdb(x, y, code) > Sdb(tx, ty, code) + 3) Move(tx, ty, x, y);
            }
        }
    }
    if ((ty == 1 || ty == 9) && code != 0 && code != KomaWAKU && KomaNoOwner(code) == KomaGIN) return;
    const EffectEntry& e = pos.KikiAt(fx, fy);
    const int moved = pos.BanAt(tx, ty);
    for (int i = 0; i < e.direct[s]; ++i) {
        const int number = e.attackers[s][i];
        if (number == moved) continue;
        const KomaEntry& p = pos.koma[number];
        const int kind = KomaNoOwner(p.code);
        const bool steps = kind == KomaKIN || kind == KomaGIN || (kind == KomaOU && Direct(o, fx, fy) == 0);
        if (steps && Sdb(fx, fy, p.code) > Sdb(p.x, p.y, p.code)) Move(p.x, p.y, fx, fy);
    }
}

// Group B 5: the rook swings to the seventh file (sente's view), and the
// bishop makes room for it.
void OpeningWriter::RangingRook() {
    bool moved = false;
    for (const int r : {8, 9}) {
        const int tx = X(7), ty = Y(r);
        if (moved || !Empty(tx, ty)) continue;
        if (OwnIs(X(8), Y(r), KomaHISHA)) {
            Move(X(8), Y(r), tx, ty);
            moved = true;
        } else if (OwnIs(X(6), Y(r), KomaHISHA)) {
            Move(X(6), Y(r), tx, ty);
            moved = true;
        } else if (Empty(X(6), Y(r)) && OwnIs(X(5), Y(r), KomaHISHA)) {
            Move(X(5), Y(r), tx, ty);
            moved = true;
        }
    }
    if (!OwnIs(X(7), Y(7), KomaKAKU)) return;
    const bool rook_beside = OwnIs(X(7), Y(8), KomaHISHA) || (Empty(X(7), Y(8)) && OwnIs(X(7), Y(9), KomaHISHA));
    if (!rook_beside) return;
    if (Empty(X(8), Y(8))) Move(X(7), Y(7), X(8), Y(8));
    if (Empty(X(6), Y(8))) Move(X(7), Y(7), X(6), Y(8));
}

bool SameOpeningMove(const Sashite& a, const Sashite& b) {
    const bool pass_a = a.from_x == SashitePassX, pass_b = b.from_x == SashitePassX;
    if (pass_a || pass_b) return pass_a && pass_b;
    if (a.to_x != b.to_x || a.to_y != b.to_y || a.from_x != b.from_x) return false;
    if (a.from_x > 0 && a.from_y != b.from_y) return false;
    return a.promote == b.promote && a.my_koma == b.my_koma && a.his_koma == b.his_koma;
}

// Keeps the first of equal moves; the stamp table spares the comparison for
// moves whose slot this call has not used yet.
int RemoveDuplicates(Sashite* buf, int n) {
    const int stamp = SearchNodeCount + StampOffset;
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        int& slot = OpeningStampTable[StageByteStampSlot(buf[i])];
        bool seen = false;
        if (slot == stamp)
            for (int j = 0; j < kept && !seen; ++j) seen = SameOpeningMove(buf[j], buf[i]);
        slot = stamp;
        if (!seen) buf[kept++] = buf[i];
    }
    return kept;
}

}  // namespace

Sashite* GenOpeningTacticsSashite(const Kyokumen& pos, const Sashite& own_prev, const Sashite& last, int ply,
                                  int* count, Sashite* buf) {
    OpeningWriter w{pos, buf};
    if (EvalStage == 0 || EvalStage == 1) {
        w.BlockingPawnDrops();
        w.DropBehindAdvancingRook(last);
        w.SilverPincer(last);
        w.RetreatBeforeKnight(last);
    }
    if (EvalStage == 0) {
        if (ply >= 1 && ply <= 3) w.SilverAdvance();
        if (ply == 1 || ply == 2) w.CastleAgainstRook();
        if (ply == 1) w.SilverGuard(last);
        if (ply == 2) w.Continuation(own_prev);
        w.RangingRook();
    }
    *count = RemoveDuplicates(buf, w.n);
    return *count > 0 ? LinkSashiteBuffer(buf, *count) : nullptr;
}
