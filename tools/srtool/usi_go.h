// srtool usi: the `go` command and its clocks.
#pragma once

#include <string>
#include <vector>

#include "tools/srtool/usi_game.h"

struct UsiGo {
    enum Kind { Timed, Infinite, Ponder, Mate } kind = Timed;
    long btime = 0, wtime = 0;  // milliseconds
    long byoyomi = 0;
    long binc = 0, winc = 0;
    long mate_ms = -1;  // go mate: -1 infinite
};

// Reads the words after "go".  False with the reason.
bool ParseUsiGo(const std::vector<std::string>& words, UsiGo* go, std::string* error);

// The request's clock fields for side (0 sente, 1 gote) to move, as the
// program's own clocks give them: the main time left in 1/100 s, and the
// byoyomi (or the increment, which the program's clocks do not have) in
// 1/100 s less 0.8 s, not below 0; no periods.  go infinite thinks without
// main time on a byoyomi of UsiInfiniteThink.
UsiClock UsiClockOf(const UsiGo& go, int side);
constexpr int UsiInfiniteThink = 1000000;

// go mate's time limit for the solver in 1/100 s (infinite: the interface's
// 864000000).
int UsiMateLimit(const UsiGo& go);
