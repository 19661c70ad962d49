// Stage generators of the main node that find what a capture-and-check
// search finds late: a repertoire of opening patterns (pawn drops against
// the opponent's rook, the silver pincer, retreats in front of a jumped
// knight, castle and ranging-rook moves, continuations of the side's own
// previous move), and moves that uncover an attack of an own rook, bishop
// or lance.
//
// Each writes at most StageListCapacity records into the caller's buffer,
// links them in emission order and returns the first (null with count 0).
// No flags mark; no pin or self-check test.
#pragma once

#include "engine/board/kyokumen.h"
#include "engine/board/sashite.h"

// For a gold's previous step (direction in sente's orientation), the
// directions it may continue in, in order; -1 ends a row.
extern const int GoldFollowTable[8][4];

// The opening patterns.  own_prev is the side's move one ply earlier, last
// the opponent's move just made, ply the search ply of last (1 a root move);
// the main node asks only at plies 1..3.  Duplicates are removed, the first
// kept.
Sashite* GenOpeningTacticsSashite(const Kyokumen& pos, const Sashite& own_prev, const Sashite& last, int ply,
                                  int* count, Sashite* buf);

// The duplicate stamp table's slot of a move is StageByteStampSlot
// (stage_list.h).
