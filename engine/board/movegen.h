// The plain pseudo-legal generators: every move of the side to move, and one
// piece's moves.  Pins, checks left on the own king and the pawn-drop mate
// are not tested.  Rooks, bishops and pawns in the promotion zone only
// promote; knights, lances and pawns never go where they could not move again.
#pragma once

#include "engine/board/kyokumen.h"
#include "engine/board/sashite.h"

// Every move of the side to move into buf (SashiteBufferSize records).
Sashite* GenAllSashite(const Kyokumen& k, int* count, Sashite* buf);
// The moves of the side to move's piece on (x, y) into out
// (KomaSashiteBufferSize records), unlinked; returns the count (0 for an
// empty cell, an enemy piece or a frame cell).  King steps are not tested
// against the opponent's effects.
int GenKomaSashite(const Kyokumen& k, int x, int y, Sashite* out);
