// Search keys, the search-path table and the game-history table.
#include "engine/search/search.h"
#include "engine/search/search_key.h"

#include <gtest/gtest.h>

#include "tests/search/search_groundwork_util.h"

using groundwork::FromSfen;
using groundwork::KeyOf;
using groundwork::Usi;

namespace {

class SearchKeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetRandomSeed(20240601);
        InitHashKeyTables();
        SearchResetAll();
    }
};

// Number of entries of the key's bucket chain that hold the key.
int PathCopies(const SearchKey& key) {
    int n = 0;
    for (PathEntry* e = SearchPathTable.heads[PathBucket(key.w0, key.w1)]; e; e = e->next)
        if (e->w0 == key.w0 && e->w1 == key.w1) ++n;
    return n;
}

}  // namespace

TEST_F(SearchKeyTest, IncrementalKeysEqualKeysFromScratchInRandomPlayouts) {
    std::mt19937 rng(5);
    int steps = 0;
    for (const std::string& sfen : groundwork::StartSfens()) {
        for (int run = 0; run < groundwork::PlayoutCount / 4 + 1; ++run) {
            Kyokumen k = FromSfen(sfen);
            std::vector<Sashite> path;
            std::vector<SearchKey> keys{KeyOf(k)};
            for (int i = 0; i < groundwork::PlayoutLength; ++i) {
                std::vector<Sashite> legal = groundwork::LegalMoves(&k);
                if (legal.empty()) break;
                const Sashite m = legal[rng() % legal.size()];
                SearchKey root_style;
                NextSearchKeyRoot(k, keys.back(), m, &root_style);
                DoSashite(&k, m, 0);
                SearchKey next;
                NextSearchKey(k, keys.back(), m, &next);
                const SearchKey scratch = KeyOf(k);
                ASSERT_EQ(next, scratch) << SashiteToUsi(m) << " from " << sfen;
                ASSERT_EQ(root_style, scratch) << SashiteToUsi(m);
                path.push_back(m);
                keys.push_back(next);
                ++steps;
            }
            // Unmaking restores every earlier key.
            while (!path.empty()) {
                UndoSashite(&k, path.back(), 0);
                path.pop_back();
                keys.pop_back();
                ASSERT_EQ(KeyOf(k), keys.back());
            }
        }
    }
    EXPECT_GT(steps, 500);
}

TEST_F(SearchKeyTest, PassKeepsTheKeyAndTheSideIsNotPartOfIt) {
    Kyokumen k = FromSfen("startpos");
    const SearchKey before = KeyOf(k);
    const Sashite pass = MakePassSashite(0);
    SearchKey after;
    NextSearchKey(k, before, pass, &after);
    EXPECT_EQ(after, before);
    NextSearchKeyRoot(k, before, pass, &after);
    EXPECT_EQ(after, before);
    DoSashite(&k, pass, 0);
    EXPECT_EQ(KeyOf(k), before);
}

TEST_F(SearchKeyTest, HandCountsOfZeroEnterTheKey) {
    // The same board with one pawn moved from a hand to the other differs,
    // and so does an empty hand from no hand words at all.
    const Kyokumen a = FromSfen("4k4/9/9/9/9/9/9/9/4K4 b P 1");
    const Kyokumen b = FromSfen("4k4/9/9/9/9/9/9/9/4K4 b p 1");
    EXPECT_FALSE(KeyOf(a) == KeyOf(b));
    const Kyokumen e = FromSfen("4k4/9/9/9/9/9/9/9/4K4 b - 1");
    SearchKey boards_only{0, 0};
    boards_only.w0 ^=
        SearchKeyBoardWords(5, 1, KomaOU | KomaGOTE).w0 ^ SearchKeyBoardWords(5, 9, KomaOU | KomaSENTE).w0;
    EXPECT_NE(KeyOf(e).w0, boards_only.w0);
    // Counts of 17 and 18 run on into the next square's slots.
    EXPECT_EQ(&SearchKeyHandWords(7, 17, 0), &HashKeyTables[153 * 7 / 17 + 1][0][0]);
    EXPECT_EQ(&SearchKeyHandWords(7, 18, 1), &HashKeyTables[153 * 7 / 17 + 1][1][1]);
    EXPECT_EQ(&SearchKeyHandWords(1, 0, 0), &HashKeyTables[9][0][0]);
}

