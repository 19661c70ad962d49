// The in-game mate search: a threshold-controlled proof-number search over
// checks and evasions, with a hand-superiority table, a mating-line cache,
// a path list against repetitions and a replay of stored proofs on similar
// positions.  One solve runs at a time, on the computer thread; all state is
// in fixed global storage.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/board/kyokumen.h"
#include "engine/board/sashite.h"

// ---------------------------------------------------------------------------
// Keys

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

// Hand unit of a kind (1..7) in w2; 0 for the king and anything else.
std::uint32_t NTsumeHandUnit(int kind);
// Count of a kind (1..7) in the hand fields of w2.
int NTsumeKeyHandCount(const HashKey& key, int kind);

void NTsumeHashKey(const Kyokumen* k, HashKey* key);
int NTsumeKeyTeban(const HashKey& key);
void NTsumeKeyDoSashite(HashKey* key, const Sashite* s);
void NTsumeKeyRemoveMochi(HashKey* key, int kind);
void NTsumeKeyAddMochi(HashKey* key, int kind);
int NTsumeIsMochiSuperior(const HashKey& a, const HashKey& b);
int NTsumeCompareMochi(const HashKey& a, const HashKey& b);

// ---------------------------------------------------------------------------
// Values

constexpr unsigned NTsumeInfinite = 0x7fff;  // pn: disproved; dn: proved
constexpr unsigned NTsumePawnMate = 32766;   // dn: mate only by an unpromoted pawn move
constexpr unsigned NTsumeProofLike = 32765;  // dn: read like a proof
constexpr unsigned NTsumeSumCap = 32764;     // cap of pn and dn sums (0x7ffc)

// ---------------------------------------------------------------------------
// Table

constexpr int NTsumeHashSize = 32768;
constexpr int NTsumeHashBuckets = 1024;

struct NTsumeHashEntry {
    HashKey key;
    NTsumeHashEntry* next;
    std::uint16_t code;    // bits 0..13 best move, bit 15 mark
    std::uint16_t values;  // bits 3..15 pn, bits 0..2 dn status
};

// Entry count of the table (shared with the short-mate solver's table).
extern int TsumeHashEntryCount;

std::uint16_t NTsumePackValues(unsigned pn, unsigned dn);
void NTsumeUnpackValues(std::uint16_t values, unsigned* pn, unsigned* dn);

int NTsumeHashLookup(const HashKey& key, unsigned* pn, unsigned* dn, int* mark);
int NTsumeHashMove(const Kyokumen* k, const HashKey& key, Sashite* out);
int NTsumeHashStore(const HashKey& key, unsigned pn, unsigned dn, const Sashite* move);
void NTsumeHashMark(const HashKey& key);
void NTsumeHashClear();
inline bool NTsumeHashFull() { return TsumeHashEntryCount >= NTsumeHashSize; }

// ---------------------------------------------------------------------------
// Move codes, the mating-line cache and the path list

int NTsumeEncodeMove(const Sashite* s);
void NTsumeDecodeMove(const Kyokumen* k, Sashite* out, int code);

constexpr int NTsumeCacheBuckets = 256;
constexpr int NTsumeCacheEntries = 1024;
constexpr int NTsumeCacheCodes = 8192;

struct NTsumeCacheEntry {
    HashKey key;
    NTsumeCacheEntry* next;
    std::uint32_t info;
    std::uint16_t* codes;
};
extern int NTsumeCacheEntryCount;
extern int NTsumeCacheCodeCount;

struct NTsumeNode;
void NTsumeClearMateCache();
int NTsumeLookupMateCache(NTsumeNode* node);
int NTsumeStoreMateCache(NTsumeNode* node);

void NTsumePathPush(const NTsumeNode* node);
void NTsumePathPop(const NTsumeNode* node);
int NTsumePathFind(const HashKey& key);

// ---------------------------------------------------------------------------
// Nodes and the driver

constexpr int NTsumePlies = 60;
constexpr int NTsumePlyLimit = 58;
constexpr int NTsumeMoveLimit = 480;
// Room behind entry 480 for the longest list one generation returns.
constexpr int NTsumeMoveBufferSize = NTsumeMoveLimit + SashiteBufferSize;
// Slots of the simulation's position stack: one per defender ply under the
// ply limit plus one, with a spare slot so the whole array is initialised.
constexpr int NTsumeStackSlots = 32;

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

