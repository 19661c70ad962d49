// The in-game mate search's own parts: keys and table, move generation and
// ordering, nodes, the simulation, and the one state block they work on.
// For the files of engine/tsume and their tests; callers use ntsume.h.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/board/kyokumen.h"
#include "engine/board/sashite.h"
#include "engine/tsume/ntsume.h"

// ---------------------------------------------------------------------------
// Shared with the other mate solvers

// The 96-bit key of the mate solvers: w0, w1 and w2 bits 23..31 from the
// board, w2 bits 0..20 the attacker's hand, bit 21 the side to move, bit 22
// the attacker.
struct HashKey {
    std::uint32_t w0;
    std::uint32_t w1;
    std::uint32_t w2;
};

inline bool operator==(const HashKey& a, const HashKey& b) { return a.w0 == b.w0 && a.w1 == b.w1 && a.w2 == b.w2; }

struct TsumeSidesType {
    int attacker;
    int defender;
};
extern TsumeSidesType TsumeSides;

// Entry count of the table (shared with the short-mate solver's table).
extern int TsumeHashEntryCount;

// ---------------------------------------------------------------------------
// Values, codes and sizes

constexpr unsigned NTsumeInfinite = 0x7fff;  // pn: disproved; dn: proved
constexpr unsigned NTsumePawnMate = 32766;   // dn: mate only by an unpromoted pawn move
constexpr unsigned NTsumeProofLike = 32765;  // dn: read like a proof
constexpr unsigned NTsumeSumCap = 32764;     // cap of pn and dn sums (0x7ffc)

// Answers of the table lookups (NTsumeHashLookup, NTsumeHashMove) and of the
// cache and path list lookups.
enum NTsumeHit : int {
    NTsumeHitNone = 0,
    NTsumeHitExact = 3,     // the position itself
    NTsumeHitSuperior = 4,  // decided by a comparable hand of the same board
};

// Hand comparisons (NTsumeIsMochiSuperior, NTsumeCompareMochi): how the
// first key's hand stands to the second's.
enum NTsumeHandOrder : int {
    NTsumeHandUnrelated = 0,  // other board or side, or some kinds each way
    NTsumeHandMore = 1,       // at least as many of every kind (more of one)
    NTsumeHandFewer = 2,      // no more of any kind (fewer of one)
    NTsumeHandEqual = 3,      // the same w2
};

// The category of a move in its list (NTsumeCategory): the generator's mark
// reduced to the list segment the move belongs to.
enum NTsumeMoveCategory : int {
    NTsumeCategoryDirect = SashiteMarkDirect,      // checks: a direct check
    NTsumeCategoryKingMove = SashiteMarkKingMove,  // evasions: a king move
    NTsumeCategoryCapture = SashiteMarkCapture,    // evasions: a capture of the checker
    NTsumeCategoryDrop = SashiteMarkDrop,          // a distant drop check or an interposing drop
    NTsumeCategoryBlock = SashiteMarkInterpose,    // evasions: an interposing board move
};

// Option bits of NTsumeExpandAttackerNode and NTsumeExpandDefenderNode.
enum NTsumeExpandOption : int {
    NTsumeExpandBuild = 1,      // build the node's list
    NTsumeExpandLookup = 2,     // look every child up in the table
    NTsumeExpandMateInOne = 4,  // try every child for an immediate end
    NTsumeExpandAll = NTsumeExpandBuild | NTsumeExpandLookup | NTsumeExpandMateInOne,
};

constexpr int NTsumeHashSize = 32768;
constexpr int NTsumeHashBuckets = 1024;

constexpr int NTsumeCacheBuckets = 256;
constexpr int NTsumeCacheEntries = 1024;
constexpr int NTsumeCacheCodes = 8192;

constexpr int NTsumePlies = 60;
constexpr int NTsumePlyLimit = 58;
constexpr int NTsumeMoveLimit = 480;
// Room behind entry 480 for the longest list one generation returns.
constexpr int NTsumeMoveBufferSize = NTsumeMoveLimit + SashiteBufferSize;
// Slots of the simulation's position stack: one per defender ply under the
// ply limit plus one, with a spare slot so the whole array is initialised.
constexpr int NTsumeStackSlots = 32;
// Path list heads, by the defender king's square x * 10 + y (0 off board).
constexpr int NTsumePathHeads = 100;

// ---------------------------------------------------------------------------
// Records

struct NTsumeHashEntry {
    HashKey key;
    NTsumeHashEntry* next;
    std::uint16_t code;    // bits 0..13 best move, bit 15 mark
    std::uint16_t values;  // bits 3..15 pn, bits 0..2 dn status
};
constexpr std::uint16_t NTsumeEntryMoveMask = 0x3fff;  // NTsumeHashEntry::code: the move code
constexpr std::uint16_t NTsumeEntryMark = 0x8000;      // NTsumeHashEntry::code: the mark

