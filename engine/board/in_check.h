// The position's king squares and its in-check test.
#pragma once

#include "engine/board/kyokumen.h"

// Square of side's king, false when that king is not on the board.
bool FindOu(const Kyokumen& k, int side, int* x, int* y);
// 1 when side's king stands on the board and the opponent attacks it directly.
int IsOute(const Kyokumen& k, int side);
