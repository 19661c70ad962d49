// What the parts of the alpha-beta search (root, main node, inner node) and
// the stage lists share: the records passed between them, the search's state
// block and the small routines they all call.  Other parts of the program
// include search.h instead.
//
// At a node S is the side to move, O the opponent and P = SearchPly while
// the node's moves are made (1 at the root's moves).  Values are absolute
// (search.h).
//
// One search runs at a time, on the computer thread.  Its state lives in
// one block, SearchGlobals; the names the code uses (SearchPly, SearchLine,
// EvalStage, Gsenkei, ExchangeKey, ...) are references into it.  The large
// tables keep their own files: the search hash (search_hash.h), the path and
// game-history tables (search_key.h), the evaluation's working tables
// (evaluate.h, leaf_eval.h) and its file cache (sdb.h); SearchResetAll
// clears them all.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/board/kyokumen.h"
#include "engine/board/sashite.h"
#include "engine/search/convert.h"
#include "engine/search/evaluate.h"
#include "engine/search/search.h"
#include "engine/search/search_key.h"
#include "engine/search/senkei.h"

// ---------------------------------------------------------------------------
// Capacities.
constexpr int RootListCapacity = 593;  // most legal moves of a position
constexpr int StageListCapacity = 256;
constexpr int TriedListCapacity = 256;
constexpr int KillerListCapacity = 80;
constexpr int SearchLineSize = 28;  // plies 0..27; the search never goes deeper

// Stage code every root entry carries.
constexpr int RootStageCode = 5;
// What a node writes into the reply slot before searching a stage list.
constexpr int ReplyStageNone = 12;

// ---------------------------------------------------------------------------
// Records.

// A node of the move lists handed to the search nodes.
struct RootEntry {
    Sashite* move;     // owned by the generator's buffer
    int value;         // sort key: exchange value, then search value
    int done;          // 1: took a twin's value, no search in this pass
    int stage;         // stage code of the producing stage
    int depth_adjust;  // plies added to (negative: taken from) the depth below
    RootEntry* next;
    RootEntry* prev;
};

struct SearchNode {
    Kyokumen* pos;  // the one position the search makes moves on
    int value;      // incremental evaluation of pos
    SearchKey key;
};

// The path table's root keys from a root node.
inline void InitPathTable(const SearchNode& root) { InitPathTable(*root.pos, root.key); }

struct ThreatRecord {
    Kyokumen* pos;  // null: no threat
    Sashite* move;  // the move that replays the threat
    int ply;        // ply of pos
};

// ---------------------------------------------------------------------------
// search_state.cpp: the state block.

struct SearchState {
    // The root search.
    std::uint32_t start_time = 0;                    // SearchStartTime: ms clock at the start of SearchRoot
    std::atomic<int> time_limit{0};                  // SearchTimeLimit (search.h)
    int iteration_depth = 0;                         // IterationDepth: depth of the running iteration
    int ply = 0;                                     // SearchPly: ply of the node being searched
    int node_count = 0;                              // SearchNodeCount (search.h)
    int stop = 0;                                    // SearchStop: 1 when the search must unwind
    int depth_done = 0;                              // DepthDone: 1 once the first iteration returned
    int time_extended = 0;                           // TimeExtended: 1 once the extension was granted
    int running_best = 0;                            // RunningBest: best root value of the iteration
    int extend_count = 0;                            // SearchExtendCount: time extensions the search may take
    int extend_time = 0;                             // SearchExtendTime: 0.01 s one extension adds
    RootEntry root_snapshot[RootListCapacity] = {};  // RootSnapshot
    int root_snapshot_count = 0;                     // RootSnapshotCount
    int last_completed_value = 0;                    // LastCompletedValue
    int root_side = 0;                               // RootSide
    int pass_mate_threat = 0;                        // PassMateThreat: O would mate if the root side passed
    int evasions_all_lose = 0;                       // EvasionsAllLose: every root evasion allows a mate
    SearchKey root_key = {};                         // RootKey
    // The current path.
    Sashite line[SearchLineSize] = {};          // SearchLine
    int reply_stage_slot[SearchLineSize] = {};  // ReplyStageSlot
    std::uint32_t exchange_key = 0;             // ExchangeKey (exchange_key.h)
    // The evaluation and the strategies of this search.
    int srate = 0;           // srate (evaluate.h)
    int eval_stage = 0;      // EvalStage (evaluate.h)
    int senkei[2] = {0, 0};  // Gsenkei (senkei.h)
    // The game.
    int draw_value = 0;  // DrawValue (search.h)
};
extern SearchState SearchGlobals;

