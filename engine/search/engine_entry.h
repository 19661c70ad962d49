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

#include <cstdint>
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

// The think (a move or a hint), or with yosoku non-zero the think ahead.  The
// caller sets EngineState as the computer interface does before the call:
// 9 for a think, 10 for a think ahead (a think ahead found in any other
// phase ends as ChubanInterrupted without a search).  A request whose board
// image or history does not fit answers ChubanNoMove and writes nothing.
int computer_chuban(EngineRequest* r);
// The defender's reply in a mate-problem battle: 0 a move in reply, -2 none.
int Taisen(EngineRequest* r);
// tsume_index -2 solve, -1 forget the answer, n >= 0 fetch the n-th move.
int TsumeEngine(EngineRequest* r);

// tsume_index of TsumeEngine.
constexpr int TsumeIndexSolve = -2;
constexpr int TsumeIndexForget = -1;
// Results of a solve: the number of answer moves (0 after the long-mate
// solver disproved the mate), or one of these.  A fetch answers 0 with the
// move in reply, or -1 when there is no such move.
constexpr int TsumeEngineTimeOut = -1;    // the time limit ran out (or StopTsume)
constexpr int TsumeEngineIllegal = -2;    // the attacker gives check now, or the defender has no king
constexpr int TsumeEngineNoMate = -3;     // short-mate: no mate; long-mate: it gave up at its limit
constexpr int TsumeEngineNotSolved = -4;  // anything else (a board that does not convert)
// The long-mate solver's table in KB for a memory setting in MB (tesuu): in
// 64 bits, and 0 (the solver's least) for a setting of 0 or less; the solver
// clamps it to the machine (KTsumeClampTableKB).
std::uint64_t TsumeEngineTableKB(int mb);

// Interface thread.
int StopThinking();
int StopTsume();
