// The mate-in-one test of the inner search node, and the filter that takes
// from the root list the moves that only undo the root side's previous move.
//
// S is the side to move (the attacker), D the other side, K the square of
// D's king.  The test first asks a cheap question of the attack counts around
// K (KingEscapePretest), then drops the checks that plainly cannot mate
// (FilterMateCandidateChecks), and only then makes the remaining checks.
#pragma once

#include <cstdint>

#include "engine/board/kyokumen.h"
#include "engine/board/sashite.h"

// The eight neighbours of K as (dx, dy), dy to be multiplied by
// TebanForward[S]; neighbour i has bit 1 << i of a neighbour set.
extern const Direction KingNeighbourDirections[8];

// Piece classes of the cover masks.
constexpr int MateClassCount = 10;
// MateMaskTable[class][i]: the neighbours that a piece of the class standing
// on neighbour i covers, that neighbour included.
extern const std::uint8_t MateMaskTable[MateClassCount][8];
// Class by piece code without owner bits (KomaNoOwner, 0..23).
extern const std::uint8_t MateClassTable[24];

// 1 when S has a legal checking move after which D has no evasion (a pawn
// drop counts like any other check), else 0.  The position is unchanged on
// return.
int IsMateInOne(Kyokumen* pos);

// 1 when the attack counts around K leave a mate in one possible at all.
int KingEscapePretest(const Kyokumen& pos);

// Unlinks the checks of the list that cannot mate, lowering *count for each;
// returns the new head.
Sashite* FilterMateCandidateChecks(const Kyokumen& pos, Sashite* checks, int* count);

// Unlinks from the root side's move list every move that undoes its previous
// move while the opponent's last move could be undone as well (the
// back-and-forth rules of the stage lists, stage_list.h), lowering *count for
// each; returns the new head.  last is the opponent's last move, previous the
// root side's move before it.  Does nothing when a pointer is null.
Sashite* RemoveRedundantMoves(Sashite* moves, int* count, const Sashite* last, const Sashite* previous);
