// srtool mate: the three mate solvers behind one output line.
//
// `--solver ingame` (the default) prints the in-game mate search's own line
// (see cmd_mate.cpp).  The short-mate and the long-mate solver answer in one
// shared form:
//
//   <code> <first move or -> nodes=<n> time=<cs> plies=<length> line=<m1>,...,<mk> raw=<solver result>
//
// code 0 mate (line = the mating line in USI), 1 not decided within the
// budget, 2 no mate; the line is empty for 1 and 2.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/board/kyokumen.h"
#include "engine/board/sashite.h"

struct MateSolverLimits {
    long time_cs = 0;    // time limit in 1/100 s
    long depth = 0;      // short solver: the depth limit (limitd)
    long memory_mb = 0;  // long solver: the mate-search memory setting
};

struct MateSolverAnswer {
    int code = 1;               // 0 mate, 1 not decided, 2 no mate
    std::vector<Sashite> line;  // the mating line when code is 0
    std::int64_t nodes = 0;     // the solver's node count
    long time_cs = 0;           // the time the solve took, 1/100 s
    int plies = 0;              // the line's length (the solver's estimate where it gives one)
    long raw = 0;               // the solver's own result code
};

// Each runs one solve on k (which is left as it was given) and fills the answer.
MateSolverAnswer SolveShortMate(Kyokumen* k, const MateSolverLimits& limits);  // mate_short.cpp
MateSolverAnswer SolveLongMate(Kyokumen* k, const MateSolverLimits& limits);   // mate_long.cpp

// The shared output line, without its newline.
std::string FormatMateSolverAnswer(const MateSolverAnswer& answer);
