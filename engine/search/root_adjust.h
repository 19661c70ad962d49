// Adjustments of the piece-square tables to the root position: the placement
// rules of each side's strategy (stages 0 and 1) and the end-stage rule for
// the side to move's king (stage 2).
#pragma once

#include "engine/board/kyokumen.h"

extern const double KingFrontWeightTable[7][3];  // [ranks ahead - 2][|dx|]
extern const double KingFrontKindTable[32];

void PrepareKingTables(const Kyokumen& k, int stage, const int strategy[2]);
