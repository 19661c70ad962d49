// Fuzz target: the in-game mate search on positions made from the input.
//
// The positions are those of tsume_fuzz_position.h.  Positions the rules refuse (a piece
// that could never move, two pawns on a file, the side not to move in
// check) are skipped.  A mate found must start with a legal check, and the
// caller's position must stay untouched.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/board/oute.h"
#include "engine/board/random.h"
#include "engine/board/sfen.h"
#include "engine/tsume/ntsume_internal.h"
#include "tests/fuzz/tsume_fuzz_position.h"
#include "tools/refshogi/refshogi.h"

namespace {

// Answers over the run, printed at exit: the budget must reach proofs.
int Solves = 0, Proofs = 0;
void PrintCounts() { std::fprintf(stderr, "tsume_solve_fuzz: %d proofs in %d solves\n", Proofs, Solves); }

// Made moves of one solve: enough for short mates in the sparse positions
// the inputs make, small enough for the CI's 20000 runs.
constexpr int MoveBudget = 90;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    if (!ready) {
        SetRandomSeed(1);
        InitHashKeyTables();
        NTsumeInitStack();
        std::atexit(PrintCounts);
        ready = true;
    }
    refshogi::Position ref;
    Kyokumen k;
    if (!tsumefuzz::ReadPosition(data, size, &ref, &k)) return 0;
    const Kyokumen before = k;
    NTsumeHashClear();
    NTsumeClearMateCache();
    nMAX_TIME_PLY_TSUME = 10;
    nMAX_NODE_PLY_TSUME = MoveBudget;
    Sashite mate{};
    const int code = NTsumeSolve(&k, &mate);
    ++Solves;
    if (code == NTsumeResultMate) ++Proofs;
    if (code < 0 || code > 2) std::abort();
    if (std::memcmp(&before, &k, sizeof k) != 0) std::abort();
    if (!KyokumenDifference(NTsumeKyokumen, k).empty()) std::abort();
    if (code == 0) {
        std::vector<refshogi::Move> legal;
        ref.LegalMoves(&legal);
        const std::string usi = SashiteToUsi(mate);
        bool found = false;
        for (const refshogi::Move& m : legal) {
            if (refshogi::Position::Usi(m) != usi) continue;
            ref.Make(m);
            found = ref.InCheck();
            ref.Unmake(m);
        }
        if (!found) std::abort();
    }
    return 0;
}