struct NTsumeCacheEntry {
    HashKey key;
    NTsumeCacheEntry* next;
    std::uint32_t info;
    std::uint16_t* codes;
};

struct NTsumePathEntry {
    std::uint32_t w0, w1, w2;
    NTsumePathEntry* next;
};

struct NTsumeNode {
    int ply;
    unsigned pn;
    unsigned dn;
    unsigned rest;
    int count;
    int groups;
    int use_drops;
    Sashite* move;
    HashKey key;
    int near;      // defender nodes: captures
    int distance;  // defender nodes: king_moves
    int twins;
    int drop_counts[8];
    int block_counts[8];
    Sashite* head;
    Sashite* head_second;
    Sashite* head_twin;
    Sashite* head_block;

    int& captures() { return near; }
    int& king_moves() { return distance; }
};

// ---------------------------------------------------------------------------
// The state block: everything a solve works on, in one instance
// (NTsumeData, defined in ntsume_search.cpp).  One solve at a time, on the
// computer thread; only the time budget is written by another thread.

struct NTsumeState {
    // The path being searched: node records, their move lists, the working
    // position.
    NTsumeNode nodes[NTsumePlies];
    Sashite move_buffer[NTsumeMoveBufferSize];
    int move_start[NTsumePlies + 1];
    Kyokumen kyokumen;
    // The simulation's model positions and their keys by ply.
    Kyokumen stack[NTsumeStackSlots];
    int stack_top = -1;  // index of the top slot, -1 empty
    HashKey sim_keys[NTsumePlies];

    // Counters of the running solve and its budget.
    int node_count = 0;
    int made_moves = 0;
    std::int64_t start_time = 0;
    std::atomic<int> time_budget{NTsumeDefaultTime};
    int move_budget = NTsumeDefaultMoves;
    // Diagnostics since the last table clear.
    int futile_drops = 0;
    int replay_proofs = 0;

    // The table, the mating-line cache and the path list.
    NTsumeHashEntry hash_pool[NTsumeHashSize];
    NTsumeHashEntry* hash_heads[NTsumeHashBuckets];
    NTsumeCacheEntry* cache_heads[NTsumeCacheBuckets];
    NTsumeCacheEntry cache_pool[NTsumeCacheEntries];
    std::uint16_t cache_codes[NTsumeCacheCodes];
    int cache_entry_count = 0;
    int cache_code_count = 0;
    NTsumePathEntry path_entries[NTsumePlies];
    NTsumePathEntry* path_heads[NTsumePathHeads];

    // Scratch: the running sweep of each attacker ply (values and moves of
    // the checks placed so far), the moves of NTsumeSolveMoves, and the
    // generators' lists.
    unsigned sweep_values[NTsumePlies][NTsumeMoveLimit];
    Sashite* sweep_moves[NTsumePlies][NTsumeMoveLimit];
    Sashite solve_path[NTsumePlies];
    Sashite gen_plain[SashiteBufferSize];
    Sashite gen_all[SashiteBufferSize + 128];  // gen_plain plus the held-back twins
    Sashite gen_captures[SashiteBufferSize];
    Sashite gen_king_moves[SashiteBufferSize];
    Sashite gen_blocks[8][2][SashiteBufferSize];  // by distance, drop or board move
    Sashite gen_probe[SashiteBufferSize];         // TsumeHasCheck, TsumeHasEvasion
};
extern NTsumeState NTsumeData;

// The names the rest of the solver (and its tests) use for the state.
inline NTsumeNode (&NTsumeNodes)[NTsumePlies] = NTsumeData.nodes;
inline Sashite (&NTsumeMoveBuffer)[NTsumeMoveBufferSize] = NTsumeData.move_buffer;
inline int (&NTsumeMoveStart)[NTsumePlies + 1] = NTsumeData.move_start;
inline Kyokumen& NTsumeKyokumen = NTsumeData.kyokumen;
inline Kyokumen (&NTsumeStack)[NTsumeStackSlots] = NTsumeData.stack;
inline int& NTsumeStackTop = NTsumeData.stack_top;
inline HashKey (&NTsumeSimKeys)[NTsumePlies] = NTsumeData.sim_keys;
inline int& TsumeNodeCount = NTsumeData.node_count;
inline int& NTsumeMadeMoves = NTsumeData.made_moves;
inline std::int64_t& NTsumeStartTime = NTsumeData.start_time;
// Drops proved futile, and sibling positions proved by replay, since the
// last NTsumeHashClear.
inline int& NTsumeFutileDrops = NTsumeData.futile_drops;
inline int& NTsumeReplayProofs = NTsumeData.replay_proofs;
inline int& NTsumeCacheEntryCount = NTsumeData.cache_entry_count;
inline int& NTsumeCacheCodeCount = NTsumeData.cache_code_count;

