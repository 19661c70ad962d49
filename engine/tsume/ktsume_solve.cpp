// The long-mate solver's entry: the position's check, the table, the
// threshold iterations from the root, and the line extraction once the root
// is proved; the state block.
#include <algorithm>

#include "engine/board/in_check.h"
#include "engine/board/random.h"
#include "engine/tsume/ktsume_internal.h"

// The search entry and the table functions both work on this one object, and results are left in
// it for the accessors below, so two solves cannot run side by side.
KTsumeState KTsumeData;
std::atomic<int>& KTsumeTimeLimit = KTsumeData.time_limit;

namespace {

KTsumeState& T = KTsumeData;

// Cut to 32 bits, the clock wraps after about 49.7 days, but unsigned differences stay right
// across one wrap: a start of 4294967290 and an end of 4 give 10 ms.
std::uint32_t NowMs() { return static_cast<std::uint32_t>(NTsumeClockMs()); }

// The extraction's share when the proof used up the limit.
constexpr int ExtractionShareDivisor = 4;

}  // namespace

void KTsumeStartPhase(int limit_cs) {
    T.phase_start_ms = NowMs();
    T.phase_limit_cs = limit_cs;
}

// A read-back below the threshold would repeat the iteration.
int KTsumeNextThreshold(int p, int threshold) { return std::max(p + 1, threshold + 1); }

// With a limit of 1000 and 300 used, the extraction gets the remaining 700; with 900 used it gets
// 250 rather than 100, so both phases together may exceed the limit.
int KTsumeExtractionShare(int limit_cs, int used_cs) {
    return std::max(limit_cs - used_cs, limit_cs / ExtractionShareDivisor);
}

// The search answers through root.pn: 0 is a mate, a value above KTsumeDisprovedAbove is no mate,
// and anything else sets the next threshold. A 5 returned at threshold 2 makes the next round run
// at 6.
int KTsumeIterate(Kyokumen* k, Sashite* first) {
    KTsumeSides.attacker = k->teban;
    KTsumeSides.defender = k->teban ^ 1;
    KTsumeCalcKey(k, &T.root_key);
    HashKey key = T.root_key;
    KTsumeNode root{};
    root.key = &key;
    TsumeNodeCount = 0;
    T.timed_out = false;
    T.stack_root = T.stack_low = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    T.deepest_ply = 0;
    KTsumeStartPhase(-1);
    for (int threshold = 2; threshold >= 1 && threshold <= KTsumeThresholdMax;) {
        root.pn = threshold;
        root.dn = 1;
        root.pawnFlag = 0;
        KTsumeSearch(k, &root);
        // Tested before root.pn is read, so that numbers from an interrupted search are not taken
        // for a verdict.
        if (KTsumeTimeUp()) return KTsumeResultTimeOut;
        const int p = root.pn;
        if (p == 0) {
            KTsumeProvedMove(k, key, first);
            return KTsumeResultMate;
        }
        if (p > KTsumeDisprovedAbove) return KTsumeResultNoMate;
        threshold = KTsumeNextThreshold(p, threshold);
    }
    return KTsumeResultGiveUp;
}

int KTsumeMain(Kyokumen* k) {
    Sashite first{};
    const std::uint32_t start = NowMs();
    const int result = KTsumeIterate(k, &first);
    T.proof_ms = NowMs() - start;
    if (result != KTsumeResultMate) return result;
    // The extraction gets what the proof left of the limit, and at least its share.
    const int limit = T.time_limit.load(std::memory_order_relaxed);
    // Milliseconds become hundredths of a second, the unit of the limit: 2570 ms count as 257.
    const int used = static_cast<int>(T.proof_ms / 10);
    KTsumeStartPhase(KTsumeExtractionShare(limit, used));
    const std::uint32_t extract_start = NowMs();
    HashKey key = T.root_key;
    KTsumeNode root{};
    root.key = &key;
    T.line_length = 0;
    T.line_hand_flag = 0;
    KTsumeExtractLine(k, &root, T.path);
    T.extract_ms = NowMs() - extract_start;
    if (KTsumeTimeUp()) return KTsumeResultTimeOut;
    return KTsumeResultMate;
}

// The count pointer must be valid, while line may be null. The moves are handed out as a pointer
// into the shared state, so a later solve can overwrite them.
int KTsumeSolve(Kyokumen* k, const Sashite** line, int* count, std::uint64_t kb, int limit) {
    *count = 0;
    if (line) *line = T.line;
    T.line_length = 0;
    T.proof_ms = T.extract_ms = 0;
    const int defender = k->teban ^ 1;
    int x, y;
    if (!FindOu(*k, defender, &x, &y) || IsOute(*k, defender)) return KTsumeResultIllegal;
    const std::uint64_t physical = T.memory_probe ? T.memory_probe() : 0;
    if (!KTsumeAllocTable(KTsumeBucketCount(KTsumeClampTableKB(kb, physical)))) return KTsumeResultNoMemory;
    // The key tables must be ready before KTsumeIterate computes the root key, and the clearing
    // must follow the allocation, which leaves the new memory unset.
    InitHashKeyTables();
    KTsumeClearTable();
    T.time_limit.store(limit, std::memory_order_relaxed);
    const int result = KTsumeMain(k);
    KTsumeFreeTable();
    // A line is published only with a full mate result; an extraction that ran out of time leaves
    // length 0.
    if (result == KTsumeResultMate)
        *count = T.line_length;
    else
        T.line_length = 0;
    return result;
}

void KTsumeSetMemoryProbe(KTsumeMemoryProbe probe) { T.memory_probe = probe; }

const Sashite* KTsumeLineMoves() { return T.line; }
int KTsumeLineLength() { return T.line_length; }
std::int64_t KTsumeNodeCount() { return TsumeNodeCount; }
std::uint32_t KTsumeProofMs() { return T.proof_ms; }
std::uint32_t KTsumeExtractMs() { return T.extract_ms; }

// Dropping the probe makes the next solve size its table as for unknown physical memory, unless a
// probe is set again.
void KTsumeResetAll() {
    KTsumeFreeTable();
    T.time_limit.store(0, std::memory_order_relaxed);
    T.phase_start_ms = 0;
    T.phase_limit_cs = -1;
    T.timed_out = false;
    T.node_budget = 0;
    T.proof_ms = T.extract_ms = 0;
    T.memory_probe = nullptr;
    T.line_length = 0;
    T.line_hand_flag = 0;
    T.root_key = HashKey{};
    T.stack_root = T.stack_low = 0;
    T.deepest_ply = 0;
}