extern std::uint32_t& SearchStartTime;
extern int& IterationDepth;
extern int& SearchPly;
extern int& SearchStop;
extern int& DepthDone;
extern int& TimeExtended;
extern int& RunningBest;
// The time budget's extension count and time, copied by the root.
extern int& SearchExtendCount;
extern int& SearchExtendTime;
// The sorted root list after the last completed depth.
extern RootEntry (&RootSnapshot)[RootListCapacity];
extern int& RootSnapshotCount;
extern int& LastCompletedValue;  // value of RootSnapshot's first entry
extern int& RootSide;
extern int& PassMateThreat;
extern int& EvasionsAllLose;
extern SearchKey& RootKey;

// Copies the list in order into RootSnapshot and sets LastCompletedValue.
void SaveRootSnapshot(const RootEntry* list);

// SearchLine[p]: the move made at ply p on the current path; entry 0 is the
// game's last move (from_x and to_x -1 when there is none).  flags holds the
// in_check mark, offer the exchange-offer mark.
extern Sashite (&SearchLine)[SearchLineSize];
constexpr std::uint16_t SearchLineInCheck = 1;  // the mover was in check before the move
constexpr std::uint16_t SearchLineOffer = 1;    // the move offered an exchange (IsExchangeOffer)
// Copies the move's fields (not its links) into SearchLine[ply].
void SetSearchLine(int ply, const Sashite& m, int in_check, int offer);
inline bool SearchLineInCheckAt(int ply) { return (SearchLine[ply].flags & SearchLineInCheck) != 0; }
inline bool IsSearchLinePass(int ply) { return SearchLine[ply].from_x == SashitePassX; }

// ReplyStageSlot[p]: the stage code that last improved a reply below ply p.
extern int (&ReplyStageSlot)[SearchLineSize];

// Per-stage constants by EvalStage 0, 1, 2.
extern const int FutilityMargin[3];
extern const int FutilityNear[3];
extern const int FutilityFar[3];
extern const int EscapeReturnMargin[3];
extern const int TempoBonus[3];

// ---------------------------------------------------------------------------
// search_routines.cpp: depths, lists, refutation codes, stored moves and the
// path repetition rule.

// Nominal depth of a node from the sums of depth adjustments and hash
// extensions on its path.
int NodeDepth(int adjust, int extend);

// One entry per move of the linked list (or array), in order: value 0, done
// 0, the stage code, depth_adjust 0.  Returns the first entry or null.
RootEntry* MakeRootList(RootEntry* entries, Sashite* moves, int stage);
RootEntry* MakeRootListFromArray(RootEntry* entries, Sashite* moves, int count, int stage);
// Stable sorts by value, largest first (Sente) or smallest first (Gote);
// return the new first entry.
RootEntry* SortRootListSente(RootEntry* list);
RootEntry* SortRootListGote(RootEntry* list);
// Unlinks every entry valued NoValueMark; returns the new first entry.
RootEntry* RemoveValuedEntries(RootEntry* list);
// Unlinks the entry; returns the first entry (the next one when the first
// was removed).
RootEntry* UnlinkRootEntry(RootEntry* entry, RootEntry* first);
// Relinks the entry as the first of the list; returns it.
RootEntry* MoveEntryToFront(RootEntry* entry, RootEntry* head);
// Number of entries of a list.
int RootListLength(const RootEntry* list);

