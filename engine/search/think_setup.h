// What a new game and a think set before the root search: the level's
// depth and draw value, the game's key tables and history, and the time
// budget with the limits it gives the searches.  The think uses these; so do
// the tools that search a position the way a think would.
#pragma once

#include <cstdint>

#include "engine/board/kyokumen.h"
#include "engine/search/search.h"

// What one time extension adds (0.01 s).
constexpr int ThinkExtendTime = 60;
// The quick mate search before a think gets a tenth of the limit, at most
// this (0.01 s).
constexpr int ThinkTsumeTimeMax = 500;

// The deepest iteration by level: 0 and 1 -> 6, 2 and 3 -> 7, anything else
// (4..6 and levels outside 0..6) -> 8.
int MaxSearchDepthForLevel(int level);
// The level's depth, lowered from 8 to 7 for a handicap game at its start
// (game stage 0 and a rook, bishop, gold, silver, knight or lance slot not in
// play).
int ThinkMaxSearchDepth(const Kyokumen& pos, int level);
// The same for a depth and the position's game stage: 8 becomes 7 at stage
// 0 when a rook, bishop, gold, silver, knight or lance slot is not in play.
int HandicapSearchDepth(const Kyokumen& pos, int depth, int srate_value);

// A new game at the level: the random generator seeded, then what the
// engine's new game sets (InitComputerGame: the key tables refilled, the
// in-game mate search readied, the game history cleared, the strategy state
// of a new game, the level's draw value).  The search's own state is reset
// first (SearchResetAll).
void StartSearchGame(int level, std::uint32_t seed);

// The quick mate search's tables cleared and its budget set for a think of
// limit 0.01 s: a tenth of it, at most ThinkTsumeTimeMax, none when the
// limit is spent (0 or less), and NTsumeDefaultMoves moves.
void PrepareTsumeBudget(int limit);

// The think's time budget for a limit in 0.01 s: no extension, narrow-only
// windows, SearchTimeLimit set, and the quick mate search's tables cleared
// and its budget set as the think leaves them before the root search.
TimeBudget PrepareThinkBudget(int limit);
