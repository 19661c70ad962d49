// The in-game mate search: can the side to move force mate by consecutive
// checks, answered under a small time and made-move budget.  What the think
// and the search call; the solver's own parts are in ntsume_internal.h.
//
// One solve runs at a time, on the computer thread.  The table and the
// mating-line cache keep what earlier solves found until they are cleared,
// so the solves of one think share them.
#pragma once

#include <atomic>

#include "engine/board/kyokumen.h"
#include "engine/board/sashite.h"

// Answers of NTsumeSolve and NTsumeSolveMoves (and of every node of the
// search: proved, not decided, disproved).
enum NTsumeResult : int {
    NTsumeResultMate = 0,       // the side to move mates; the first move is written out
    NTsumeResultUndecided = 1,  // not decided within the budget (the out move is untouched)
    NTsumeResultNoMate = 2,     // no mate by consecutive checks
};

// Mate by consecutive checks for the side to move of k, which is not
// changed.  The defender's king must stand on the board (else 2).
int NTsumeSolve(const Kyokumen* k, Sashite* mating_move);

// Mate after the n (odd) moves from start, whose side to move defends,
// shown by replaying the proof of the defender's model move from start that
// an earlier solve of this think left in the table: 0 mate (written out),
// 1 not shown.  Does no full search.
int NTsumeSolveMoves(const Kyokumen* start, const Sashite* model, int n, const Sashite* moves, Sashite* mating_move);

// Time budget of a solve in 1/100 s, read every 16 nodes; another thread
// may set it to 0 to stop the running solve.
extern std::atomic<int>& nMAX_TIME_PLY_TSUME;
// Budget of made moves of one solve.
extern int& nMAX_NODE_PLY_TSUME;
// In-game defaults: 5 s and 50000 made moves.
constexpr int NTsumeDefaultTime = 500;
constexpr int NTsumeDefaultMoves = 50000;

// Empties the table (before a think's first solve; the key tables must not
// change between this clear and the solves that use it).
void NTsumeHashClear();
// Empties the mating-line cache (with the table).
void NTsumeClearMateCache();
// Numbers the node records and readies the position stack: once at a new
// game, after the key tables are filled.
void NTsumeInitStack();
// Everything at once, as a new game and a think leave it: init, both clears,
// the default budgets, the counters zero.
void NTsumeResetAll();