// Refutation codes (search-hash values saying that this reply of the side to
// move loses to a forced mate): RefutationMark (bit 15) set; a board reply
// (fx, fy) -> (tx, ty) is RefutationMark + ((fx * 10 + fy) << 8) + tx * 10 +
// ty, a drop's origin counting as (0, 0); a pass 0xFFFF.  A code whose low 15
// bits are all set decodes as a pass.
constexpr int RefutationMark = 0x8000;
constexpr int RefutationPass = 0xFFFF;
constexpr int RefutationPassBits = 0x7FFF;
int RefutationCode(const Sashite& m);
// Decodes a code: true for a pass, else the squares.  A drop's origin decodes
// as (0, 0).
bool DecodeRefutation(int code, int* fx, int* fy, int* tx, int* ty);
// 1 when the move is the one the code names.
int IsRefutationOf(int code, const Sashite& m);

// 1 when a stored move can be played in the current position.
int IsSashiteStillValid(const Kyokumen& pos, const Sashite& m);

// Path repetition at a node: outcome of a move m made at ply P (3 <= P < 10)
// whose child key was found in the path table as r.
enum PathRepetition : int {
    PathRepetitionNone = 0,  // not a repetition (or d <= 2): go on with m
    PathRepetitionLost = 1,
    PathRepetitionWon = 2,
    PathRepetitionDrawn = 3,
};
// gives_check: m gives check; in_check: S is in check at the node.  Reads the
// SearchLine entries between r's ply and P.
PathRepetition PathRepetitionOutcome(const PathEntry& r, int ply, int gives_check, int in_check);

// ---------------------------------------------------------------------------
// search_exchange_routines.cpp: the routines that value exchanges.

// Each entry's value := the mover's exchange gain (board move: exchange value
// of the capture on the destination with the mover's place in the attacker
// list; drop: the drop value; pass 0).
void SetRootExchangeValues(const Kyokumen& pos, RootEntry* list);

// Best capture estimates of the side to move (used by the inner node).
int MaxCaptureGainBoard(const Kyokumen& pos);  // -100000 when none
int MaxCaptureGainPly(const Kyokumen& pos);    // -10000 when none

// Exchange-offer test of a move at ply SearchPly, before it is made; for a
// non-pass, non-king move onto a square the opponent attacks directly.
int IsExchangeOffer(const Kyokumen& pos, const Sashite& m);

// ---------------------------------------------------------------------------
// search_root*.cpp: the root search's helpers.

// The millisecond clock the search measures its time with (the platform's,
// so that tests can fake it).
std::uint32_t SearchClockMs();

// After a completed depth: 1 when the limit is at least 500 and elapsed
// (0.01 s) exceeds 0.66 of it.
int IsTimeUpAfterDepth(std::uint32_t elapsed);
// Writes the depth's diagnostic line; returns the time since SearchStartTime
// in 0.01 s.
std::uint32_t EndDepthStatistics(int depth);

// 1 when the opponent would have a forced mate if the side to move passed.
// The mate search gets SearchTimeLimit / 20 (at most 3000: else 150).
int TsumeAfterPass(Kyokumen* pos);
// Unlinks every evasion after which the opponent has a forced mate,
// lowering *count; clears PassMateThreat; returns the new head.  Each solve
// gets (the mate search's budget / 2) / *count.  Leaves SearchTimeLimit alone,
// so a stop stays a stop.
Sashite* RemoveTsumedMoves(Kyokumen* pos, Sashite* head, int* count);

// Unlinks every move that leaves the mover's king attacked and every
// pawn-drop mate, lowering *count; returns the new head.  pos is restored.
Sashite* RemoveIllegalRootMoves(Kyokumen* pos, Sashite* head, int* count);

// Root list cut after a completed depth, by depth 0..15: the first keep +
// extra entries stay (keep when extra is 0).
struct RootCut {
    int keep;
    int extra;
};
extern const RootCut RootCutTable[16];
// Unlinks every entry whose move is futile at depth (IsMudaSashite);
// returns the new first entry.
RootEntry* RemoveFutileRootMoves(const Kyokumen& pos, RootEntry* list, int depth);
// RemoveFutileRootMoves on the entries after the first, then RootCutTable;
// returns the number of entries kept.
int CutRootList(const Kyokumen& pos, RootEntry* first, int depth);
// A lance drop that attacks an opponent's piece from in front of free
// squares behind it gets the same file's drop from further back (up to the
// first square in front of an occupied cell) put directly before it.
// Returns the new first entry.
RootEntry* ReorderLanceDrops(const Kyokumen& pos, RootEntry* list);

