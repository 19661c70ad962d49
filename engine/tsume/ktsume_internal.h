// The long-mate solver's own parts: its table and keys, the node records and
// the move slots, the proof-number search, the solve and the line
// extraction, and the one state block they work on.  For the files of
// engine/tsume and their tests; callers use ktsume.h.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/board/kyokumen.h"
#include "engine/board/sashite.h"
#include "engine/tsume/ktsume.h"
#include "engine/tsume/ntsume_internal.h"  // HashKey, TsumeSides, the move codes, TsumeNodeCount

// ---------------------------------------------------------------------------
// Numbers, limits and sizes

constexpr int KTsumeInfinite = 0x7fff;  // pn: disproved; dn: proved
constexpr int KTsumeSumCap = 32764;     // a saturated sum
constexpr int KTsumeSumLimit = 32763;   // the largest sum kept as it is
constexpr int KTsumeThresholdMax = 32763;
constexpr int KTsumeDisprovedAbove = 32766;  // a root pn above this is a disproof

constexpr int KTsumeMaxPly = 2500;            // nodes at this ply or deeper return at once
constexpr int KTsumeMaxAttackerDepth = 1250;  // so do nodes below this many attacker nodes
constexpr int KTsumeLineCapacity = KTsumeMaxPly;
constexpr int KTsumeSlotCount = 125000;
constexpr int KTsumeSlotLimit = 124950;  // a node is expanded only below this many slots in use
constexpr int TsumeTimeCheckInterval = 16;

// Table sizing: one bucket with its 19 entries stands for 480 bytes of the
// setting; the eviction scans 100 entries, so a table keeps at least 6 buckets.
constexpr std::uint64_t KTsumeBytesPerBucket = 480;
constexpr std::uint64_t KTsumeEntriesPerBucket = 19;
constexpr std::uint64_t KTsumeVictimScan = 100;
constexpr std::uint64_t KTsumeMinBuckets = 6;

// KTsumeHashEntry::code
constexpr std::uint16_t KTsumeCodeMoveMask = 0x3fff;
constexpr std::uint16_t KTsumeCodePawnFlag = 0x8000;
// KTsumeHashEntry::next and the bucket heads: pool index + 1, 0 none.
constexpr std::uint32_t KTsumeNoEntry = 0;

// KTsumeLookup and KTsumeProvedMove answers are NTsumeHit values (0 miss,
// 3 exact, 4 by a comparable hand); KTsumeCompareMochi answers NTsumeHandOrder.

// ---------------------------------------------------------------------------
// Records

// One table entry (24 bytes: the chain link is a pool index, so that a
// bucket with its entries takes no more than its 480 bytes of the setting).
struct KTsumeHashEntry {
    HashKey key;
    std::uint32_t next;
    std::uint16_t code;  // bits 0..13 move code, bit 15 pawn-drop flag
    std::uint16_t pn;
    std::uint16_t dn;
};

struct KTsumeChildInfo {
    HashKey key;
    int pn;
    int dn;
    int score;
};

// The record handed down the whole recursion.
struct KTsumeNode {
    int ply;
    int slotsInUse;
    int pn;  // on entry the threshold, on return the proof number
    int dn;
    int pawnFlag;
    Sashite* pathTop;  // the move that led here; each links to the one before by `next`
    HashKey* key;
    int attackerDepth;
};

// The attacker and the defender of the running solve: the mate solvers'
// shared sides (one solve of any of them runs at a time).
inline TsumeSidesType& KTsumeSides = TsumeSides;

// ---------------------------------------------------------------------------
// The state block (KTsumeData, ktsume_solve.cpp)

struct KTsumeState {
    // The table of the running solve.
    KTsumeHashEntry* pool = nullptr;
    std::uint32_t* heads = nullptr;
    std::uint64_t buckets = 0;
    std::uint64_t capacity = 0;  // pool entries
    std::uint64_t count = 0;     // pool entries taken

    // KTsumeMoveSlots: moves, child information and child order of every
    // node on the path; a generator's scratch list.
    Sashite moves[KTsumeSlotCount];
    KTsumeChildInfo infos[KTsumeSlotCount];
    int order[KTsumeSlotCount];
    Sashite generated[SashiteBufferSize];

    // The clock: the solve's limit, the running phase's start and share.
    std::atomic<int> time_limit{0};
    std::uint32_t phase_start_ms = 0;
    int phase_limit_cs = 0;
    bool timed_out = false;
    // Tests and fuzzing: a node budget that ends the solve like the clock (0 none).
    std::int64_t node_budget = 0;
    std::uint32_t proof_ms = 0;
    std::uint32_t extract_ms = 0;
    KTsumeMemoryProbe memory_probe = nullptr;

