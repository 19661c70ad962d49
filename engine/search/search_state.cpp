// The search's state block, the names that refer into it, its per-stage
// constants and the reset of all of the search's state.
#include <cstring>
#include <new>

#include "engine/search/exchange_key.h"
#include "engine/search/leaf_eval.h"
#include "engine/search/sdb.h"
#include "engine/search/search_hash.h"
#include "engine/search/search_shared.h"

// Constant-initialised, so it holds its initial values before any dynamic
// initialisation of the program could read it.
constinit SearchState SearchGlobals;

// Each of these references is another name for a member of SearchGlobals, not a copy: a write
// through SearchPly is a write to SearchGlobals.ply.
std::uint32_t& SearchStartTime = SearchGlobals.start_time;
std::atomic<int>& SearchTimeLimit = SearchGlobals.time_limit;
int& IterationDepth = SearchGlobals.iteration_depth;
int& SearchPly = SearchGlobals.ply;
int& SearchNodeCount = SearchGlobals.node_count;
int& SearchStop = SearchGlobals.stop;
int& DepthDone = SearchGlobals.depth_done;
int& TimeExtended = SearchGlobals.time_extended;
int& RunningBest = SearchGlobals.running_best;
int& SearchExtendCount = SearchGlobals.extend_count;
int& SearchExtendTime = SearchGlobals.extend_time;
RootEntry (&RootSnapshot)[RootListCapacity] = SearchGlobals.root_snapshot;
int& RootSnapshotCount = SearchGlobals.root_snapshot_count;
int& LastCompletedValue = SearchGlobals.last_completed_value;
int& RootSide = SearchGlobals.root_side;
int& PassMateThreat = SearchGlobals.pass_mate_threat;
int& EvasionsAllLose = SearchGlobals.evasions_all_lose;
SearchKey& RootKey = SearchGlobals.root_key;
Sashite (&SearchLine)[SearchLineSize] = SearchGlobals.line;
int (&ReplyStageSlot)[SearchLineSize] = SearchGlobals.reply_stage_slot;
std::uint32_t& ExchangeKey = SearchGlobals.exchange_key;
int& srate = SearchGlobals.srate;
int& EvalStage = SearchGlobals.eval_stage;
int (&Gsenkei)[2] = SearchGlobals.senkei;
int& DrawValue = SearchGlobals.draw_value;

const int DrawValueTable[7] = {-70, -70, -70, -70, 0, 0, 0};

// A level outside 0..6 falls back to the last entry: 3 gives -70, 4 gives 0, and -1 or 9 reads
// entry 6, also 0.
int DrawValueForLevel(int level) { return DrawValueTable[level >= 0 && level <= 6 ? level : 6]; }

// One entry per stage 0..2 in each table; a stage must be brought into that range before indexing,
// as KoukanThreshold does with EvalStage.
const int FutilityMargin[3] = {180, 300, 650};
const int FutilityNear[3] = {400, 400, 600};
const int FutilityFar[3] = {700, 600, 800};
const int EscapeReturnMargin[3] = {50, 100, 150};
const int TempoBonus[3] = {0, 30, 140};

// Call this only while no other thread uses the block: it is destroyed and rebuilt without a lock,
// and the atomic time limit does not make up for that.
void SearchResetAll() {
    // The block is made anew in its place: every member takes its initial
    // value, and the names above go on referring to it.
    SearchGlobals.~SearchState();
    ::new (static_cast<void*>(&SearchGlobals)) SearchState{};
    ClearSearchHash();
    ClearPathTable();
    // sizeof measures the whole table only while the name denotes an array; with a pointer it
    // would clear just a few bytes.
    std::memset(PathLevel, 0, sizeof PathLevel);
    ClearHistoryTable();
    std::memset(SdbTable, 0, sizeof SdbTable);
    std::memset(OwnKingTable, 0, sizeof OwnKingTable);
    std::memset(EnemyKingTable, 0, sizeof EnemyKingTable);
    std::memset(SilverPlacementTable, 0, sizeof SilverPlacementTable);
    std::memset(SilverAheadOfPawnTable, 0, sizeof SilverAheadOfPawnTable);
    ResetSdbCache();
    SdbFileOpenCount = 0;
    // Allows all 18 strategies and marks both sides as having no book move yet; Gsenkei is part of
    // the block and was reset with it.
    ResetSenkeiForNewGame(SenkeiAllBits);
}

// Copies at most RootListCapacity entries from the head on. The list must not be RootSnapshot
// itself, since clearing next would end the walk after one entry.
void SaveRootSnapshot(const RootEntry* list) {
    int n = 0;
    for (const RootEntry* e = list; e && n < RootListCapacity; e = e->next) {
        RootSnapshot[n] = *e;
        // The copied links still point into the source list, so both are redirected to neighbours
        // within the snapshot.
        RootSnapshot[n].prev = n > 0 ? &RootSnapshot[n - 1] : nullptr;
        RootSnapshot[n].next = nullptr;
        if (n > 0) RootSnapshot[n - 1].next = &RootSnapshot[n];
        ++n;
    }
    RootSnapshotCount = n;
    // An empty list sets the count to 0 but keeps the previous value and the old entries, so
    // readers must go by RootSnapshotCount.
    if (n > 0) LastCompletedValue = RootSnapshot[0].value;
}

void SetSearchLine(int ply, const Sashite& m, int in_check, int offer) {
    if (ply < 0 || ply >= SearchLineSize) return;
    Sashite& e = SearchLine[ply];
    e.from_x = m.from_x;
    e.from_y = m.from_y;
    e.to_x = m.to_x;
    e.to_y = m.to_y;
    e.my_number = m.my_number;
    e.his_number = m.his_number;
    e.my_koma = m.my_koma;
    e.his_koma = m.his_koma;
    e.promote = m.promote;
    // The record stands alone in the line, so it takes no links from the list m may belong to.
    e.prev = nullptr;
    e.next = nullptr;
    e.flags = in_check ? SearchLineInCheck : 0;
    e.offer = offer ? SearchLineOffer : 0;
}
