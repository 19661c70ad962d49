// The think: the computer's move in a position that computer_chuban has
// prepared.  A win that needs no move (the entering-king declaration, an
// opponent's king that can be taken), then a book move, then the quick mate
// search (in a repeated position the short-mate solver), then the root
// search.  On the way a think moves EngineState (engine_state.h) from its
// requested phase to preparing and searching: a think (kind 1) with plain
// writes, a think ahead (kind 2) under the lock and only from the phase it
// expects, else it ends as interrupted.
//
// Also the per-game state of the engine and its new-game set-up.
#pragma once

#include "engine/board/kyokumen.h"
#include "engine/board/sashite.h"
#include "engine/search/convert.h"
#include "engine/search/joseki.h"
#include "engine/search/search.h"

// ---------------------------------------------------------------------------
// Per-game state.
extern JosekiData* JosekiBook;  // the game's book, null: none
extern int MaxSearchDepth;      // the think's deepest iteration
extern int ThinkLevel;          // the level of InitComputerGame (draw-value index)
extern int senkei_sofar;        // the strategy the computer reported with its previous move
extern int ChosenSenkei;        // the strategy of the last think (0 after a book move)
// The position to think on occurred before in the game (set per request).
extern bool RepeatedPosition;

// A new game at the level: unlimited time off, the level's draw value, the
// game history cleared, the mate-search tables readied, the strategy state
// of a new game.
void InitComputerGame(int level);
// Refills the key tables and readies the quick mate search.
void InitTsume();

// ---------------------------------------------------------------------------
// Results of ThinkMove.
constexpr int ThinkMoved = 0;
constexpr int ThinkNoData = 1;        // the evaluation tables cannot be read
constexpr int ThinkNoMove = -1;       // no move
constexpr int ThinkWin = -5;          // declaration, or the opponent's king can be taken
constexpr int ThinkInterrupted = -6;  // a think ahead stopped before its search

struct ThinkResult {
    Sashite move{};         // the chosen move
    int line_length = 0;    // of the search's best line; 0 no move
    PackedMove yosoku = 0;  // the predicted reply, 0 none
    int value = 0;          // the search's value
};

// The think on pos (restored on return).  last_move is the opponent's last
// move (its prev the move before it) or null.  ponder: a think ahead.
int ThinkMove(Kyokumen* pos, const Sashite* last_move, ThinkResult* out, int ponder);

// The quick mate search with the budget's time (a tenth, at most 5 s; a
// spent budget gives none) and 50,000 moves: 1 with the first mating move
// in *out, else 0.  The search's tables are cleared first.
int TsumeBeforeThink(const Kyokumen& pos, Sashite* out, const TimeBudget& budget);

// CanDeclareWin's answer when the side to move may declare.
constexpr int DeclareWin = 2;
// The entering-king declaration of the side to move: its king unattacked on
// the enemy's last two ranks, at least 10 of its pieces (not the king) in
// the enemy's four ranks and 31 points (rook, bishop, dragon, horse 5, the
// rest 1) there and in its hand.  DeclareWin, else 0.
int CanDeclareWin(const Kyokumen& pos);
