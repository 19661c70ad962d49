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
