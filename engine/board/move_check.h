// Checking an incoming move against the position, and completing its piece
// indexes.
#pragma once

#include "engine/board/kyokumen.h"
#include "engine/board/sashite.h"

// 0 when the move is a pass or consistent with the position, 1 at the first
// error found (its line goes to DebugPrint).  Changes nothing.
int CheckSashite(const Kyokumen& k, const Sashite& s);
// Sets my_number and his_number of the move from the position.
void SetSashiteNumbers(const Kyokumen& k, Sashite* s);
// 1 when the pseudo-legal move is legal: it does not leave the mover's king
// attacked and, a pawn drop, does not mate.  The move is made on k and taken
// back, so k is left as it was.
int IsLegalSashite(Kyokumen* k, const Sashite& s);
