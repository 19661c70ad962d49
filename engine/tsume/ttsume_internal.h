// The short-mate solver's own parts: the hash with its garbage collection,
// the nodes and their pruning, the driver, and the one state block they work
// on.  For the files of engine/tsume and their tests; callers use ttsume.h.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "engine/board/kyokumen.h"
#include "engine/board/sashite.h"
#include "engine/tsume/ntsume_internal.h"  // HashKey, TsumeSides and the key functions
#include "engine/tsume/ttsume.h"

// ---------------------------------------------------------------------------
// Sizes

constexpr int TTsumeHashBuckets = 100000;
constexpr int TTsumeHashCapacity = 500000;       // entries of the block
constexpr int TTsumeHashCapacitySmall = 250000;  // when the large block cannot be had
constexpr std::uint32_t TTsumeHashNil = 0xFFFFFFFFu;

// A node whose list takes the used count above this aborts; the buffer has
// room behind it for the longest list one generation returns.
constexpr int TTsumeMoveLimit = 3015;
constexpr int TTsumeMoveBufferSize = TTsumeMoveLimit + SashiteBufferSize;
constexpr int TTsumeMaxDepth = 200;
// No single-evasion extension once e + Gmaxdepth reaches this.
constexpr int TTsumeExtensionEnd = 15;
// Above this ply a futile-interposition test calls the drop futile.
constexpr int TTsumeMudaAiPlyLimit = 201;
// A line entry with this from_x: the line continues only in the hash.
constexpr int TTsumeLineBreak = -99;
// The nodes abort (30001) rather than write past the line.
constexpr int TTsumePlyLimit = TTsumeLineSize - 4;

// ---------------------------------------------------------------------------
// Records

// 24 bytes: the key, the bucket link (an index into the block), the value
// (tekazu + 256 * remmochi after a mate, else the refuting evasion's code),
// the result of the check that led here and the remaining depth.
struct TTsumeHashEntry {
    HashKey key;
    std::uint32_t next;
    std::uint16_t value;
    std::uint16_t result;
    std::uint16_t depth;
};
static_assert(sizeof(TTsumeHashEntry) == 24, "hash entries are 24 bytes");

// Answers of TTsumeHashLookup.
enum TTsumeHit : int {
    TTsumeHitNone = 0,
    TTsumeHitMore = 1,   // the entry holds more in every kind
    TTsumeHitFewer = 2,  // the entry holds fewer in every kind
    TTsumeHitExact = 3,
    TTsumeHitMoreSubst = 5,  // more after the substitutions
};
// Answers of TTsumeCompareMochi: how the entry's hand stands to the probe's.
enum TTsumeHandOrder : int {
    TTsumeHandUnrelated = 0,
    TTsumeHandMore = 1,
    TTsumeHandFewer = 2,
    TTsumeHandEqual = 3,
    TTsumeHandMoreSubst = 5,
    TTsumeHandFewerSubst = 6,
};

// Where the block comes from (a seam for tests: a failing allocator gives
// the smaller block or none).
using TTsumeAllocFn = void* (*)(std::size_t bytes);
using TTsumeFreeFn = void (*)(void* block);

// ---------------------------------------------------------------------------
// The state block: everything a solve works on, in one instance
// (TTsumeData, defined in ttsume_solve.cpp).

struct TTsumeState {
    // The solve's position, its key and the current line (one entry per
    // ply; `ply` entries in use).
    Kyokumen* kyokumen = nullptr;
    HashKey key{};
    Sashite line[TTsumeLineSize];
    int ply = 0;
    // The nodes' move lists, one after the other, `used` entries in use.
    Sashite move_buffer[TTsumeMoveBufferSize];
    int used = 0;
    // Each defender node's best sub-line, by its ply.
    Sashite best_lines[TTsumeLineSize][TTsumeLineSize];
    // The root's list, the refinement's lists, the battle defender's
    // evasions and the scratch list of the futile-interposition test.
    Sashite root_moves[SashiteBufferSize];
    Sashite refine_evasions[SashiteBufferSize];
    Sashite refine_checks[SashiteBufferSize];
    Sashite battle_evasions[SashiteBufferSize];
    Sashite line_out[TTsumeLineSize];  // the battle defender's solve lines
    // The refinement's last whole mating line (`kept_count` entries, 0 none),
    // what a solve answers when its limit cuts the refinement short.
    Sashite kept_line[TTsumeLineSize];
    int kept_count = 0;
    Sashite probe[SashiteBufferSize];

