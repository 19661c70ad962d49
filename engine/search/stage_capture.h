// Stage generators of promotions and captures: the inner search's candidates
// (rook entries into the promotion zone, pawn pushes into it and captures,
// each kept only when its exchange value beats a threshold), the same moves
// onto the target squares while an exchange is in progress, and the main
// node's recapture stage on one square.
//
// Each writes at most StageListCapacity records into the caller's buffer
// and stops there.  Records carry the squares, piece indexes, codes and the
// promotion flag; no flags mark.  No pin or self-check test is made.
#pragma once

#include "engine/board/kyokumen.h"
#include "engine/board/sashite.h"
#include "engine/search/exchange_key.h"

// Exchange thresholds by EvalStage and plies beyond the horizon (3 or more
// share the last column): a move passes when its value is strictly greater.
extern const int KoukanThresholdTable[3][4];
// The threshold for the current EvalStage and beyond plies past the horizon.
int KoukanThreshold(int beyond);

// Rook entries, pawn pushes into the zone and captures whose exchange value
// beats the threshold, in piece-index order (within one victim in attacker
// order).  While ExchangeKey is set, only moves MoveHitsTargetSquares
// accepts.  A plain array: no links.  Returns buf.
Sashite* GenInnerTacticsSashite(const Kyokumen& pos, int* count, int beyond, Sashite* buf);
// The same three kinds of move onto the squares of the target-square list,
// in list order, then attacker order; no exchange filter.  Returns buf.
Sashite* GenSquareListSashite(const Kyokumen& pos, int* count, int beyond, Sashite* buf);
// Captures on (x, y) by the side's direct attackers, cheapest first,
// stopping at the first that loses more than 400 on a defended square.
// Linked; returns the first record, or null when there is none (also when
// (x, y) holds no opponent piece).
Sashite* GenCaptureOnSquareSashite(const Kyokumen& pos, int* count, int x, int y, Sashite* buf);
