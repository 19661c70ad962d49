// Fuzz target: the long-mate solver on positions made from the input
// (tests/fuzz/tsume_fuzz_position.h), with a small node budget.  Positions
// the rules refuse are skipped.  The answer must be one of the solver's
// results, the caller's position must stay untouched, and a mate's line must
// hold by the independent rules: the attacker's moves legal checks, the
// defender's legal evasions, the end mated (not by a pawn drop) or left with
// interpositions by drops alone.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/board/oute.h"
#include "engine/board/random.h"
#include "engine/board/sfen.h"
#include "engine/tsume/ktsume_internal.h"
#include "tests/fuzz/tsume_fuzz_position.h"
#include "tools/refshogi/refshogi.h"

namespace {

int Solves = 0, Proofs = 0, LongestLine = 0;
void PrintCounts() {
    std::fprintf(stderr, "tsume_long_fuzz: %d proofs in %d solves, longest line %d\n", Proofs, Solves, LongestLine);
}

// Nodes of one solve: enough for short mates in the sparse positions, small
// enough for the CI's 20000 runs.
constexpr int NodeBudget = 300;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    if (!ready) {
        SetRandomSeed(1);
        KTsumeResetAll();
        std::atexit(PrintCounts);
        ready = true;
    }
    refshogi::Position ref;
    Kyokumen k;
    if (!tsumefuzz::ReadPosition(data, size, &ref, &k)) return 0;
    const Kyokumen before = k;
    KTsumeData.node_budget = NodeBudget;
    const Sashite* line = nullptr;
    int count = 0;
    const int code = KTsumeSolve(&k, &line, &count, KTsumeTableMinKB, 100);
    ++Solves;
    switch (code) {
    case KTsumeResultMate:
        ++Proofs;
        if (count > LongestLine) LongestLine = count;
        if (!tsumefuzz::ValidMateLine(ref, line, count)) std::abort();
        break;
    case KTsumeResultNoMate:
    case KTsumeResultGiveUp:
    case KTsumeResultTimeOut:
        if (count != 0) std::abort();
        break;
    default: std::abort();  // the inputs make legal positions with both kings
    }
    if (!KyokumenDifference(before, k).empty()) std::abort();
    return 0;
}
