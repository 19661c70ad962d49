// Fuzz target: a shallow search by the main and inner nodes on positions
// from random games.
//
// Byte 0 picks the start (the even start, or positions with big hands),
// byte 1 the depth (2 or 3), the evaluation stage and whether the search is
// stopped at once; every following byte picks the next move among the legal
// ones (a check when its top bit is set and there is one), so both sides
// come to move, and positions in check too.  The search runs on a clock that
// moves 10 ms at every reading with a limit of 40 ms, so it stops after a
// few hundred nodes.  It must not crash, its line must be a sequence of
// legal moves (passes only out of check), its first move one of the root
// moves, and the position must be exactly as it was.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/board/board.h"
#include "engine/search/convert.h"
#include "engine/search/evaluate.h"
#include "engine/search/search_shared.h"
#include "engine/tsume/ntsume.h"
#include "platform/clock.h"
#include "tests/common/legal_moves.h"
#include "tests/common/packed_usi.h"
#include "tests/fuzz/fuzz_positions.h"

namespace {

const char* const Starts[] = {
    "startpos",
    "4k4/9/4p4/9/9/9/9/9/4K4 b RBGSNLPrb3g3s3n3l16p 1",
    "4k4/9/9/9/9/9/9/9/4K4 w RBGSNLPrb3g3s3n3l17p 1",
    "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1",
    "ln1g1g1nl/1r1s1k3/p1pppp1pp/6p2/1p7/2P6/PPSPPPP1P/7R1/LN1GKGSNL b BSPb 1",
    "8k/9/B8/9/9/9/9/9/K8 b R2G2S2N2L9Prbg2s2n2l8p 1",
};
constexpr int StartCount = sizeof(Starts) / sizeof(Starts[0]);
constexpr size_t MaxPlies = 16;

class TickingClock : public platform::Clock {
public:
    uint32_t NowMs() override { return now_ += 10; }
    void Reset() { now_ = 0; }

private:
    uint32_t now_ = 0;
};

void Fail(const Kyokumen& k, const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", KyokumenToSfen(k).c_str(), what.c_str());
    std::abort();
}

// Plays the packed line on a copy of k; aborts on a move that is not legal.
void CheckLine(Kyokumen k, const PackedMove* line, int length) {
    for (int i = 0; i < length; ++i) {
        const std::string usi = srtest::PackedUsi(line[i]);
        if (!srtest::PlayUsi(&k, usi)) Fail(k, "line move " + std::to_string(i) + " " + usi + " is not legal");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    static bool keys = false;
    if (!keys) {
        SetRandomSeed(20240601);
        InitHashKeyTables();
        keys = true;
    }
    Kyokumen k;
    std::string error;
    const char* start = Starts[data[0] % StartCount];
    if (std::string(start) == "startpos")
        InitKyokumen(&k);
    else if (!KyokumenFromSfen(start, &k, &error))
        return 0;
    for (size_t i = 2; i < size && i - 2 < MaxPlies; ++i) {
        Sashite played{};
        if (!fuzz_positions::PlayByte(&k, data[i], true, 0, &played)) return 0;
    }
    static Sashite moves[RootListCapacity];
    static RootEntry entries[RootListCapacity];
    const std::vector<Sashite> legal = srtest::LegalMoves(&k);
    if (legal.empty() || int(legal.size()) > RootListCapacity) return 0;

    static TickingClock clock;
    clock.Reset();
    platform::Clock* previous = platform::SetClock(&clock);
    SearchResetAll();
    NTsumeResetAll();
    InitChangedSquareLists();
    EvalStage = (data[1] >> 1) % 3;
    IterationDepth = 2 + (data[1] & 1);
    SearchPly = 1;
    RootSide = k.teban;
    RunningBest = LastCompletedValue = NoValueMark;
    DepthDone = 1;
    SearchStartTime = 0;
    SearchTimeLimit = (data[1] & 0x40) ? 0 : 4;  // no mate probes either way
    MakeSearchKey(k, &RootKey);
    SearchLine[0] = Sashite{};
    SearchLine[0].from_x = SearchLine[0].to_x = -1;
    const SearchNode node{&k, EvaluateFull(k), RootKey};
    InitPathTable(node);
    for (size_t i = 0; i < legal.size(); ++i) moves[i] = legal[i];
    RootEntry* list = MakeRootListFromArray(entries, moves, int(legal.size()), RootStageCode);
    SetRootExchangeValues(k, list);
    list = SortRootListSente(list);

    const Kyokumen before = k;
    ThreatRecord threats[2] = {};
    int length = 0;
    PackedMove line[SearchLineSize] = {};
    const int v = SearchMain(node, list, 0, 0, WorstValue(k.teban), BestValue(k.teban), &length, line, -1, -1, threats);
    platform::SetClock(previous);

    const std::string diff = KyokumenDifference(before, k);
    if (!diff.empty()) Fail(before, "position not restored: " + diff);
    std::string why;
    if (!KyokumenIsOk(k, &why)) Fail(k, "position broken: " + why);
    if (SearchPly != 1) Fail(k, "SearchPly not restored");
    if (length < 0 || length > SearchLineSize) Fail(k, "line length " + std::to_string(length));
    if (v == NoValueMark && length != 0) Fail(k, "a stopped root search with a line");
    if (length > 0) {
        bool root_move = false;
        for (const Sashite& m : legal) root_move = root_move || PackSashite(m) == line[0];
        if (!root_move) Fail(k, "the line's first move is no root move");
        CheckLine(k, line, length);
    }
    return 0;
}
