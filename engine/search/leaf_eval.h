// The positional correction at leaves and the stage tables prepared at each
// root (silver placement by strategy).
#pragma once

#include "engine/board/kyokumen.h"

// [side][file 1..9][rank 1..9]
extern int SilverPlacementTable[2][10][10];
// [side][rank 1..9]
extern int SilverAheadOfPawnTable[2][10];

// CopyStageTables, then the silver tables for both sides' strategies.
void PrepareStageTables(const Kyokumen& k, int stage, const int strategy[2]);
// The positional correction of the position, absolute.
int EvaluateLeaf(const Kyokumen& k);
