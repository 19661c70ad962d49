// srtool mate --solver short: the short-mate solver behind the shared answer line.
#include <cstdio>

#include "tools/srtool/mate_solver.h"

MateSolverAnswer SolveShortMate(Kyokumen*, const MateSolverLimits&) {
    std::fprintf(stderr, "srtool mate: the short-mate solver is not built yet\n");
    MateSolverAnswer answer;
    answer.code = 1;
    answer.raw = -1;
    return answer;
}
