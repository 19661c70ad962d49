// What the stage generators share: a bounded output list, the move records
// they write, and the cell tests their rules name.  Every test takes (file,
// rank) and answers for cells off the board too, without reading any board
// or effect record there: such a cell is occupied, own for both sides and
// never safe.  The piece, support and escape stages write through MoveOut;
// the capture, opening and discovered-attack stages through StageMoveWriter,
// the same tests seen from the side to move.
#pragma once

#include "engine/board/kyokumen.h"
#include "engine/board/sashite.h"
#include "engine/board/square_rules.h"
#include "engine/search/search_shared.h"

namespace stage {

// A generator's output: records written from buf[0], never more than
// capacity of them.
struct MoveOut {
    Sashite* buf;
    int capacity;
    int count = 0;
    bool Full() const { return count >= capacity; }
};

// Code of the cell; the frame code off the board.
inline int CodeOf(const Kyokumen& k, int x, int y) { return squares::OnBoard(x, y) ? k.CodeAt(x, y) : KomaWAKU; }
inline bool IsEmpty(const Kyokumen& k, int x, int y) { return squares::OnBoard(x, y) && k.BanAt(x, y) == NumberNASHI; }
inline bool IsOwn(const Kyokumen& k, int side, int x, int y) { return IsKomaOf(CodeOf(k, x, y), side) != 0; }
// The cell holds side's piece of this code without owner bits.
inline bool Holds(const Kyokumen& k, int side, int x, int y, int no_owner) {
    const int c = CodeOf(k, x, y);
    return c != KomaWAKU && IsKomaOf(c, side) && KomaNoOwner(c) == no_owner;
}
inline bool InZone(int side, int y) { return squares::InCamp(side, y); }

// Effect counts of a board cell (callers test OnBoard first).
inline int Total(const Kyokumen& k, int side, int x, int y) { return k.KikiAt(x, y).total[side]; }
inline int Direct(const Kyokumen& k, int side, int x, int y) { return k.KikiAt(x, y).direct[side]; }

// A destination is safe for side when it is on the board, not own, and
// defended by another own piece or not attacked directly by the opponent.
inline bool IsSafe(const Kyokumen& k, int side, int x, int y) {
    if (!squares::OnBoard(x, y) || IsOwn(k, side, x, y)) return false;
    return Total(k, side, x, y) > 1 || Direct(k, side ^ 1, x, y) == 0;
}
// A slider's empty cell fails when only the slider defends it and the
// opponent attacks it.
inline bool PassesSlide(const Kyokumen& k, int side, int x, int y) {
    return !(Total(k, side, x, y) == 1 && Direct(k, side ^ 1, x, y) >= 1);
}
// The cell one step forward for side holds the opponent's unpromoted pawn.
inline bool OPawnInFront(const Kyokumen& k, int side, int x, int y) {
    return Holds(k, side ^ 1, x, y + TebanForward[side], KomaFU);
}

// The drop on (8, 8) for sente, (2, 2) for gote, that the stages leave out
// near the horizon: the opponent holds a bishop, an unpromoted rook of
// either side stands on (6, 8) for sente or (4, 2) for gote, side defends
// the cell at most once, no piece of side attacks (7, 9) for sente or
// (3, 1) for gote, and r <= 2.
inline bool ShutsInBishop(const Kyokumen& k, int side, int x, int y, int r) {
    const bool sente = side == 0;
    if (x != (sente ? 8 : 2) || y != (sente ? 8 : 2) || k.mochigoma[side ^ 1][KomaKAKU] == 0) return false;
    const int rook = k.CodeAt(sente ? 6 : 4, sente ? 8 : 2);
    if (rook == KomaWAKU || KomaNoOwner(rook) != KomaHISHA) return false;
    if (Total(k, side, x, y) > 1 || Direct(k, side, sente ? 7 : 3, sente ? 9 : 1) != 0) return false;
    return r <= 2;
}

// Appends the move of the piece on (fx, fy) to (tx, ty) with the pieces the
// board shows; false (nothing written) when the list is full.
inline bool AddMove(MoveOut* out, const Kyokumen& k, int fx, int fy, int tx, int ty, int promote) {
    if (out->Full()) return false;
    out->buf[out->count++] = BoardSashite(k, fx, fy, tx, ty, promote);
    return true;
}

// Appends side's drop of kind (1..7) on (tx, ty): from_x 0, from_y 0, the
// top of the kind's hand stack; false when the list is full.
inline bool AddDrop(MoveOut* out, const Kyokumen& k, int side, int kind, int tx, int ty) {
    if (out->Full()) return false;
    out->buf[out->count++] = DropSashite(k, side, kind, tx, ty);
    return true;
}

}  // namespace stage

// The side to move's view of the cell tests, and moves appended to the
// caller's buffer up to StageListCapacity records.
struct StageMoveWriter {
    const Kyokumen& pos;
    Sashite* buf;
    int s;
    int o;
    int fwd;
    int n = 0;

    StageMoveWriter(const Kyokumen& k, Sashite* b)
        : pos(k), buf(b), s(k.teban), o(k.teban ^ 1), fwd(TebanForward[k.teban]) {}

    int Code(int x, int y) const { return stage::CodeOf(pos, x, y); }
    bool Empty(int x, int y) const { return stage::IsEmpty(pos, x, y); }
    // The frame counts as own.
    bool Own(int x, int y) const { return stage::IsOwn(pos, s, x, y); }
    bool OwnIs(int x, int y, int kind) const { return stage::Holds(pos, s, x, y, kind); }
    // An opponent piece (never the frame).
    bool Opponent(int x, int y) const { return squares::OnBoard(x, y) && stage::IsOwn(pos, o, x, y); }
    bool OpponentIs(int x, int y, int kind) const { return stage::Holds(pos, o, x, y, kind); }
    int Direct(int side, int x, int y) const { return squares::OnBoard(x, y) ? stage::Direct(pos, side, x, y) : 0; }
    int Total(int side, int x, int y) const { return squares::OnBoard(x, y) ? stage::Total(pos, side, x, y) : 0; }
    bool InZone(int y) const { return stage::InZone(s, y); }
    bool Full() const { return n >= StageListCapacity; }

    // The board move of the side's piece on (fx, fy) to (tx, ty), which is
    // on the board and not own; false when nothing was written.
    bool Move(int fx, int fy, int tx, int ty, int promote = 0) {
        if (Full() || !squares::OnBoard(fx, fy) || !squares::OnBoard(tx, ty) || Own(tx, ty)) return false;
        const int number = pos.BanAt(fx, fy);
        if (number >= KomaCount || !IsKomaOf(pos.koma[number].code, s)) return false;
        buf[n++] = BoardSashite(pos, fx, fy, tx, ty, promote);
        return true;
    }
    // The head of the written records linked in order, null when none.
    Sashite* Linked(int* count) const {
        *count = n;
        return n > 0 ? LinkSashiteBuffer(buf, n) : nullptr;
    }
};
