// Check evasions and evasion tests.  All of them assume the side to move is
// in check.
//
// flags marks (sashite.h): SashiteMarkKingMove; SashiteMarkCapture of the
// checker; SashiteDistanceMark(u, SashiteMarkDrop) for a drop between at
// distance u from the king, SashiteDistanceMark(u, SashiteMarkInterpose) for
// a board move onto such a square; SashiteMarkTwin on both moves of a
// promotion pair.
#pragma once

#include "engine/board/kyokumen.h"
#include "engine/board/sashite.h"

// Counts of the last GenOuteEscapeSashite call.
struct OuteEscapeCounters {
    int captures;
    int king_moves;
    int board_interpositions[8];  // [0] total, [u] at distance u (1..7)
    int drop_interpositions[8];   // [0] total, [u] at distance u (1..7)
};
extern OuteEscapeCounters OuteEscapeCount;

Sashite* GenOuteEscapeSashite(const Kyokumen& k, int* count, Sashite* buf);
// The evasions that give check in return.
Sashite* GenOuteEscapeOuteSashite(const Kyokumen& k, int* count, Sashite* buf);
// 1 when an evasion exists, 0 when mated (pawn-drop mate not told apart).
int HasOuteEscape(const Kyokumen& k);
// Coarser and cheaper: 1 when an evasion may exist, 0 when none does.
int HasOuteEscapeQuick(const Kyokumen& k);
