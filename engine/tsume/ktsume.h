// The long-mate solver: proves mates by consecutive checks of any length the
// limits allow, with a proof-number search over a table sized from the
// mate-search memory setting, and extracts the mating line.  What callers
// use; the solver's own parts are in ktsume_internal.h.
//
// One solve runs at a time, on the computer thread (it recurses one call
// level per ply: give it the computer thread's 8 MB stack).  The table lives
// for one solve; the line stays readable until the next solve.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/board/kyokumen.h"
#include "engine/board/sashite.h"

// Answers of KTsumeSolve.
enum KTsumeResult : int {
    KTsumeResultMate = 0,      // the line and its length are handed out
    KTsumeResultNoMate = 2,    // the root is disproved
    KTsumeResultIllegal = 3,   // the side to move attacks the other king, or that king is missing
    KTsumeResultNoMemory = 4,  // the table could not be allocated
    KTsumeResultGiveUp = 5,    // the threshold would pass its limit
    KTsumeResultTimeOut = 6,   // the time limit ran out (or the stop entry set it to 0)
};

// Solves k (left as it was given).  kb: the table size in kilobytes (the
// memory setting in MB times 1,024), clamped by KTsumeClampTableKB; limit:
// the time limit in 1/100 s.  With 0 *line points at the mating line
// (KTsumeLineMoves) and *count is its length; otherwise *count is 0.
int KTsumeSolve(Kyokumen* k, const Sashite** line, int* count, std::uint64_t kb, int limit);

// Time limit of the running solve in 1/100 s; another thread may set it to 0
// to stop the solve (it ends with a time-out at the next clock check).
extern std::atomic<int>& KTsumeTimeLimit;

// The table's memory bounds.  The setting the caller passes may be the
// program's default, nearly all of the machine's memory: the solver takes at
// least TableMinKB and at most a quarter of the physical memory (when the
// probe tells it), else at most TableMaxUnknownKB, and never more than
// TableMaxKB (its entries are linked by 32-bit indexes).
constexpr std::uint64_t KTsumeTableMinKB = 1024;
constexpr std::uint64_t KTsumeTableMaxUnknownKB = 1024 * 1024;
constexpr std::uint64_t KTsumeTableMaxKB = 64ull * 1024 * 1024;
std::uint64_t KTsumeClampTableKB(std::uint64_t kb, std::uint64_t physical_kb);
// The caller's probe of the physical memory in KB (0 when unknown); null,
// the default, leaves it unknown.
using KTsumeMemoryProbe = std::uint64_t (*)();
void KTsumeSetMemoryProbe(KTsumeMemoryProbe probe);

// The line of the last mate: its moves and its length.
const Sashite* KTsumeLineMoves();
int KTsumeLineLength();
// Nodes of the last solve, and of its two phases in milliseconds.
std::int64_t KTsumeNodeCount();
std::uint32_t KTsumeProofMs();
std::uint32_t KTsumeExtractMs();

// Back to the state of a fresh start (tests): no table, no line, counters 0.
void KTsumeResetAll();