    // KTsumeLine: the best line so far; the extraction's path.
    Sashite line[KTsumeLineCapacity];
    int line_length = 0;
    int line_hand_flag = 0;
    Sashite path[KTsumeLineCapacity];
    HashKey root_key{};

    // How deep the recursion went, for the stack bound (addresses of
    // locals at the root and the deepest frame seen).
    std::uintptr_t stack_root = 0;
    std::uintptr_t stack_low = 0;
    int deepest_ply = 0;
};
extern KTsumeState KTsumeData;

// ---------------------------------------------------------------------------
// ktsume_key.cpp: keys and move codes

void KTsumeCalcKey(const Kyokumen* k, HashKey* key);
void KTsumeUpdateKey(HashKey* key, const Sashite* s);
void KTsumeKeyRemoveMochi(HashKey* key, int kind);
void KTsumeUpdateKeyCapture(HashKey* key, const Sashite* s);
int KTsumeCompareMochi(const HashKey& a, const HashKey& b);
int KTsumeEncodeMove(const Sashite* s);
void KTsumeDecodeMove(const Kyokumen* k, Sashite* out, int code);

// ---------------------------------------------------------------------------
// ktsume_table.cpp: the table

// Buckets of a table of kb kilobytes, in 64 bits, at least KTsumeMinBuckets.
std::uint64_t KTsumeBucketCount(std::uint64_t kb);
// Allocates a table of n buckets (19n entries); false, with nothing left
// allocated, when the memory is not there.
bool KTsumeAllocTable(std::uint64_t buckets);
void KTsumeFreeTable();
void KTsumeClearTable();
int KTsumeLookup(const HashKey& key, int* pn, int* dn, int* noMove, int* flag);
// 1 stored, 0 no room (the table is full and every scanned entry decided).
int KTsumeStore(const HashKey& key, int pn, int dn, const Sashite* move, int flag);
// An unlinked entry, or KTsumeNoEntry.
std::uint32_t KTsumeTakeVictim(std::uint64_t bucket);
int KTsumeProvedMove(const Kyokumen* k, const HashKey& key, Sashite* move);

// ---------------------------------------------------------------------------
// ktsume_search.cpp: nodes and proof numbers

// Counts a node and reads the clock every TsumeTimeCheckInterval counts:
// true when the solve has run out of time (and from then on).
bool KTsumeTimeUp();
// Generates into slots [first, ...): attacker to move its checks (the
// evasions that check when its own king is in check), defender to move its
// evasions.  The count, or -1 when the list does not fit the slots left.
int KTsumeGenerateMoves(const Kyokumen& k, int first);
void KTsumeSearch(Kyokumen* k, KTsumeNode* node);
int KTsumeKingDistance(const Kyokumen& k, const Sashite& m);
int KTsumeKingEscapePretest(const Kyokumen& k);
int KTsumeIsMatingMoveCandidate(const Kyokumen& k, const Sashite& m);
int KTsumeChildScore(const Kyokumen& k, const Sashite& m);
// A board move that the attacker's non-promotion rule passes over.
bool KTsumeIsSkippedNonPromotion(const Sashite& m);
// A sum of numbers saturated, other_min the minimum of the other number.
int KTsumeSaturate(std::int64_t sum, int other_min);
void KTsumeDoSashiteToDefenderHand(Kyokumen* k, const Sashite& s);
void KTsumeUndoSashiteFromDefenderHand(Kyokumen* k, const Sashite& s);

// ---------------------------------------------------------------------------
// ktsume_solve.cpp and ktsume_line.cpp: the iterations and the line

int KTsumeMain(Kyokumen* k);
int KTsumeIterate(Kyokumen* k, Sashite* first);
void KTsumeExtractLine(Kyokumen* k, KTsumeNode* node, Sashite* path);
// Starts a phase of the clock with its share of the limit in 1/100 s (-1:
// the solve's limit, read at every check).
void KTsumeStartPhase(int limit_cs);
// The threshold after an iteration that left the root at p: p + 1, never
// below the last threshold + 1.
int KTsumeNextThreshold(int p, int threshold);
// The extraction's share of the limit after a proof that took `used`: what is
// left, and at least a quarter.
int KTsumeExtractionShare(int limit_cs, int used_cs);
