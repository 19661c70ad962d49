// Incremental evaluation (the child's value from the parent's and the move)
// and the king-relative stage tables prepared at each root.
#pragma once

#include "engine/board/kyokumen.h"
#include "engine/board/sashite.h"
#include "engine/search/evaluate.h"

// [half: 0 own king, 1 enemy king][stage - 1][class][dy + 8][|dx|], sente's
// view.  The own-king half is read with dy = piece rank - own king rank, the
// enemy-king half with dy = enemy king rank - piece rank.
extern const int (&KingDistanceTables)[2][2][KingDistanceClassCount][17][9];

// [rank step: 2 behind .. 4 ahead][|dx| 0..2]
extern const double KingShelterWeightTable[7][3];
extern const int KingShelterKindTable[KindIndexCount];

// Fills OwnKingTable and EnemyKingTable for the stage (nothing in stage 0),
// scales the side to move's own-king tables by its king shelter and, in
// stage 2, may lower the king-class entries of SdbTable ahead of that king.
void CopyStageTables(const Kyokumen& k, int stage);
// King shelter f of side (exposed for tests).
double KingShelter(const Kyokumen& k, int side);

// The child's value; pos is the position after the move.  A pass returns the
// parent value.
int EvaluateAfterMove(const Sashite& s, const Kyokumen& after, int parent);
// The same child value from the position before the move.
int EvaluateBeforeMove(const Kyokumen& before, const Sashite& s, int parent);
