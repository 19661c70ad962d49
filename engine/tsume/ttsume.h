// The short-mate solver: proves a mate by consecutive checks with an
// iterative-deepening depth-first search and returns the whole mating line,
// refined so that the defender holds out as long as it can.  Also the
// defender of mate-problem battles.  What its callers use; the solver's own
// parts are in ttsume_internal.h.
//
// One solve runs at a time, on the computer thread.  Only the time limit is
// written by another thread (TTsumeSetTimeLimit(0) stops a running solve).
#pragma once

#include "engine/board/kyokumen.h"
#include "engine/board/sashite.h"

// The value of a node, a move or a solve (stored in 16 bits).
enum TTsumeResult : int {
    TTsumeMate = 0,
    TTsumePawnDropOnly = 2,  // every mate found ends with a pawn drop: no mate
    TTsumeEstimateLow = 3,   // 3..29997: an estimate of the work left
    TTsumeEstimateHigh = 29997,
    TTsumeUndecided = 29998,       // depth reached after pruning; also a skipped move's mark
    TTsumeDistancePruned = 29999,  // no mate found while a distant drop was pruned
    TTsumeNoMate = 30000,
    TTsumeAborted = 30001,     // time limit, move buffer or line full
    TTsumeAbortedToo = 30002,  // callers treat it like 30001
};

// The time limit's values in 1/100 s: the start value, and no limit.
constexpr int TTsumeDefaultTimeLimit = 1000000;
constexpr int TTsumeNoTimeLimit = 1111111;
// Room for a solve's line (plies).
constexpr int TTsumeLineSize = 232;

// Mate by consecutive checks for the side to move of k (left as given) within
// limitd plies (0 no limit): 0 with the refined line in line[0 .. *count),
// 30000 no mate, 30001 aborted, another value when depth 200 passed
// undecided.  Runs with new key tables and its own hash.
int TTsumeSolve(Kyokumen* k, int* count, Sashite* line, int limitd);
// The deepening driver of TTsumeSolve without the key tables and the hash
// set-up (the battle defender calls it with the game's hash).
int TTsumeIterate(Kyokumen* k, int* count, Sashite* line, int limitd);
// The longest defence along the mating line[0 .. *count) of k: re-solves
// every evasion of every defender ply and keeps the one mated last.
int TTsumeMaxTekazu(Kyokumen* k, int* count, Sashite* line);
// Time limit of the running and later solves, 1/100 s from their start;
// TTsumeNoTimeLimit none, 0 (or less) stop.
void TTsumeSetTimeLimit(int limit);
int TTsumeTimeLimitNow();
// Moves made by the last solve.
int TTsumeNodes();

// The hash block for a game (the battle defender uses it); freed by
// TTsumeHashExit.  Both may be called any number of times.
void TTsumeHashInit();
void TTsumeHashExit();

// The battle move of the side to move of k: as the attacker the first move
// of a mate, as the defender the evasion that escapes or holds out longest.
// 0 (out->from_x -1 when there is no move), 1 when the computer attacks and
// the other side has no king.
int TTsumeTaisenDefend(Kyokumen* k, Sashite* out, int limitd);

// Everything as at program start (for tests): the state, the limit, the
// defender mode, the hash freed.
void TTsumeResetAll();
