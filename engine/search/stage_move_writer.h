// The record writer the stage generators share: reads of the side's view of
// the board, and moves appended to the caller's buffer up to
// StageListCapacity records.
#pragma once

#include "engine/board/square_rules.h"
#include "engine/search/search_shared.h"

struct StageMoveWriter {
    const Kyokumen& pos;
    Sashite* buf;
    int s;
    int o;
    int fwd;
    int n = 0;

    StageMoveWriter(const Kyokumen& k, Sashite* b)
        : pos(k), buf(b), s(k.teban), o(k.teban ^ 1), fwd(TebanForward[k.teban]) {}

    int Code(int x, int y) const { return pos.CodeAt(x, y); }
    bool Empty(int x, int y) const { return squares::OnBoard(x, y) && Code(x, y) == 0; }
    // The frame counts as own.
    bool Own(int x, int y) const { return IsKomaOf(Code(x, y), s) != 0; }
    bool OwnIs(int x, int y, int kind) const { return Own(x, y) && KomaNoOwner(Code(x, y)) == kind; }
    // An opponent piece (never the frame).
    bool Opponent(int x, int y) const { return squares::OnBoard(x, y) && Code(x, y) != 0 && IsKomaOf(Code(x, y), o); }
    bool OpponentIs(int x, int y, int kind) const { return Opponent(x, y) && KomaNoOwner(Code(x, y)) == kind; }
    int Direct(int side, int x, int y) const { return squares::OnBoard(x, y) ? pos.KikiAt(x, y).direct[side] : 0; }
    int Total(int side, int x, int y) const { return squares::OnBoard(x, y) ? pos.KikiAt(x, y).total[side] : 0; }
    bool InZone(int y) const { return squares::InCamp(s, y); }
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
