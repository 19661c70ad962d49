// srtool mate --solver long: the long-mate solver behind the shared answer line.
#include <cstdio>

#include "tools/srtool/mate_solver.h"

MateSolverAnswer SolveLongMate(Kyokumen*, const MateSolverLimits&) {
    std::fprintf(stderr, "srtool mate: the long-mate solver is not built yet\n");
    MateSolverAnswer answer;
    answer.code = 1;
    answer.raw = -1;
    return answer;
}
