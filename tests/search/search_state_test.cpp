// The search's state block: the names the code uses refer into the one
// block, and SearchResetAll puts every part of the search's state back as at
// program start while the evaluation file's path stays.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/search/exchange_key.h"
#include "engine/search/leaf_eval.h"
#include "engine/search/sdb.h"
#include "engine/search/search.h"
#include "engine/search/search_hash.h"
#include "engine/search/search_shared.h"
#include "tests/common/engine_test_util.h"

namespace {

using srtest::FromSfen;

// Byte address of a name and of a block member, to show they are one object.
const void* At(const void* p) { return p; }

// Addresses are compared, not values: two separate objects that both hold zero would pass a value
// check but fail this one. At turns each pointer into const void*, so members of different types
// go through the same comparison.
TEST(SearchState, NamesReferIntoTheBlock) {
    // This must be a reference. A copy of the block would have member addresses of its own and
    // every check below would fail.
    SearchState& g = SearchGlobals;
    EXPECT_EQ(At(&SearchStartTime), At(&g.start_time));
    EXPECT_EQ(At(&SearchTimeLimit), At(&g.time_limit));
    EXPECT_EQ(At(&IterationDepth), At(&g.iteration_depth));
    EXPECT_EQ(At(&SearchPly), At(&g.ply));
    EXPECT_EQ(At(&SearchNodeCount), At(&g.node_count));
    EXPECT_EQ(At(&SearchStop), At(&g.stop));
    EXPECT_EQ(At(&DepthDone), At(&g.depth_done));
    EXPECT_EQ(At(&TimeExtended), At(&g.time_extended));
    EXPECT_EQ(At(&RunningBest), At(&g.running_best));
    // RootSnapshot is indexed like an array, and & gives the address of the name's own object. A
    // separate pointer into the block would therefore fail here, while a reference passes.
    EXPECT_EQ(At(&RootSnapshot), At(&g.root_snapshot));
    EXPECT_EQ(At(&RootSnapshotCount), At(&g.root_snapshot_count));
    EXPECT_EQ(At(&LastCompletedValue), At(&g.last_completed_value));
    EXPECT_EQ(At(&RootSide), At(&g.root_side));
    EXPECT_EQ(At(&PassMateThreat), At(&g.pass_mate_threat));
    EXPECT_EQ(At(&EvasionsAllLose), At(&g.evasions_all_lose));
    EXPECT_EQ(At(&RootKey), At(&g.root_key));
    EXPECT_EQ(At(&SearchLine), At(&g.line));
    EXPECT_EQ(At(&ReplyStageSlot), At(&g.reply_stage_slot));
    EXPECT_EQ(At(&ExchangeKey), At(&g.exchange_key));
    EXPECT_EQ(At(&srate), At(&g.srate));
    EXPECT_EQ(At(&EvalStage), At(&g.eval_stage));
    EXPECT_EQ(At(&Gsenkei), At(&g.senkei));
    EXPECT_EQ(At(&DrawValue), At(&g.draw_value));
    // A write through a name is a write into the block.
    SearchPly = 7;
    EXPECT_EQ(g.ply, 7);
    // The other direction: written through the block, read through the name, and at element 1, so
    // more than the start of the array is covered.
    g.senkei[1] = SenkeiIbiana;
    EXPECT_EQ(Gsenkei[1], SenkeiIbiana);
    // The block is global and outlives this test, so ply 7 and the strategy must not leak into
    // tests that run later in the same process.
    SearchResetAll();
}

// Every piece of the search's state, written to; then reset.
TEST(SearchState, ResetAllPutsEverythingBack) {
    const std::string path = testing::TempDir() + "reset_all_path.sdb";
    ASSERT_TRUE(SetSdbFilePath(path.c_str()));
    // Called after the path is set, so the path has to survive two resets by the end. It also
    // gives the writes below a known start.
    SearchResetAll();
    SearchStartTime = 12345;
    SearchTimeLimit = 600;
    IterationDepth = 6;
    SearchPly = 4;
    SearchNodeCount = 99;
    SearchStop = 1;
    DepthDone = 1;
    TimeExtended = 1;
    RunningBest = -321;
    // Index 3 is the last of the four entries that the count on the next line covers.
    RootSnapshot[3].value = 55;
    RootSnapshotCount = 4;
    LastCompletedValue = 77;
    RootSide = 1;
    PassMateThreat = 1;
    EvasionsAllLose = 1;
    RootKey = SearchKey{1, 2};
    SearchLine[2].from_x = 7;
    SearchLine[2].flags = SearchLineInCheck;
    ReplyStageSlot[5] = 9;
    ExchangeKey = 0x12345678u;
    srate = 30;
    EvalStage = 2;
    Gsenkei[0] = SenkeiShikenMino;
    Gsenkei[1] = SenkeiIyagura;
    DrawValue = DrawValueTable[0];
    // The store has to succeed here, or the null lookup after the reset would pass with nothing
    // having been cleared.
    ASSERT_NE(StoreSearchHash(SearchKey{3, 4}, 1, 7, 0x7FFF, 0, 0, SearchHashKindMate), nullptr);
    const Kyokumen k = FromSfen("startpos");
    SearchKey key;
    // The key is needed by InitPathTable and again after the reset, to look for this position in
    // the path and history tables.
    MakeSearchKey(k, &key);
    InitPathTable(k, key);
    AddHistoryKey(k);
    // One cell is marked in each table, away from the all-zero index, so clearing only the first
    // cell would not be enough to pass.
    SdbTable[1][2][3][4] = 5;
    OwnKingTable[0][1][2][3] = 4;
    EnemyKingTable[1][0][16][8] = 3;
    SilverPlacementTable[0][5][5] = -9;
    SilverAheadOfPawnTable[1][4] = 8;
    UpdateSdbCache(0, 1, SenkeiKakugawari);
    SdbFileOpenCount = 3;
    ResetSenkeiForNewGame(SenkeiMaskIbisha);
    // Set after ResetSenkeiForNewGame, so the single bit stands whatever that call does to this
    // array. Strategy 8 gives bit 7, the value 128.
    JosekiSenkeiBits[1] = SenkeiBit(SenkeiIbiana);

    SearchResetAll();

    EXPECT_EQ(SearchStartTime, 0u);
    EXPECT_EQ(SearchTimeLimit.load(), 0);
    EXPECT_EQ(IterationDepth, 0);
    EXPECT_EQ(SearchPly, 0);
    EXPECT_EQ(SearchNodeCount, 0);
    EXPECT_EQ(SearchStop, 0);
    EXPECT_EQ(DepthDone, 0);
    EXPECT_EQ(TimeExtended, 0);
    EXPECT_EQ(RunningBest, 0);
    EXPECT_EQ(RootSnapshot[3].value, 0);
    EXPECT_EQ(RootSnapshotCount, 0);
    EXPECT_EQ(LastCompletedValue, 0);
    EXPECT_EQ(RootSide, 0);
    EXPECT_EQ(PassMateThreat, 0);
    EXPECT_EQ(EvasionsAllLose, 0);
    // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(RootKey, (SearchKey{0, 0}));
    EXPECT_EQ(SearchLine[2].from_x, 0);
    EXPECT_EQ(SearchLine[2].flags, 0);
    EXPECT_EQ(ReplyStageSlot[5], 0);
    EXPECT_EQ(ExchangeKey, 0u);
    EXPECT_EQ(srate, 0);
    EXPECT_EQ(EvalStage, 0);
    EXPECT_EQ(Gsenkei[0], SenkeiMikettei);
    EXPECT_EQ(Gsenkei[1], SenkeiMikettei);
    EXPECT_EQ(DrawValue, 0);
    EXPECT_EQ(SearchHash.count, 0);
    // The count alone is not enough: a stale entry could still be found by its key.
    EXPECT_EQ(FindSearchHash(SearchKey{3, 4}, 1, 7), nullptr);
    EXPECT_EQ(SearchPathTable.count, 0);
    EXPECT_EQ(FindPathKey(key), nullptr);
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(PathLevel[i], 0) << i;
    EXPECT_EQ(GameHistoryTable.count, 0);
    EXPECT_EQ(FindHistoryKey(key, 0), nullptr);
    EXPECT_EQ(SdbTable[1][2][3][4], 0);
    EXPECT_EQ(OwnKingTable[0][1][2][3], 0);
    EXPECT_EQ(EnemyKingTable[1][0][16][8], 0);
    EXPECT_EQ(SilverPlacementTable[0][5][5], 0);
    EXPECT_EQ(SilverAheadOfPawnTable[1][4], 0);
    // The empty mark is -1 because 0 is itself a strategy number, SenkeiMikettei.
    for (int s = 0; s < 2; ++s)
        for (int slot = 0; slot < 2; ++slot) EXPECT_EQ(SdbCache[s][slot].strategy, -1) << s << slot;
    EXPECT_EQ(SdbFileOpenCount, 0);
    // The strategy sets go back to full, not to zero.
    EXPECT_EQ(SenkeiMask, SenkeiAllBits);
    EXPECT_EQ(JosekiSenkeiBits[0], SenkeiAllBits);
    EXPECT_EQ(JosekiSenkeiBits[1], SenkeiAllBits);
    // The file's path is a setting of the game and stays.
    EXPECT_EQ(std::string(GetSdbFilePath()), path);
}

}  // namespace
