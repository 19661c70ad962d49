// The engine's entries: everything the computer thread (and srtool) calls.
//
// Computer thread: EngineInit once; per game EngineGameInit, any number of
// computer_chuban (move, hint, think ahead), Taisen, TsumeEngine and
// MeasureMachineSpeed calls, EngineGameExit; EngineExit once at the end.
// Interface thread, while the computer thread searches: StopThinking,
// StopTsume and ContinuePondering (time_control.h); they only store limits
// that the searches read at their clock checks.
//
// Every think-type entry takes one EngineRequest (convert.h): the board
// image, the history and the clocks go in; the reply move, the strategy and
// the predicted reply come out in the interface's coordinates and codes.
#pragma once

#include <string>

#include "engine/search/convert.h"

struct EngineInitParams {
    std::string tree_path;  // search tree dump, empty: none
    std::string log_path;   // engine log, empty: none
    int max_depth = -1;     // below 2: 8
};

struct EngineGameInitParams {
    std::string sdb_path;   // evaluation tables ("<install>data/r7_0.sdb")
    std::string book_path;  // opening book ("<install>data/<name><hhh>.jdb"), empty: none
    int level = -1;         // draw-value index (the computer thread passes -1)
    int rough_senkei = 0;   // 1 static rook, 2 ranging rook, else every strategy
    int tsume_hash = 0;     // allocate the short-mate solver's hash for the game
};

// Results of computer_chuban.
constexpr int ChubanMove = 0;          // the move is in reply
constexpr int ChubanWin = -1;          // declaration, or the opponent's king can be taken
constexpr int ChubanNoMove = -2;       // no legal move, the think gave none, or a request that does not fit
constexpr int ChubanNoData = -3;       // the evaluation tables cannot be read
constexpr int ChubanInterrupted = -4;  // stopped before the main search; nothing answered

// 1, or 0 when a debug file cannot be opened.
int EngineInit(const EngineInitParams& p);
// 1 when the book is too large for memory, else 0.
int EngineGameInit(const EngineGameInitParams& p);
int EngineGameExit();
int EngineExit();
// The benchmark search twice; the second run's time in ms (steps of 10).
// Ends the game (EngineGameExit): the caller starts a new one.
int MeasureMachineSpeed();

int computer_chuban(EngineRequest* r);
// The defender's reply in a mate-problem battle: 0 a move in reply, -2 none.
int Taisen(EngineRequest* r);
// tsume_index -2 solve, -1 forget the answer, n >= 0 fetch the n-th move.
int TsumeEngine(EngineRequest* r);

// Interface thread.
int StopThinking();
int StopTsume();