// ---------------------------------------------------------------------------
// ntsume_table.cpp: keys, the table, move codes, the cache, the path list

// Hand unit of a kind (1..7) in w2; 0 for the king and anything else.
std::uint32_t NTsumeHandUnit(int kind);
// Count of a kind (1..7) in the hand fields of w2.
int NTsumeKeyHandCount(const HashKey& key, int kind);

void NTsumeHashKey(const Kyokumen* k, HashKey* key);
int NTsumeKeyTeban(const HashKey& key);
void NTsumeKeyDoSashite(HashKey* key, const Sashite* s);
void NTsumeKeyRemoveMochi(HashKey* key, int kind);
void NTsumeKeyAddMochi(HashKey* key, int kind);
// NTsumeHandEqual, NTsumeHandMore (a covers b's hand) or NTsumeHandUnrelated.
int NTsumeIsMochiSuperior(const HashKey& a, const HashKey& b);
// An NTsumeHandOrder.
int NTsumeCompareMochi(const HashKey& a, const HashKey& b);

std::uint16_t NTsumePackValues(unsigned pn, unsigned dn);
void NTsumeUnpackValues(std::uint16_t values, unsigned* pn, unsigned* dn);

// An NTsumeHit.  Never reports a position both proved and disproved: when a
// proof and a disproof both cover it, the proof is reported.
int NTsumeHashLookup(const HashKey& key, unsigned* pn, unsigned* dn, int* mark);
// An NTsumeHit: the stored best move for the position.
int NTsumeHashMove(const Kyokumen* k, const HashKey& key, Sashite* out);
// 1 stored or merged, 0 the table is full.
int NTsumeHashStore(const HashKey& key, unsigned pn, unsigned dn, const Sashite* move);
void NTsumeHashMark(const HashKey& key);
inline bool NTsumeHashFull() { return TsumeHashEntryCount >= NTsumeHashSize; }

int NTsumeEncodeMove(const Sashite* s);
void NTsumeDecodeMove(const Kyokumen* k, Sashite* out, int code);

// NTsumeHitExact when the node's list was rebuilt from the cache.
int NTsumeLookupMateCache(NTsumeNode* node);
// 1 stored (or not cacheable), 0 the cache is full.
int NTsumeStoreMateCache(NTsumeNode* node);

void NTsumePathPush(const NTsumeNode* node);
void NTsumePathPop(const NTsumeNode* node);
// NTsumeHitExact when the key stands on the path below the top entry.
int NTsumePathFind(const HashKey& key);

// ---------------------------------------------------------------------------
// ntsume_order.cpp: generation and ordering

// Legal checking moves of the side to move (buf of SashiteBufferSize),
// marked as the check generator marks them: SashiteMarkDirect, a distant
// drop SashiteDistanceMark(d, SashiteMarkDrop), a discovered check
// SashiteDistanceMark(d, SashiteMarkDiscovered), SashiteMarkDouble |
// SashiteMarkDirect for both, plus SashiteMarkTwin on a promotion pair.
Sashite* TsumeGenChecks(const Kyokumen& k, int* count, Sashite* buf);
// Legal evasions of the side to move in check, marked SashiteMarkKingMove,
// SashiteMarkCapture (of the checker), SashiteDistanceMark(u,
// SashiteMarkDrop) or SashiteDistanceMark(u, SashiteMarkInterpose) for an
// interposition at distance u, plus SashiteMarkTwin on a promotion pair;
// ordered captures, king moves, interpositions by distance (drops first).
struct TsumeEvasionCounts {
    int captures;
    int king_moves;
    int drops[8];  // [0] total, [u] at distance u
    int blocks[8];
};
Sashite* TsumeGenEvasions(const Kyokumen& k, int* count, Sashite* buf, TsumeEvasionCounts* counts);
bool TsumeHasCheck(const Kyokumen& k);
bool TsumeHasEvasion(const Kyokumen& k);