// The node search the root calls at every depth: SearchMain; tests may put
// a stand-in here.
using RootNodeSearchFn = int (*)(const SearchNode& node, RootEntry* list, int adjust, int extend, int alpha, int beta,
                                 int* line_length, PackedMove* line, int grand_futility, int parent_futility,
                                 const ThreatRecord* threats);
extern RootNodeSearchFn RootNodeSearch;

// Told after each completed depth (not one a stop cut short), with the
// sorted root list's value and the best line; null: nobody listens.  For
// tools that show the search's progress.
using RootDepthReportFn = void (*)(int depth, int value, int line_length, const PackedMove* line);
extern RootDepthReportFn RootDepthReport;
// The two search nodes (search_main.cpp above the horizon, search_inner.cpp
// below it).  Arguments: the node (its position is made and unmade in
// place and restored on every return), the first entry of the moves to
// search, the sums of depth adjustments and hash extensions on the path,
// alpha (what S already has) and beta (where O cuts), the best line out
// (length and PackedMove by ply - 1), the futility flags computed two plies
// and one ply up (-1, 0, 1) and the threats, ThreatRecord[2] by side.
// Both return the best value for S over the list, NoValueMark when the
// search was stopped, WorstValue(S) for an empty list.  At ply 1 the
// entries' values are the root moves' values.
int SearchMain(const SearchNode& node, RootEntry* list, int adjust, int extend, int alpha, int beta, int* line_length,
               PackedMove* line, int grand_futility, int parent_futility, const ThreatRecord* threats);
// escape_futile (may be null) is set to 1 when the node gave up an escape
// list at its first futile move.
int SearchInner(const SearchNode& node, RootEntry* list, int adjust, int extend, int alpha, int beta, int* line_length,
                PackedMove* line, int grand_futility, int parent_futility, const ThreatRecord* threats,
                int* escape_futile);

// A move made at ply P >= new depth + InnerLeafPlies[EvalStage] is valued by
// the capture estimate instead of a further search.
extern const int InnerLeafPlies[3];

// O's choice below an inner node's move (S's view): the searched value r or
// standing pat at the child's value *v.  Without the leaf correction (*leaf
// 0) a difference beyond FutilityMargin decides; else *v gains
// EvaluateLeaf(pos) (and *leaf is set) and the value worse for S is taken.
int InnerStandPat(const Kyokumen& pos, int s, int r, int* v, int* leaf);

// search_clock.cpp: the clock check of the inner node.  Clears SearchStop,
// and at every 16th node (the low four bits of SearchNodeCount 0) reads the
// clock and sets SearchStop when the time is up (or extends the limit once
// when the budget allows it).
void CheckSearchClock();
// The decision for a given elapsed time in 0.01 s: 1 stop, 0 go on (with
// the extension applied when it is taken).
int SearchTimeIsUp(std::uint32_t elapsed);

// search_main.cpp: the root's fail-high re-search order.  New order: the
// current entry, the first fail-high entry, the entries that followed the
// current one up to *mark (null: the end), those that came before it, then
// the part from *mark on; *head becomes the current entry and *mark the
// first of the entries that came before it (unchanged when there were none).
void ReorderFailHighMoves(RootEntry** head, RootEntry** mark, RootEntry* first_fail_high, RootEntry* current);

// search_root_probes.cpp.
// After the root move m (pos is the position after it): 1 when m captured a
// non-pawn, else 2 when the attackers around O's king moved in S's favour
// plus 4 when those around S's king moved in O's favour (or m dropped next
// to S's crowded king).
int KingAreaChange(const Kyokumen& pos, const Sashite& m);
// 1 for a move without capture and without promotion of a rook, gold,
// silver, king or dragon.
int IsQuietKomaMove(const Sashite& m);

// The reply a hash value names as a refutation (bit 15 set, a non-zero
// code): true and the reply (a pass for 0xFFFF) unpacked on pos, which has
// the replying side to move.  The mate marker 0x7FFF is no refutation.
bool HashRefutationReply(const Kyokumen& pos, int value, Sashite* reply);
