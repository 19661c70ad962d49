// The search's own check-evasion generator.  Like GenOuteEscapeSashite but
// ordered captures, interpositions, king moves; interpositions only on
// squares the side already defends (with a piece other than its king); no
// non-promoting twin for a rook, bishop or pawn that may promote, nor for a
// lance that may promote on rank 2 or 8; no flags and no counters; and while
// an exchange is in progress (ExchangeKey) only moves that take part in it.
#pragma once

#include "engine/board/kyokumen.h"
#include "engine/board/sashite.h"

// The side to move must be in check.  buf holds SashiteBufferSize records.
Sashite* GenSearchEscapeSashite(const Kyokumen& pos, int* count, Sashite* buf);
