// The king-attack stage of the main node: the moves with which the side to
// move presses the opponent.  At depth 0 a narrow set of forcing moves
// (winning captures and promotions, contact checks, rook and bishop drops
// that check and hit a second target, rook and bishop checks along a line);
// at other depths a broad set of drops (stage_yose_drops.cpp) and then board
// moves (stage_yose_board.cpp), each kept when it threatens enough for the
// depth.
//
// s is the side to move, o the opponent, K o's king.  The generator writes
// only its buffer and count; it makes no pin, self-check or pawn-drop-mate
// test (the search rejects what is illegal).
#pragma once

#include "engine/board/kyokumen.h"
#include "engine/board/sashite.h"
#include "engine/search/search_shared.h"

// Capture margin by EvalStage: a capture or promotion at depth 0 is made
// when its exchange value exceeds it.
extern const int YoseThresholdTable[3];

// The contact checks visit K's neighbours in the order of
// KingNeighbourDirections (mate_in_one.h), the rank offset in units of s's
// forward step; KingContactTable's columns follow that order.
// [code without owner bits 0..23][neighbour]: 1 when a piece of s of that
// kind standing on that neighbour of K attacks K.
extern const std::uint8_t KingContactTable[KomaTableRows][8];

// Most records the stage writes (the main node's generator buffer).
constexpr int YoseListCapacity = StageListCapacity;

// last: the move just made by o (read for the lance exception while an
// exchange is in progress).  depth: the remaining depth the node passes.  buf holds
// at least capacity records (at most YoseListCapacity are ever written); the
// generator stops at capacity.  Returns the first record (links in buffer
// order) and stores the count, or null with count 0.
Sashite* GenYoseSashite(const Kyokumen& pos, const Sashite& last, int* count, int depth, Sashite* buf,
                        int capacity = YoseListCapacity);
