// srtool mate --solver long: the long-mate solver behind the shared answer line.
// With SR_MATE_PHASES set in the environment, each solve also writes its two
// phases to standard error ("srtool mate: long: proof=<ms> extraction=<ms>"),
// for the benchmark (tools/bench/long_mate.sh).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "engine/tsume/ktsume.h"
#include "tools/srtool/mate_solver.h"

namespace {

// The machine's physical memory in KB, for the solver's table bound.
std::uint64_t PhysicalKB() {
    const long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || size <= 0) return 0;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(size) / 1024;
}

int AnswerCode(int raw) {
    switch (raw) {
    case KTsumeResultMate: return 0;
    case KTsumeResultNoMate:
    case KTsumeResultIllegal: return 2;
    default: return 1;  // time-out, no memory, threshold limit
    }
}

}  // namespace

MateSolverAnswer SolveLongMate(Kyokumen* k, const MateSolverLimits& limits) {
    KTsumeSetMemoryProbe(PhysicalKB);
    const Sashite* line = nullptr;
    int count = 0;
    const int raw = KTsumeSolve(k, &line, &count, static_cast<std::uint64_t>(limits.memory_mb) * 1024,
                                static_cast<int>(limits.time_cs));
    MateSolverAnswer answer;
    answer.raw = raw;
    answer.code = AnswerCode(raw);
    if (raw == KTsumeResultMate) answer.line.assign(line, line + count);
    answer.nodes = KTsumeNodeCount();
    answer.time_cs = static_cast<long>((KTsumeProofMs() + KTsumeExtractMs()) / 10);
    answer.plies = count;
    if (std::getenv("SR_MATE_PHASES"))
        std::fprintf(stderr, "srtool mate: long: proof=%u extraction=%u\n", KTsumeProofMs(), KTsumeExtractMs());
    return answer;
}