extern NTsumeNode NTsumeNodes[NTsumePlies];
extern Sashite NTsumeMoveBuffer[NTsumeMoveBufferSize];
extern int NTsumeMoveStart[NTsumePlies + 1];
extern Kyokumen NTsumeKyokumen;
extern Kyokumen NTsumeStack[NTsumeStackSlots];
extern int NTsumeStackTop;  // index of the top slot, -1 empty
extern HashKey NTsumeSimKeys[NTsumePlies];

extern int TsumeNodeCount;
extern int NTsumeMadeMoves;
extern std::int64_t NTsumeStartTime;
// Written by another thread to stop a solve (0), read at clock readings.
extern std::atomic<int> nMAX_TIME_PLY_TSUME;
extern int nMAX_NODE_PLY_TSUME;

// In-game defaults: 5 s and 50000 made moves.
constexpr int NTsumeDefaultTime = 500;
constexpr int NTsumeDefaultMoves = 50000;

// Results: 0 mate, 1 not decided within the budget, 2 no mate.
int NTsumeSolve(const Kyokumen* k, Sashite* mating_move);
int NTsumeSolveMoves(const Kyokumen* start, const Sashite* model, int n, const Sashite* moves, Sashite* mating_move);
void NTsumeInitStack();
// The driver's give-up rule after an iteration: 1 when a solve that has made
// `made` moves stops before running the iteration at `next_threshold`.
int NTsumeGiveUp(int made, unsigned next_threshold);
// Diagnostics: drops proved futile, and sibling positions proved by replay,
// since the last NTsumeHashClear.
extern int NTsumeFutileDrops;
extern int NTsumeReplayProofs;
int NTsumeSearch(NTsumeNode* node);

// Milliseconds of a steady clock.
std::int64_t NTsumeClockMs();
#ifdef NTSUME_CHECK_KEYS
// Debug builds with NTSUME_CHECK_KEYS: aborts when the node's key is not
// the key of NTsumeKyokumen.
void NTsumeCheckNodeKey(const NTsumeNode* node, const char* where);
#endif
// The budget test shared by the node operation and the simulation steps:
// true when the solve must stop.
bool NTsumeBudgetStop();

// Node operations.
int NTsumeExpandAttackerNode(NTsumeNode* node, int flags);
int NTsumeExpandDefenderNode(NTsumeNode* node, int flags);
int NTsumeCanCaptureKing(NTsumeNode* node);
Sashite* NTsumeNextMove(NTsumeNode* node, Sashite* m);
void NTsumeUnlinkMove(NTsumeNode* node, Sashite* check);
void NTsumeRemoveMove(NTsumeNode* node, Sashite* move);
void NTsumeMarkPath(int ply);
int NTsumeSameSquares(const Sashite* a, const Sashite* b);
int NTsumeCategory(const Sashite* s);
void NTsumeBuildList(NTsumeNode* node);
void NTsumeCallBackTwin(NTsumeNode* node, Sashite* partner);
// Makes / unmakes a move on NTsumeKyokumen, counting made moves.
void NTsumeDo(const Sashite* s);
void NTsumeUndo(const Sashite* s);

// ---------------------------------------------------------------------------
// Generation and ordering

// Legal checking moves of the side to move (buf of SashiteBufferSize),
// flags as the check generator marks them: 1 direct, (d-1)|8 distant drop,
// (d-1)|0x40 discovered, 0xC1 direct and discovered, +0x20 promotion pair.
Sashite* TsumeGenChecks(const Kyokumen& k, int* count, Sashite* buf);
// Legal evasions of the side to move in check, flags 1 king move, 2 capture
// of the checker, (u-1)|8 drop between, (u-1)|0x10 board move between,
// +0x20 promotion pair; ordered captures, king moves, interpositions by
// distance (drops first).
struct TsumeEvasionCounts {
    int captures;
    int king_moves;
    int drops[8];  // [0] total, [u] at distance u
    int blocks[8];
};
Sashite* TsumeGenEvasions(const Kyokumen& k, int* count, Sashite* buf, TsumeEvasionCounts* counts);
bool TsumeHasCheck(const Kyokumen& k);
bool TsumeHasEvasion(const Kyokumen& k);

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
// Simulation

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
