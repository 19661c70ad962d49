// Fuzz target: the short-mate solver on positions made from the input (see
// tsume_fuzz_position.h), with a small depth and time budget.  The caller's
// position must stay untouched, the result be one the solver gives, and a
// mate a valid line: each attacker move a legal check, each defender move
// a legal move, and at the end no evasion but drop interpositions.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/board/oute.h"
#include "engine/board/random.h"
#include "engine/board/sfen.h"
#include "engine/tsume/ttsume.h"
#include "engine/tsume/ttsume_internal.h"
#include "tests/fuzz/tsume_fuzz_position.h"
#include "tools/refshogi/refshogi.h"

namespace {

int Solves = 0, Mates = 0;
void PrintCounts() { std::fprintf(stderr, "tsume_short_fuzz: %d mates in %d solves\n", Mates, Solves); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    if (!ready) {
        SetRandomSeed(1);
        InitHashKeyTables();
        TTsumeResetAll();
        TTsumeData.iteration_log = nullptr;
        std::atexit(PrintCounts);
        ready = true;
    }
    refshogi::Position ref;
    Kyokumen k;
    if (!tsumefuzz::ReadPosition(data, size, &ref, &k)) return 0;
    const Kyokumen before = k;
    TTsumeSetTimeLimit(5);
    static Sashite line[TTsumeLineSize];
    int count = 0;
    const int r = TTsumeSolve(&k, &count, line, 5);
    ++Solves;
    if (!KyokumenDifference(before, k).empty()) std::abort();
    if (r < 0 || r > TTsumeAborted || r == 1) std::abort();
    if (r != TTsumeMate) return 0;
    ++Mates;
    if (count >= TTsumeLineSize || !tsumefuzz::ValidMateLine(ref, line, count)) std::abort();
    return 0;
}
