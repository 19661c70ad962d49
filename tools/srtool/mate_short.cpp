// srtool mate --solver short: the short-mate solver behind the shared answer line.
#include <cstdio>

#include "engine/tsume/ttsume.h"
#include "engine/tsume/ttsume_internal.h"  // the diagnostic lines and the clock
#include "tools/srtool/mate_solver.h"

MateSolverAnswer SolveShortMate(Kyokumen* k, const MateSolverLimits& limits) {
    // The deepening's diagnostic lines would break the one-line answers.
    TTsumeData.iteration_log = nullptr;
    TTsumeSetTimeLimit(static_cast<int>(limits.time_cs));
    static Sashite line[TTsumeLineSize];
    int count = 0;
    const std::int64_t start = NTsumeClockMs();
    const int result = TTsumeSolve(k, &count, line, static_cast<int>(limits.depth));
    MateSolverAnswer answer;
    answer.time_cs = static_cast<long>(NTsumeElapsedMs(start) / 10);
    answer.nodes = TTsumeNodes();
    answer.raw = result;
    if (result == TTsumeMate) {
        answer.code = 0;
        answer.line.assign(line, line + count);
        answer.plies = count;
    } else if (result == TTsumeNoMate || result == TTsumePawnDropOnly) {
        answer.code = 2;
    } else {
        answer.code = 1;
    }
    return answer;
}