int NTsumeSameSquares(const Sashite* a, const Sashite* b);
// An NTsumeMoveCategory, or the low mark bits of any other check
// (discovered checks: 0..3).
int NTsumeCategory(const Sashite* s);
int NTsumeMaterialValue(int code);
int NTsumeHandValue(int kind, int held);
void NTsumeGenCandidates(NTsumeNode* node);
void NTsumeOrderChecks(NTsumeNode* node);
void NTsumeOrderEvasions(NTsumeNode* node, const TsumeEvasionCounts& counts);
void NTsumeSetUseDrops(NTsumeNode* node);
int NTsumeCanPromote(int code, int from_x, int from_y, int to_y, int side);
int NTsumeCanMoveWithoutPromotion(int code, int to_y);
// The board move of piece `number` of k to (tx, ty), taking what stands
// there; no promotion, no flags.
Sashite NTsumeBoardMove(const Kyokumen& k, int number, int tx, int ty);

// ---------------------------------------------------------------------------
// ntsume_search.cpp: the driver, the budget and the node operations

// The node operation: an NTsumeResult (proved, not within the threshold
// node->pn or the budget, disproved).
int NTsumeSearch(NTsumeNode* node);
// The driver's give-up rule after an iteration: 1 when a solve that has made
// `made` moves stops before running the iteration at `next_threshold`.
int NTsumeGiveUp(int made, unsigned next_threshold);
// The mate solvers' clock: the engine's millisecond clock (a test's fake
// clock when one is installed), 32 bits wide; NTsumeElapsedMs is the time
// since a reading of it, right across the clock's wrap.
std::int64_t NTsumeClockMs();
std::uint32_t NTsumeElapsedMs(std::int64_t start);
#ifdef SR_SANITIZED
#define NTSUME_CHECK_KEYS 1
#endif
#ifdef NTSUME_CHECK_KEYS
// Sanitizer builds (and builds with NTSUME_CHECK_KEYS): aborts when the
// node's incrementally kept key is not the key of NTsumeKyokumen.
void NTsumeCheckNodeKey(const NTsumeNode* node, const char* where);
#endif
// The budget test shared by the node operation and the simulation steps:
// true when the solve must stop.
bool NTsumeBudgetStop();

// Node operations.  The expansions take NTsumeExpandOption bits and return
// 1 when they decided the node (attacker: proved; defender: disproved).
int NTsumeExpandAttackerNode(NTsumeNode* node, int flags);
int NTsumeExpandDefenderNode(NTsumeNode* node, int flags);
int NTsumeCanCaptureKing(NTsumeNode* node);
Sashite* NTsumeNextMove(NTsumeNode* node, Sashite* m);
void NTsumeUnlinkMove(NTsumeNode* node, Sashite* check);
void NTsumeRemoveMove(NTsumeNode* node, Sashite* move);
void NTsumeMarkPath(int ply);
void NTsumeBuildList(NTsumeNode* node);
void NTsumeCallBackTwin(NTsumeNode* node, Sashite* partner);
// The undo rule shared with the short- and long-mate solvers: D (the defender's last
// move, after the attacker's move A) is a reversible board move, and the
// attacker's next move M only undoes the exchange of A and D.
bool TsumeReversible(const Sashite* d);
bool TsumeUndoesLastExchange(const Sashite* a, const Sashite* d, const Sashite* m);
// Makes / unmakes a move on NTsumeKyokumen, counting made moves.
void NTsumeDo(const Sashite* s);
void NTsumeUndo(const Sashite* s);

// ---------------------------------------------------------------------------
// ntsume_sim.cpp: the simulation and the futile-interposition test

// One piece of a kind from one side's hand to the other's (counts only: the
// hand stacks are shared by both sides).
void TsumeMoveHand(Kyokumen* k, int from, int to, int kind);
void NTsumePushKyokumen();
void NTsumePopKyokumen();
void NTsumeStackDoSashite(Kyokumen* slot, const Sashite* s);
void NTsumeStackUndoSashite(Kyokumen* slot, const Sashite* s);
int NTsumeSimulateProof(NTsumeNode* node, int* list, int count, const Sashite* expected);
int NTsumeSimulateSiblings(NTsumeNode* node, Sashite* e, int n);
int NTsumeSimulateTwin(NTsumeNode* node, Sashite* e);
int NTsumeMudaAiTest(NTsumeNode* node, Sashite* m);
int NTsumeSimulateSimilarChecks(NTsumeNode* node, Sashite* c);
int NTsumeSimulateDisproof(NTsumeNode* node, int with_model);
int NTsumeSelectRecaptures(NTsumeNode* node, int piece);
int NTsumeUpdateDiffPieces(int* list, int count, const Sashite* model, const Sashite* real);
int NTsumePieceReaches(int piece, int x, int y);
int NTsumeMatchTableMove(NTsumeNode* node, const Sashite* model, const int* list, int count);
int NTsumeSubstituteDefence(const int* list, int count, Sashite* model, const Sashite* real);
