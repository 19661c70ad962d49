// The short-mate solver's hash: depth answers, hand superiority with the
// substitutions, the store rules, the collection thresholds, the block's
// capacities and lifetime, and the key's undo.
#include <cstdlib>
#include <random>

#include "engine/board/domove.h"
#include "engine/board/movegen.h"
#include "tests/tsume/ttsume_test_util.h"

namespace {

// A key of one board (w0, w1 fixed) with the attacker's hand given as counts
// rook .. pawn.
HashKey HandKey(std::initializer_list<int> hand, std::uint32_t board = 12345) {
    HashKey key{board * 2654435761u, board, 0xAB800000u};
    int kind = KomaHISHA;
    for (int n : hand) key.w2 += NTsumeHandUnit(kind++) * static_cast<std::uint32_t>(n);
    return key;
}

class TTsumeHash : public ::testing::Test {
protected:
    void SetUp() override {
        ttsumetest::FreshSolver();
        TTsumeHashAllocClear();
        ASSERT_EQ(TTsumeData.capacity, TTsumeHashCapacity);
    }
    void TearDown() override { TTsumeResetAll(); }
};

struct DepthCase {
    int stored_result;
    int stored_depth;
    int probe_depth;
    int want_result;  // -1: only the value
};

TEST_F(TTsumeHash, ExactEntryAnswersByDepth) {
    const DepthCase cases[] = {
        {TTsumeNoMate, 4, 10, TTsumeNoMate},  // no mate holds at any depth
        {TTsumeMate, 4, 10, TTsumeMate},      // so does a mate
        {300, 4, 10, -1},                     // a shallower estimate only hints
        {300, 4, 4, 300},
        {300, 10, 4, 300},
        {TTsumeUndecided, 4, 10, -1},
        {TTsumeUndecided, 4, 2, TTsumeUndecided},
        {TTsumePawnDropOnly, 2, 6, -1},
        {TTsumeDistancePruned, 6, 6, TTsumeDistancePruned},
    };
    for (const DepthCase& c : cases) {
        TTsumeHashClear();
        const HashKey key = HandKey({0, 0, 1, 0, 0, 0, 2});
        TTsumeHashStore(key, c.stored_depth, 4321, c.stored_result);
        int value = -7, result = -1;
        EXPECT_EQ(TTsumeHashLookup(key, c.probe_depth, &value, &result), TTsumeHitExact);
        EXPECT_EQ(value, 4321);
        EXPECT_EQ(result, c.want_result) << c.stored_result << " at " << c.stored_depth << ", probe " << c.probe_depth;
    }
}

struct HandCase {
    std::initializer_list<int> entry, probe;
    int order;
};

TEST_F(TTsumeHash, CompareMochiWithSubstitutions) {
    //                 R  B  G  S  N  L  P
    const HandCase cases[] = {
        {{0, 0, 1, 0, 0, 0, 1}, {0, 0, 1, 0, 0, 0, 1}, TTsumeHandEqual},
        {{0, 0, 0, 0, 0, 0, 2}, {0, 0, 0, 0, 0, 0, 1}, TTsumeHandMore},
        {{0, 0, 0, 0, 0, 0, 1}, {0, 0, 1, 0, 0, 0, 1}, TTsumeHandFewer},
        {{1, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 1, 0}, TTsumeHandMoreSubst},  // a rook for a lance
        {{0, 0, 0, 0, 0, 1, 0}, {1, 0, 0, 0, 0, 0, 0}, TTsumeHandFewerSubst},
        {{0, 0, 1, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 1}, TTsumeHandMoreSubst},  // a gold for a pawn
        {{0, 0, 0, 1, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 1}, TTsumeHandMoreSubst},  // a silver for a pawn
        {{0, 0, 0, 0, 0, 1, 0}, {0, 0, 0, 0, 0, 0, 1}, TTsumeHandMoreSubst},  // a lance for a pawn
        {{1, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 1}, TTsumeHandMoreSubst},  // rook to lance to pawn
        {{0, 0, 0, 0, 0, 0, 1}, {0, 0, 0, 1, 0, 0, 0}, TTsumeHandFewerSubst},
        {{1, 0, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0, 0}, TTsumeHandUnrelated},  // no bishop for a rook
        {{0, 0, 0, 0, 1, 0, 0}, {0, 0, 0, 0, 0, 0, 1}, TTsumeHandUnrelated},  // nor a pawn for a knight
        {{0, 0, 1, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 2}, TTsumeHandUnrelated},  // one for one only
    };
    for (const HandCase& c : cases) {
        const HashKey a = HandKey(c.entry), b = HandKey(c.probe);
        EXPECT_EQ(TTsumeCompareMochi(a, b), c.order) << ::testing::PrintToString(std::vector<int>(c.entry)) << " vs "
                                                     << ::testing::PrintToString(std::vector<int>(c.probe));
    }
    // Another board, or the other side to move: not comparable.
    EXPECT_EQ(TTsumeCompareMochi(HandKey({0, 0, 0, 0, 0, 0, 2}, 1), HandKey({0, 0, 0, 0, 0, 0, 1}, 2)),
              TTsumeHandUnrelated);
    HashKey other_side = HandKey({0, 0, 0, 0, 0, 0, 1});
    other_side.w2 ^= 1u << 21;
    EXPECT_EQ(TTsumeCompareMochi(HandKey({0, 0, 0, 0, 0, 0, 2}), other_side), TTsumeHandUnrelated);
}

struct SuperiorityCase {
    std::initializer_list<int> entry;
    int stored_result, stored_depth;
    std::initializer_list<int> probe;
    int probe_depth;
    int hit, want_result;
};

TEST_F(TTsumeHash, LookupBySuperiority) {
    //                        R  B  G  S  N  L  P
    const SuperiorityCase cases[] = {
        // A mate with fewer pieces is a mate with more.
        {{0, 0, 0, 0, 0, 0, 1}, TTsumeMate, 2, {0, 0, 0, 0, 0, 0, 2}, 8, TTsumeHitFewer, TTsumeMate},
        {{0, 0, 0, 0, 0, 0, 2}, TTsumeMate, 2, {0, 0, 0, 0, 0, 0, 1}, 8, TTsumeHitNone, -1},
        // No mate with more pieces is no mate with fewer, substitutions too.
        {{0, 0, 0, 0, 0, 0, 2}, TTsumeNoMate, 2, {0, 0, 0, 0, 0, 0, 1}, 8, TTsumeHitMore, TTsumeNoMate},
        {{1, 0, 0, 0, 0, 0, 0}, TTsumeNoMate, 2, {0, 0, 0, 0, 0, 1, 0}, 8, TTsumeHitMoreSubst, TTsumeNoMate},
        {{1, 0, 0, 0, 0, 0, 0},
         TTsumeDistancePruned,
         2,
         {0, 0, 0, 0, 0, 0, 1},
         8,
         TTsumeHitMoreSubst,
         TTsumeDistancePruned},
        {{0, 0, 0, 0, 0, 0, 1}, TTsumeNoMate, 2, {0, 0, 0, 0, 0, 0, 2}, 8, TTsumeHitNone, -1},
        // Undecided with more pieces answers only at no greater depth.
        {{0, 0, 1, 0, 0, 0, 0}, TTsumeUndecided, 6, {0, 0, 0, 0, 0, 0, 0}, 6, TTsumeHitMore, TTsumeUndecided},
        {{0, 0, 1, 0, 0, 0, 0}, TTsumeUndecided, 6, {0, 0, 0, 0, 0, 0, 0}, 8, TTsumeHitNone, -1},
        // Estimates and pawn-drop results answer only the position itself.
        {{0, 0, 1, 0, 0, 0, 0}, 300, 6, {0, 0, 0, 0, 0, 0, 0}, 2, TTsumeHitNone, -1},
        {{0, 0, 0, 0, 0, 0, 0}, TTsumePawnDropOnly, 6, {0, 0, 1, 0, 0, 0, 0}, 2, TTsumeHitNone, -1},
    };
    for (const SuperiorityCase& c : cases) {
        TTsumeHashClear();
        TTsumeHashStore(HandKey(c.entry), c.stored_depth, 77, c.stored_result);
        int value = -7, result = -1;
        EXPECT_EQ(TTsumeHashLookup(HandKey(c.probe), c.probe_depth, &value, &result), c.hit) << c.stored_result;
        EXPECT_EQ(result, c.want_result) << c.stored_result;
        EXPECT_EQ(value, c.hit == TTsumeHitNone ? 0 : 77);
    }
}

TEST_F(TTsumeHash, StoreKeepsTheDeeperEntryUnlessDecided) {
    struct Case {
        int first_depth, first_result, second_depth, second_result, want_depth, want_result;
    } cases[] = {
        {4, 300, 6, 400, 6, 400},                    // deeper replaces
        {6, 300, 4, 400, 6, 300},                    // shallower is dropped
        {6, 300, 4, TTsumeNoMate, 4, TTsumeNoMate},  // unless it is decided
        {6, 300, 4, TTsumeMate, 4, TTsumeMate},
        {6, 300, 4, TTsumeUndecided, 6, 300},
    };
    for (const Case& c : cases) {
        TTsumeHashClear();
        const HashKey key = HandKey({0, 0, 0, 0, 0, 0, 3});
        TTsumeHashStore(key, c.first_depth, 1, c.first_result);
        TTsumeHashStore(key, c.second_depth, 2, c.second_result);
        EXPECT_EQ(TTsumeData.entry_count, 1);
        EXPECT_EQ(TTsumeData.pool[0].depth, c.want_depth);
        EXPECT_EQ(TTsumeData.pool[0].result, c.want_result);
    }
}

// Fills the table with `entries` distinct keys, the first `decided` of
// every... decided entries spread over the pool (every other slot first).
void Fill(int entries, int decided) {
    TTsumeHashClear();
    for (int i = 0; i < entries; ++i) {
        const std::uint32_t b = static_cast<std::uint32_t>(i);
        const HashKey key{b * 2654435761u + 1, b * 7919u, 0};
        const bool keep = (i % 2 == 0 && i / 2 < decided) ||
                          (i % 2 == 1 && decided > (entries + 1) / 2 && i / 2 < decided - (entries + 1) / 2);
        TTsumeHashStore(key, i % 50, i % 60000, keep ? (i % 4 == 0 ? TTsumeMate : TTsumeNoMate) : 3 + i % 29000);
    }
    ASSERT_EQ(TTsumeData.entry_count, entries);
}

TEST_F(TTsumeHash, CollectionThresholdAtHalf) {
    // One above half decided: the table is emptied.
    Fill(TTsumeHashCapacity, TTsumeHashCapacity / 2 + 1);
    TTsumeHashGC();
    EXPECT_EQ(TTsumeData.entry_count, 0);
    int value, result = -1;
    EXPECT_EQ(TTsumeHashLookup(HashKey{1, 0, 0}, 0, &value, &result), TTsumeHitNone);

    // Exactly half: every decided entry kept, compacted to the front in pool
    // order with its depth, and found again through its bucket.
    Fill(TTsumeHashCapacity, TTsumeHashCapacity / 2);
    TTsumeHashGC();
    ASSERT_EQ(TTsumeData.entry_count, TTsumeHashCapacity / 2);
    for (int j = 0; j < TTsumeData.entry_count; ++j) {
        const int i = 2 * j;
        const std::uint32_t b = static_cast<std::uint32_t>(i);
        const HashKey key{b * 2654435761u + 1, b * 7919u, 0};
        ASSERT_TRUE(TTsumeData.pool[j].key == key) << j;
        ASSERT_EQ(TTsumeData.pool[j].depth, i % 50);
        int v = 0, r = -1;
        ASSERT_EQ(TTsumeHashLookup(key, 0, &v, &r), TTsumeHitExact) << j;
        ASSERT_EQ(v, i % 60000);
    }
    // The estimates are gone.
    const HashKey dropped{1u * 2654435761u + 1, 7919u, 0};
    int v = 0, r = -1;
    EXPECT_EQ(TTsumeHashLookup(dropped, 0, &v, &r), TTsumeHitNone);
}

// ---------------------------------------------------------------------------
// The block

std::size_t LargestGranted = 0;
void* Limited(std::size_t bytes) { return bytes <= LargestGranted ? std::malloc(bytes) : nullptr; }
void Release(void* p) { std::free(p); }

TEST(TTsumeHashBlock, CapacityByWhatCanBeHad) {
    const struct {
        std::size_t granted;
        int capacity;
    } cases[] = {
        {12000000, TTsumeHashCapacity},
        {11999999, TTsumeHashCapacitySmall},
        {6000000, TTsumeHashCapacitySmall},
        {5999999, 0},
    };
    for (const auto& c : cases) {
        ttsumetest::FreshSolver();
        LargestGranted = c.granted;
        TTsumeData.alloc = Limited;
        TTsumeData.release = Release;
        TTsumeHashAllocClear();
        EXPECT_EQ(TTsumeData.capacity, c.capacity) << c.granted;
        // A block that exists stays.
        TTsumeHashEntry* block = TTsumeData.pool;
        TTsumeHashAlloc();
        EXPECT_EQ(TTsumeData.pool, block);
        TTsumeHashFree();
        EXPECT_EQ(TTsumeData.capacity, 0);
        EXPECT_EQ(TTsumeData.pool, nullptr);
        TTsumeHashFree();  // freeing twice is harmless
    }
    TTsumeResetAll();
}

TEST(TTsumeHashBlock, NoCapacityStoresNothingAndNeverCollects) {
    ttsumetest::FreshSolver();
    LargestGranted = 0;
    TTsumeData.alloc = Limited;
    TTsumeData.release = Release;
    TTsumeHashAllocClear();
    ASSERT_EQ(TTsumeData.capacity, 0);
    const HashKey key{1, 2, 3};
    TTsumeHashStore(key, 4, 5, TTsumeMate);
    int value = 0, result = -1;
    EXPECT_EQ(TTsumeHashLookup(key, 4, &value, &result), TTsumeHitNone);
    EXPECT_EQ(TTsumeData.entry_count, 0);
    // Solves still find their mates, without a single collection.
    Kyokumen k = tsumetest::Position("9/5k3/2+R6/9/9/9/9/9/5K3 b GSr2b3g3s4n4l18p 1");
    static Sashite line[TTsumeLineSize];
    int count = 0;
    TTsumeData.iteration_log = nullptr;
    EXPECT_EQ(TTsumeSolve(&k, &count, line, 29), TTsumeMate);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(TTsumeData.collections, 0);
    TTsumeResetAll();
}

TEST(TTsumeHashBlock, SolveKeepsTheGamesBlockAndItsOwnCount) {
    ttsumetest::FreshSolver();
    TTsumeHashInit();
    TTsumeHashEntry* block = TTsumeData.pool;
    ASSERT_NE(block, nullptr);
    TsumeHashEntryCount = 17;  // the in-game mate search's table
    Kyokumen k = tsumetest::Position("9/5k3/2+R6/9/9/9/9/9/5K3 b GSr2b3g3s4n4l18p 1");
    static Sashite line[TTsumeLineSize];
    int count = 0;
    EXPECT_EQ(TTsumeSolve(&k, &count, line, 29), TTsumeMate);
    // The block a new game allocated is still there for the game's end.
    EXPECT_EQ(TTsumeData.pool, block);
    EXPECT_EQ(TTsumeData.capacity, TTsumeHashCapacity);
    EXPECT_EQ(TsumeHashEntryCount, 17);
    TTsumeHashExit();
    TTsumeHashExit();
    EXPECT_EQ(TTsumeData.pool, nullptr);
    // A solve without a game's block allocates and frees its own.
    EXPECT_EQ(TTsumeSolve(&k, &count, line, 29), TTsumeMate);
    EXPECT_EQ(TTsumeData.pool, nullptr);
    TsumeHashEntryCount = 0;
    TTsumeResetAll();
}

// ---------------------------------------------------------------------------
// Keys

TEST(TTsumeKeys, UndoIsTheInverseOfDo) {
    ttsumetest::FreshSolver();
    std::mt19937 rng(5);
    int moves = 0;
    for (const std::string& sfen : tsumetest::RandomGamePositions(3, 6, 80, 5)) {
        Kyokumen k = tsumetest::Position(sfen);
        TsumeSides.attacker = rng() % 2;
        TsumeSides.defender = TsumeSides.attacker ^ 1;
        static Sashite buf[SashiteBufferSize];
        int n = 0;
        Sashite* list = GenAllSashite(k, &n, buf);
        for (Sashite* m = list; m; m = m->next) {
            HashKey key, fresh;
            TTsumeHashKey(&k, &key);
            const HashKey before = key;
            TTsumeKeyDoSashite(&key, m);
            DoSashite(&k, *m, 0);
            TTsumeHashKey(&k, &fresh);
            ASSERT_TRUE(key == fresh) << sfen << " " << SashiteToUsi(*m);
            UndoSashite(&k, *m, 0);
            TTsumeKeyUndoSashite(&key, m);
            ASSERT_TRUE(key == before) << sfen << " " << SashiteToUsi(*m);
            ++moves;
        }
    }
    EXPECT_GT(moves, 1000);
}

}  // namespace