TEST_F(SearchKeyTest, PathTablePushFindPopAndCapacity) {
    EXPECT_EQ(SearchPathTable.count, 0);
    std::vector<SearchKey> keys;
    for (int i = 0; i < PathTableSize; ++i) {
        // Sums above 2^32 and keys sharing buckets.
        const SearchKey k{0xFFFFFF00u + std::uint32_t(i % 7), 0x80000000u + std::uint32_t(i * 600)};
        keys.push_back(k);
        ASSERT_EQ(PushPathKey(k, i % 5, i % 2), 0) << i;
    }
    EXPECT_EQ(SearchPathTable.count, PathTableSize);
    EXPECT_EQ(PushPathKey(SearchKey{1, 2}, 1, 1), 1);
    EXPECT_EQ(FindPathKey(SearchKey{1, 2}), nullptr);
    for (int i = 0; i < PathTableSize; ++i) {
        const int b = PathBucket(keys[i].w0, keys[i].w1);
        ASSERT_GE(b, 0);
        ASSERT_LT(b, PathTableSize);
        PathEntry* e = FindPathKey(keys[i]);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->w1, keys[i].w1);
    }
    // Popping to a level unlinks exactly the entries above it.
    PopPathKeys(250);
    EXPECT_EQ(SearchPathTable.count, 250);
    for (int i = 0; i < PathTableSize; ++i) EXPECT_EQ(FindPathKey(keys[i]) != nullptr, i < 250) << i;
    EXPECT_EQ(PushPathKey(SearchKey{1, 2}, 1, 1), 0);
    EXPECT_NE(FindPathKey(SearchKey{1, 2}), nullptr);
    ClearPathTable();
    EXPECT_EQ(FindPathKey(keys[0]), nullptr);
}

TEST_F(SearchKeyTest, RepeatedPathPositionsAreCountedAndTheNewestIsFound) {
    // A king shuffle repeats the start position after every fourth ply.
    Kyokumen k = FromSfen("startpos");
    const char* cycle[4] = {"5i4h", "5a4b", "4h5i", "4b5a"};
    SearchKey key = KeyOf(k);
    const SearchKey start = key;
    PushPathKey(key, 0, 1);
    int ply = 0;
    for (int rep = 2; rep <= 4; ++rep) {
        for (const char* usi : cycle) {
            const Sashite m = Usi(k, usi);
            DoSashite(&k, m, 0);
            NextSearchKey(k, key, m, &key);
            PushPathKey(key, ++ply, 1);
        }
        EXPECT_EQ(key, start);
        EXPECT_EQ(PathCopies(start), rep);
        const PathEntry* r = FindPathKey(start);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->ply, ply);  // the newest entry stands first
    }
}

TEST_F(SearchKeyTest, InitPathTableHoldsTheRootAndEveryMoveAway) {
    const Kyokumen k = FromSfen(groundwork::StartSfens()[2]);
    const SearchKey root = KeyOf(k);
    InitPathTable(k, root);
    Sashite buf[SashiteBufferSize];
    int n = 0;
    GenAllSashite(k, &n, buf);
    EXPECT_EQ(SearchPathTable.count, 1 + n);
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(PathLevel[i], 1 + n);
    const PathEntry* r = FindPathKey(root);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->flag, 1);
    EXPECT_EQ(r->ply, 0);
    Kyokumen m = k;
    for (int i = 0; i < n; ++i) {
        DoSashite(&m, buf[i], 0);
        const PathEntry* e = FindPathKey(KeyOf(m));
        ASSERT_NE(e, nullptr) << SashiteToUsi(buf[i]);
        EXPECT_EQ(e->ply, 0);
        UndoSashite(&m, buf[i], 0);
    }
}