    // Deepening.
    int max_depth = 0;  // Gmaxdepth
    int limitd = 0;
    int previous_result = TTsumeUndecided;
    bool extend = false;         // the single-evasion extension
    bool defender_mode = false;  // set by the battle defender, never reset
    bool refining = false;       // the longest-defence refinement runs

    // Budget.
    int node_count = 0;
    bool clock_due = false;  // a 16th move was made since the last reading
    std::int64_t start_time = 0;
    std::atomic<int> time_limit{TTsumeDefaultTimeLimit};

    // The hash.
    TTsumeHashEntry* pool = nullptr;
    int capacity = 0;
    int entry_count = 0;
    std::uint32_t heads[TTsumeHashBuckets];
    TTsumeAllocFn alloc = nullptr;  // null: operator new (nothrow)
    TTsumeFreeFn release = nullptr;
    int collections = 0;

    // Where the deepening's "limitd=" and "Gmaxdepth=" lines go (null: nowhere).
    std::FILE* iteration_log = stdout;
    // Tests: called at every depth of the refinement, on the solving thread.
    void (*refine_hook)() = nullptr;
};
extern TTsumeState TTsumeData;

// ---------------------------------------------------------------------------
// ttsume_hash.cpp: keys, the table and its collection

void TTsumeHashKey(const Kyokumen* k, HashKey* key);
void TTsumeKeyDoSashite(HashKey* key, const Sashite* s);
void TTsumeKeyUndoSashite(HashKey* key, const Sashite* s);

void TTsumeHashAlloc();
void TTsumeHashClear();
void TTsumeHashAllocClear();
void TTsumeHashFree();
void TTsumeHashStore(const HashKey& key, int depth, int value, int result);
// A TTsumeHit; *value is 0 unless reported, *result left as the caller set
// it (-1) unless reported.
int TTsumeHashLookup(const HashKey& key, int depth, int* value, int* result);
// A TTsumeHandOrder of the entry's key against the probe's.
int TTsumeCompareMochi(const HashKey& entry, const HashKey& probe);
void TTsumeHashGC();
inline bool TTsumeHashNeedsCollection() {
    return TTsumeData.capacity > 0 && TTsumeData.entry_count >= TTsumeData.capacity;
}

// ---------------------------------------------------------------------------
// ttsume_node.cpp: the nodes, the pruning and the ordering helpers

int TTsumeOrNode(int e, Sashite* checks, int* tekazu, int* remmochi);
int TTsumeAndNode(int e, int n, Sashite* evasions, int* tekazu, int* remmochi, int* value);
// 0 the drop interposition is futile, 30000 it is not, 30001 aborted.
int TTsumeIsMudaAi(Sashite* drop, int e);
// The drop is an interposition the futile-interposition test looks at: the
// defender covers its square less than the attacker, and not at all (or only
// once, next to its king).
bool TTsumeMudaAiCandidate(const Sashite* drop);
Sashite* TTsumeRemoveSameSquareDrops(Sashite* head, Sashite* m, int* count);
void TTsumeFlagTwin(Sashite* c);
void TTsumeFlagDropsPawn(Sashite* d);
void TTsumeFlagDropsLance(Sashite* d);
Sashite* TTsumePruneFrontierChecks(const Kyokumen& k, Sashite* checks, int* count);
Sashite* TTsumeSortByResult(Sashite* list);
Sashite* TTsumeHashMoveFirst(const Kyokumen& k, Sashite* evasions, int hint, int count);
Sashite* TTsumeCapturesFirst(const Kyokumen& k, Sashite* checks);
// The refutation code of an evasion (the value of a refuted check).
int TTsumeRefutationCode(const Sashite* v);
// 5 x the attacker's hand - the defender's hand + 38 (kinds rook to pawn).
int TTsumeRemMochi(const Kyokumen& k);
// The attacker's checks (its checking evasions when it is in check) into buf.
Sashite* TTsumeGenAttackerMoves(const Kyokumen& k, int* count, Sashite* buf);
// The clock reading of the nodes: true when the solve must stop.
bool TTsumeTimeUp();
void TTsumeDo(Sashite* s);
void TTsumeUndo(Sashite* s);

// ---------------------------------------------------------------------------
// ttsume_defend.cpp

Sashite* TTsumeSortCapturesFirst(Sashite* list);
