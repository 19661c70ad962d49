// The search hash: lookups by key, ply key and move key; merge rules; the
// never-replace rule at the capacity edge.
#include "engine/search/search.h"
#include "engine/search/search_hash.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class SearchHashTest : public ::testing::Test {
protected:
    void SetUp() override { SearchResetAll(); }
    void TearDown() override { SearchResetAll(); }
};

// Distinct keys that all fall into one bucket (and sum past 2^32).
SearchKey SameBucketKey(int i) {
    const std::uint32_t w0 = 0xF0000000u + std::uint32_t(i) * SearchHashBuckets;
    return SearchKey{w0, 0x20000000u};
}

}  // namespace

TEST_F(SearchHashTest, StoreAndFindBySmallKeys) {
    const SearchKey key{0x12345678u, 0x9abcdef0u};
    EXPECT_EQ(FindSearchHash(key, 3, 7), nullptr);
    SearchHashEntry* e = StoreSearchHash(key, 3, 7, SearchHashMateMark, 0, 0x1234, 5);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(FindSearchHash(key, 3, 7), e);
    // The same board at another ply, or reached from another file, a drop or
    // a pass, is another entry.
    EXPECT_EQ(FindSearchHash(key, 4, 7), nullptr);
    EXPECT_EQ(FindSearchHash(key, 3, 6), nullptr);
    EXPECT_EQ(FindSearchHash(key, 3, 0), nullptr);
    SearchHashEntry* pass = StoreSearchHash(key, 3, -2, 0, 0, 0, 0);
    ASSERT_NE(pass, nullptr);
    EXPECT_NE(pass, e);
    EXPECT_EQ(FindSearchHash(key, 3, -2), pass);
    EXPECT_EQ(pass->move_key, -2);
    EXPECT_EQ(SearchHash.count, 2);
    ClearSearchHash();
    EXPECT_EQ(FindSearchHash(key, 3, 7), nullptr);
    EXPECT_EQ(SearchHash.count, 0);
}

TEST_F(SearchHashTest, UpdatesKeepNonZeroValueAndExtension) {
    const SearchKey key{1, 2};
    StoreSearchHash(key, 2, 5, SearchHashMateMark, 0, 0x1111, SearchHashKindMate);
    // A best reply over the mate entry keeps the mate marker, replaces move and kind.
    SearchHashEntry* e = StoreSearchHash(key, 2, 5, 0, 0, 0x2222, 9);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->value, SearchHashMateMark);
    EXPECT_EQ(e->move, 0x2222);
    EXPECT_EQ(e->kind, 9);
    // A sequence entry: the extension arrives, the value stays.
    e = StoreSearchHash(key, 2, 5, 0, 2, 0, SearchHashKindTesuji);
    EXPECT_EQ(e->extension, 2);
    EXPECT_EQ(e->value, SearchHashMateMark);
    EXPECT_EQ(e->kind, SearchHashKindTesuji);
    // Zero extension keeps it; a refutation code replaces the value.
    e = StoreSearchHash(key, 2, 5, 0x8000 | 0x1234, 0, 0, 0);
    EXPECT_EQ(e->extension, 2);
    EXPECT_EQ(e->value, 0x8000 | 0x1234);
    EXPECT_EQ(SearchHash.count, 1);
}

TEST_F(SearchHashTest, LongChainInOneBucketNewestFirst) {
    const int n = 1000;
    std::vector<SearchHashEntry*> stored;
    for (int i = 0; i < n; ++i) {
        const SearchKey k = SameBucketKey(i);
        ASSERT_EQ(SearchHashBucket(k.w0, k.w1), SearchHashBucket(SameBucketKey(0).w0, 0x20000000u));
        stored.push_back(StoreSearchHash(k, 1, 1, 0, 0, i, 3));
        ASSERT_NE(stored.back(), nullptr);
    }
    for (int i = 0; i < n; ++i) EXPECT_EQ(FindSearchHash(SameBucketKey(i), 1, 1), stored[i]);
    const int b = SearchHashBucket(SameBucketKey(0).w0, SameBucketKey(0).w1);
    ASSERT_GE(b, 0);
    ASSERT_LT(b, SearchHashBuckets);
    EXPECT_EQ(SearchHash.heads[b], stored.back());
}

TEST_F(SearchHashTest, FullPoolStoresNothingNewButStillUpdates) {
    for (int i = 0; i < SearchHashCapacity; ++i) {
        const SearchKey k{std::uint32_t(i) * 2654435761u, std::uint32_t(i)};
        ASSERT_NE(StoreSearchHash(k, i & 7, (i >> 3) & 7, 0, 0, i, 1), nullptr) << i;
    }
    EXPECT_EQ(SearchHash.count, SearchHashCapacity);
    const SearchKey fresh{0xdeadbeefu, 0xfeedfaceu};
    EXPECT_EQ(StoreSearchHash(fresh, 1, 1, SearchHashMateMark, 0, 1, 5), nullptr);
    EXPECT_EQ(FindSearchHash(fresh, 1, 1), nullptr);
    EXPECT_EQ(SearchHash.count, SearchHashCapacity);
    // An existing entry is still updated.
    const SearchKey old{5 * 2654435761u, 5};
    SearchHashEntry* e = StoreSearchHash(old, 5 & 7, 0, SearchHashMateMark, 0, 77, 5);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->value, SearchHashMateMark);
    EXPECT_EQ(e->move, 77);
    EXPECT_EQ(SearchHash.count, SearchHashCapacity);
}

TEST_F(SearchHashTest, BucketsOfWrappingSumsStayInTheTable) {
    for (std::uint32_t w0 : {0xFFFFFFFFu, 0x80000000u, 0u})
        for (std::uint32_t w1 : {0xFFFFFFFFu, 0x80000001u, 1u}) {
            const int b = SearchHashBucket(w0, w1);
            EXPECT_GE(b, 0);
            EXPECT_LT(b, SearchHashBuckets);
            EXPECT_EQ(b, int(std::uint32_t(w0 + w1) % 50001u));
            ASSERT_NE(StoreSearchHash(SearchKey{w0, w1}, 1, 2, 0, 0, 0, 0), nullptr);
            EXPECT_NE(FindSearchHash(SearchKey{w0, w1}, 1, 2), nullptr);
        }
}
