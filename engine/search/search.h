// The alpha-beta search as the rest of the program sees it (the think
// driver, the time control, the stop entry, the application): the value
// conventions of its results, the limit and the draw value it is given, its
// node count, and the reset of all of its state.  The search's own parts
// share search_shared.h.
//
// One search runs at a time, on the computer thread.
#pragma once

#include <atomic>

#include "engine/board/kyokumen.h"
#include "engine/board/sashite.h"
#include "engine/search/convert.h"

// ---------------------------------------------------------------------------
// Values are absolute: positive is good for sente.  For a side s, sgn(s) is
// +1 for sente and -1 for gote; v is better for s than w when
// (v - w) * sgn(s) > 0.
constexpr int sgn(int side) { return side == 0 ? 1 : -1; }
// A won position for side (its opponent is mated).
constexpr int BestValue(int side) { return side == 0 ? 1000000 : -1000000; }
// A lost position for side (side is mated).
constexpr int WorstValue(int side) { return side == 0 ? -1000000 : 1000000; }
// 1 when v is better for side than w.
constexpr bool IsBetterFor(int side, int v, int w) { return (v - w) * sgn(side) > 0; }

constexpr int NoValueMark = 9999999;   // a stopped search; root entries not searched
constexpr int FailLowMark = -9999999;  // the root failed low at its aspiration window

// ---------------------------------------------------------------------------
// The running search's limit in 0.01 s from its start; 1000000 means no
// limit, 0 stops the search at its next clock check.  Written from the
// interface thread (the stop entry, the think-ahead hit) without the lock,
// so it is atomic: read it with .load() where an int is passed on (printf).
extern std::atomic<int>& SearchTimeLimit;
// Nodes entered by the main and inner nodes since the start of the root
// search.
extern int& SearchNodeCount;

// The draw value by level 0..6; InitComputerGame stores the level's entry in
// DrawValue.  A draw found by the search is worth DrawValue * sgn(root side),
// so a negative entry makes the computer avoid draws.
extern const int DrawValueTable[7];
extern int& DrawValue;
// The table's entry for a level; a level outside 0..6 (the computer thread
// passes -1) gets level 6's.
int DrawValueForLevel(int level);

// The time budget of one think, filled by the think and the benchmark and
// read by the root search and the inner node.
struct TimeBudget {
    int limit;         // thinking time in 0.01 s
    int extend_count;  // time extensions the search may take (every caller: 0)
    int extend_time;   // what one extension adds, 0.01 s (60)
    int narrow_only;   // 1: the aspiration window only lowers its upper bound (every caller)
};

// The alpha-beta search of the side to move of pos, deepening from depth 2
// to max_depth.  pos is restored on return.  last_move is the opponent's
// last game move, its prev the root side's move before it (or null); null
// when there is none.  The best line goes to line (index ply - 1) with its
// length; *senkei is the current strategy in and the chosen one out;
// book_bits and mask go to SelectSenkei; *table_error is 1 when the
// evaluation tables could not be loaded (the result is then 0).  Returns
// the root value: NoValueMark when the move was chosen without a search,
// FailLowMark after a fail low, WorstValue(side) when there is no move.
int SearchRoot(Kyokumen* pos, int max_depth, const Sashite* last_move, int* line_length, PackedMove* line, int* senkei,
               int book_bits, int mask, const TimeBudget* budget, int* table_error);

// Puts all of the search's state back as it is at program start: the state
// block of search_shared.h, the search hash, the path and game-history
// tables, the evaluation's working tables and its file cache, the strategy
// settings and the exchange key.  The evaluation table file's path (a setting
// of the game) stays.  Tests call it instead of clearing the parts one by one.
void SearchResetAll();
