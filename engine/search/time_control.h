// Time control: how long the computer may think for one move, the limit the
// running search is given, the think-ahead hit that turns a think ahead into
// the think, and the two timed searches of their own (the speed benchmark
// and the mate-battle reply).  Times are in 0.01 s from the millisecond
// clock divided by 10.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/board/kyokumen.h"
#include "engine/board/sashite.h"
#include "engine/search/convert.h"
#include "engine/search/search.h"

// The clocks of the request being answered.  Set by computer_chuban and by
// ContinuePondering (on the interface thread while the computer thread
// searches), so each is atomic.
struct EngineClockGlobals {
    std::atomic<std::uint32_t> start_time{0};  // ms clock when the request was made
    std::atomic<int> mochi{0};                 // main time left, 0.01 s; 0 none
    std::atomic<int> byou{0};                  // byoyomi, 0.01 s
    std::atomic<int> periods{0};               // 60-second periods (kept, not used)
    std::atomic<int> tesuu{0};                 // move number
    std::atomic<int> srate{0};                 // game stage 0..45 of the position (evaluate.h)
};
extern EngineClockGlobals EngineClock;

// Set: every think gets TimeLimitNone.  Cleared at each new game and never
// set by the program.
extern std::atomic<bool> UnlimitedTime;
// The ms clock when the think noted the start of its main search; the
// think-ahead hit measures from it.
extern std::atomic<std::uint32_t> MainSearchStartTime;

// A limit that never runs out.
constexpr int TimeLimitNone = 1000000;

// The thinking time for the clocks given (0.01 s): mochi 0 gives byou; else
// a base value by move number, stage and main time left (below), taken when
// it is below mochi (or byou when that is larger), else what is left.
int MaxTimePly(int mochi, int byou, int tesuu, int srate_value);
// MaxTimePly of EngineClock, logged; TimeLimitNone when UnlimitedTime is
// set.  Reads only EngineClock, so that the interface thread may call it
// while the search (which sets the evaluation's own srate) runs.
int GetMaxTimePly();
// budget: limit GetMaxTimePly, no extension, extensions of 60; narrow_only
// is the caller's.  Returns the limit.
int InitTimeBudget(TimeBudget* budget);
// SearchTimeLimit = limit.
void SetTimeLimit(int limit);
// What is left of limit after elapsed (both 0.01 s); a budget that is spent
// leaves 0, which stops a search, never a negative limit.
int RemainingLimit(int limit, std::int64_t elapsed);
// 0.01 s from the ms clock value since to now (wrapping).
std::uint32_t CentisecondsSince(std::uint32_t since);

// The think-ahead hit (interface thread): the new clocks are stored and the
// running search gets the whole thinking time of this move from now.
// Returns 1.
int ContinuePondering(EngineRequest* r, int mochi, int byou, int periods, int tesuu);

// The fixed benchmark position (sente to move).
Kyokumen BenchmarkPosition();
// The root search of the benchmark position to depth 8 within 15 s; its time
// in 0.01 s.  SearchNodeCount holds its nodes afterwards.
int BenchmarkSearch();

// The mate-battle reply of the side to move: a book move, else the battle
// defender's within limitd plies.  0 with *out, or -2.
int TaisenSearch(Kyokumen* k, Sashite* out, int limitd);