TEST_F(SearchKeyTest, FillPathTablePlyPushesTheRookShuffles) {
    // Sente's rook on 2h, no sente pawn on file 2, gote's pawn on 2c: the rook
    // may go 2g..2c (capturing and promoting on 2c), and not back (2i holds
    // sente's knight).
    Kyokumen k = FromSfen("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPP1P/1B5R1/LNSGKGSNL b P 1");
    const SearchKey key = KeyOf(k);
    InitPathTable(k, key);
    const int level = SearchPathTable.count;
    PushPathKey(SearchKey{7, 7}, 3, 1);  // a stale entry above the level
    FillPathTablePly(k, key, 3);
    EXPECT_EQ(FindPathKey(SearchKey{7, 7}), nullptr);
    EXPECT_EQ(SearchPathTable.count, level + 1 + 5);
    EXPECT_EQ(PathLevel[4], SearchPathTable.count);
    EXPECT_EQ(PathLevel[3], level);
    for (const char* usi : {"2h2g", "2h2f", "2h2e", "2h2d", "2h2c+"}) {
        Kyokumen m = k;
        DoSashite(&m, Usi(k, usi), 0);
        const PathEntry* e = FindPathKey(KeyOf(m));
        ASSERT_NE(e, nullptr) << usi;
        EXPECT_EQ(e->ply, 3) << usi;  // newer than the root move's entry
        EXPECT_EQ(e->flag, 0) << usi;
    }

    // Backward moves: a rook in the middle with an empty file behind it.
    Kyokumen b = FromSfen("4k4/7p1/9/9/7R1/9/9/9/4K4 b - 1");
    const SearchKey kb = KeyOf(b);
    ClearPathTable();
    InitPathTable(b, kb);
    const int lb = SearchPathTable.count;
    FillPathTablePly(b, kb, 3);
    // Forward 2d, 2c, 2b (capture, promoting); backward 2f..2i.
    EXPECT_EQ(SearchPathTable.count, lb + 1 + 3 + 4);

    // Near misses: the pawn right in front, a sente pawn on the file, gote's rook.
    for (const char* sfen : {"4k4/9/9/7p1/7R1/9/9/9/4K4 b - 1", "4k4/7p1/9/9/7R1/9/7P1/9/4K4 b - 1",
                             "4k4/7p1/9/9/7r1/9/9/9/4K4 b - 1", "4k4/7+p1/9/9/7R1/9/9/9/4K4 b - 1"}) {
        Kyokumen n = FromSfen(sfen);
        const SearchKey kn = KeyOf(n);
        ClearPathTable();
        InitPathTable(n, kn);
        const int ln = SearchPathTable.count;
        FillPathTablePly(n, kn, 3);
        EXPECT_EQ(SearchPathTable.count, ln + 1) << sfen;
    }
}

TEST_F(SearchKeyTest, GameHistoryCountsRepetitions) {
    Kyokumen k = FromSfen("startpos");
    const char* cycle[4] = {"2h3h", "8b7b", "3h2h", "7b8b"};
    AddHistoryKey(k);
    const SearchKey start = KeyOf(k);
    for (int rep = 2; rep <= 4; ++rep) {
        for (const char* usi : cycle) {
            DoSashite(&k, Usi(k, usi), 0);
            AddHistoryKey(k);
        }
        const HistoryEntry* e = FindHistoryKey(start, 0);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->count, rep);
    }
    EXPECT_EQ(GameHistoryTable.count, 4);
    // The same board with gote to move is another position.
    EXPECT_EQ(FindHistoryKey(start, 1), nullptr);
    // The caller's key is left unchanged.
    SearchKey copy = start;
    FindHistoryKey(copy, 1);
    EXPECT_EQ(copy, start);
}

TEST_F(SearchKeyTest, FullHistoryTableIgnoresNewPositionsButCountsKnownOnes) {
    Kyokumen k = FromSfen("startpos");
    AddHistoryKey(k);
    // Fill the rest with distinct made-up entries through many positions:
    // random playouts give distinct keys quickly.
    std::mt19937 rng(3);
    Kyokumen p = FromSfen("startpos");
    int guard = 0;
    while (GameHistoryTable.count < HistoryTableSize && guard++ < 100000) {
        std::vector<Sashite> legal = groundwork::LegalMoves(&p);
        if (legal.empty()) {
            p = FromSfen("startpos");
        } else {
            DoSashite(&p, legal[rng() % legal.size()], 0);
        }
        AddHistoryKey(p);
    }
    ASSERT_EQ(GameHistoryTable.count, HistoryTableSize);
    const int before = FindHistoryKey(KeyOf(k), 0)->count;
    AddHistoryKey(k);
    EXPECT_EQ(FindHistoryKey(KeyOf(k), 0)->count, before + 1);
    Kyokumen fresh = FromSfen("4k4/9/9/9/9/9/9/9/4K4 b - 1");
    AddHistoryKey(fresh);
    EXPECT_EQ(GameHistoryTable.count, HistoryTableSize);
    EXPECT_EQ(FindHistoryKey(KeyOf(fresh), 0), nullptr);
    // Buckets of keys whose sums wrap stay inside the table.
    EXPECT_LT(HistoryBucket(0xFFFFFFFFu, 0xFFFFFFFFu), HistoryTableSize);
    EXPECT_GE(HistoryBucket(0xFFFFFFFFu, 0xFFFFFFFFu), 0);
}
