// The futility filter of the root move list.
#pragma once

#include "engine/board/kyokumen.h"
#include "engine/board/sashite.h"

// 1 when the move of the side to move is futile at that depth.
int IsMudaSashite(const Kyokumen& k, const Sashite& s, int depth);
// Unlinks every futile move of the list, lowering *count; returns the head.
Sashite* RemoveMudaSashite(const Kyokumen& k, Sashite* head, int* count, int depth);
