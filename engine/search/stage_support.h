// The support stage: moves and drops with which the side to move brings one
// more piece to bear on a target square.
#pragma once

#include "engine/board/kyokumen.h"
#include "engine/board/sashite.h"

// The moves that add an s attacker to T = (x, y), in this order: the pawn
// stepping up behind T, golds and silvers stepping next to it, rooks and
// bishops sliding onto a line through it, knights, the king, the pawn-file
// support of the middle rank, drops, and a bishop stepping aside to uncover
// a rook or lance.  r, the remaining depth, is read by two drop exceptions;
// the selector is not read.  With first_only the board moves end at the
// first whose destination o does not attack directly (at the first king
// move), and the first pawn, lance, knight, gold or silver drop ends the
// call.  Writes unlinked records from buf[0], at most capacity of them
// (drops: from_x 0, from_y 0); returns the count.
int GenSemeSashite(const Kyokumen& pos, int x, int y, int r, int selector, int first_only, Sashite* buf, int capacity);
