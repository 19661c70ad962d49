// The long-mate solver's table: sizing from the memory setting, lookups and
// stores with hand superiority, the eviction scan and a full table.
#include <gtest/gtest.h>

#include "engine/tsume/ktsume_internal.h"

namespace {

constexpr std::uint32_t Pawn = 1, Rook = 0x80000, SideBit = 1u << 21;

// A key of board b (w0, w1 and the board bits of w2) with the given hand.
HashKey Key(std::uint32_t b, std::uint32_t hand) { return HashKey{b * 7919u, b, 0x00800000u * (b & 0x1ff) | hand}; }

HashKey operator^(HashKey a, const HashKey& b) {
    a.w0 ^= b.w0;
    a.w1 ^= b.w1;
    a.w2 ^= b.w2;
    return a;
}

class KTsumeTableTest : public ::testing::Test {
protected:
    void SetUp() override { Fresh(1000); }
    void TearDown() override { KTsumeFreeTable(); }
    static void Fresh(std::uint64_t buckets) {
        ASSERT_TRUE(KTsumeAllocTable(buckets));
        KTsumeClearTable();
    }
    struct Read {
        int hit, pn, dn, no_move, flag;
    };
    static Read Look(const HashKey& key) {
        Read r{};
        r.hit = KTsumeLookup(key, &r.pn, &r.dn, &r.no_move, &r.flag);
        return r;
    }
};

TEST(KTsumeSizing, BucketsAndEntriesFromKilobytes) {
    struct Case {
        std::uint64_t kb, buckets;
    } cases[] = {
        {24576, 52428},
        {8192, 17476},
        {1, KTsumeMinBuckets},          // 2 buckets by the formula: too few for the eviction's scan
        {0, KTsumeMinBuckets},          // none by the formula: the bucket choice would divide by zero
        {4ull * 1024 * 1024, 8947848},  // 4 GB: the product wraps to 0 in 32 bits
        {6ull * 1024 * 1024, 13421772},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kb);
        EXPECT_EQ(KTsumeBucketCount(c.kb), c.buckets);
        EXPECT_GE(KTsumeBucketCount(c.kb) * KTsumeEntriesPerBucket, KTsumeVictimScan);
    }
    ASSERT_TRUE(KTsumeAllocTable(KTsumeBucketCount(24576)));
    EXPECT_EQ(KTsumeData.buckets, 52428u);
    EXPECT_EQ(KTsumeData.capacity, 996132u);
    // One bucket with its entries stays within its share of the setting.
    EXPECT_LE(sizeof(KTsumeHashEntry) * KTsumeEntriesPerBucket + sizeof(std::uint32_t), KTsumeBytesPerBucket);
    KTsumeFreeTable();
}

TEST(KTsumeSizing, SettingClampedToTheMachine) {
    constexpr std::uint64_t GB = 1024 * 1024;  // in KB
    struct Case {
        std::uint64_t kb, physical_kb, want;
    } cases[] = {
        {256 * 1024, 16 * GB, 256 * 1024},         // a modest setting stands
        {16 * GB - 32 * 1024, 16 * GB, 4 * GB},    // physical less 32 MB: a quarter of the machine
        {0, 16 * GB, KTsumeTableMinKB},            // below the floor
        {5, 0, KTsumeTableMinKB},                  // unknown machine, tiny setting
        {64 * GB, 0, KTsumeTableMaxUnknownKB},     // unknown machine, huge setting
        {8 * 1024, 2 * 1024, KTsumeTableMinKB},    // a machine below the floor keeps the floor
        {1024 * GB, 1024 * GB, KTsumeTableMaxKB},  // a huge machine: the entry links' bound
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kb) + " KB on " + std::to_string(c.physical_kb) + " KB");
        EXPECT_EQ(KTsumeClampTableKB(c.kb, c.physical_kb), c.want);
    }
    // The largest table still links its entries by 32-bit indexes.
    EXPECT_LT(KTsumeBucketCount(KTsumeTableMaxKB) * KTsumeEntriesPerBucket, 0xFFFFFFFFull);
}

TEST_F(KTsumeTableTest, MissCountsOneAndOne) {
    const Read r = Look(Key(5, 2 * Pawn));
    EXPECT_EQ(r.hit, NTsumeHitNone);
    EXPECT_EQ(r.pn, 1);
    EXPECT_EQ(r.dn, 1);
}

TEST_F(KTsumeTableTest, HandSuperiority) {
    // A proof with two pawns in the attacker's hand, a disproof with a rook.
    ASSERT_EQ(KTsumeStore(Key(5, 2 * Pawn), 0, KTsumeInfinite, nullptr, 0), 1);
    ASSERT_EQ(KTsumeStore(Key(6, Rook), KTsumeInfinite, 0, nullptr, 1), 1);
    struct Case {
        HashKey key;
        int hit, pn, dn, flag;
    } cases[] = {
        {Key(5, 3 * Pawn), NTsumeHitSuperior, 0, KTsumeInfinite, 0},  // more pawns: proved
        {Key(5, 2 * Pawn + Rook), NTsumeHitSuperior, 0, KTsumeInfinite, 0},
        {Key(5, 1 * Pawn), NTsumeHitSuperior, 1, 1, 0},  // fewer: comparable, not proved
        {Key(5, 2 * Pawn), NTsumeHitExact, 0, KTsumeInfinite, 0},
        {Key(5, 3 * Pawn) ^ HashKey{0, 0, SideBit}, NTsumeHitNone, 1, 1, 0},  // the other side to move
        {Key(6, 0), NTsumeHitSuperior, KTsumeInfinite, 0, 1},                 // empty hand: disproved, flag carried
        {Key(6, 2 * Rook), NTsumeHitSuperior, 1, 1, 0},                       // more: comparable, not disproved
        {Key(7, 3 * Pawn), NTsumeHitNone, 1, 1, 0},                           // another board
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.key.w1) + "/" + std::to_string(c.key.w2));
        const Read r = Look(c.key);
        EXPECT_EQ(r.hit, c.hit);
        EXPECT_EQ(r.pn, c.pn);
        EXPECT_EQ(r.dn, c.dn);
        EXPECT_EQ(r.flag, c.flag);
    }
}

TEST_F(KTsumeTableTest, StoreRules) {
    Sashite move{};
    move.from_x = 0;
    move.to_x = 5;
    move.to_y = 2;
    move.my_koma = KomaKIN | KomaSENTE;
    struct Step {
        int pn, dn;
        bool with_move;
        int flag;
        int want_pn, want_dn, want_no_move, want_flag;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"a proof is never changed",
         {{0, KTsumeInfinite, true, 0, 0, KTsumeInfinite, 0, 0},
          {KTsumeInfinite, 0, false, 1, 0, KTsumeInfinite, 0, 0},
          {5, 9, false, 1, 0, KTsumeInfinite, 0, 0},
          {0, KTsumeInfinite, false, 0, 0, KTsumeInfinite, 0, 0}}},
        {"a disproof replaces an undecided entry",
         {{4, 4, true, 0, 4, 4, 0, 0}, {KTsumeInfinite, 0, false, 1, KTsumeInfinite, 0, 0, 1}}},
        {"an undecided update never lowers pn",
         {{7, 3, false, 0, 7, 3, 0, 0}, {4, 9, false, 0, 7, 9, 0, 0}, {12, 2, false, 1, 12, 2, 0, 1}}},
        {"a proof without a move is a mate", {{0, KTsumeInfinite, false, 0, 0, KTsumeInfinite, 1, 0}}},
    };
    std::uint32_t board = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HashKey key = Key(++board, 0);
        for (const Step& s : c.steps) {
            ASSERT_EQ(KTsumeStore(key, s.pn, s.dn, s.with_move ? &move : nullptr, s.flag), 1);
            const Read r = Look(key);
            EXPECT_EQ(r.hit, NTsumeHitExact);
            EXPECT_EQ(r.pn, s.want_pn);
            EXPECT_EQ(r.dn, s.want_dn);
            EXPECT_EQ(r.no_move, s.want_no_move);
            EXPECT_EQ(r.flag, s.want_flag);
        }
    }
    EXPECT_EQ(KTsumeData.count, 4u);  // one entry per position
}

TEST_F(KTsumeTableTest, VictimScan) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> numbers;  // by entry, in pool order
        int victim;                                // pool index + 1, 0 none
    } cases[] = {
        {"the smallest max(pn, dn)", {{5, 9}, {3, 4}, {7, 2}, {4, 6}}, 2},
        {"a tie goes to the first scanned, the newest of the chain", {{6, 6}, {2, 6}, {6, 1}}, 3},
        {"decided entries stay", {{0, KTsumeInfinite}, {KTsumeInfinite, 0}, {30000, 30000}}, 3},
        {"nothing but decided entries", {{0, KTsumeInfinite}, {KTsumeInfinite, 0}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh(KTsumeMinBuckets);
        // All in bucket 0 (w1 = 0 mod 6), the newest first in its chain.
        std::uint32_t b = 0;
        for (const auto& [pn, dn] : c.numbers) ASSERT_EQ(KTsumeStore(Key(6 * ++b, 0), pn, dn, nullptr, 0), 1);
        EXPECT_EQ(KTsumeTakeVictim(0), static_cast<std::uint32_t>(c.victim));
        if (c.victim) {
            const HashKey gone = KTsumeData.pool[c.victim - 1].key;
            EXPECT_EQ(Look(gone).hit, NTsumeHitNone) << "the victim is unlinked";
        }
    }
}

TEST_F(KTsumeTableTest, FullTableRefusesWithoutHarm) {
    // A table asked for one bucket keeps the minimum, so that a victim scan
    // of 100 entries ends.
    Fresh(1);
    EXPECT_EQ(KTsumeData.buckets, KTsumeMinBuckets);
    const std::uint64_t capacity = KTsumeData.capacity;
    ASSERT_GE(capacity, KTsumeVictimScan);
    for (std::uint32_t b = 1; b <= capacity; ++b)
        ASSERT_EQ(KTsumeStore(Key(b, 0), b % 2 ? 0 : KTsumeInfinite, b % 2 ? KTsumeInfinite : 0, nullptr, 0), 1);
    EXPECT_EQ(KTsumeStore(Key(100000, 0), 3, 3, nullptr, 0), 0);
    EXPECT_EQ(Look(Key(100000, 0)).hit, NTsumeHitNone);
    for (std::uint32_t b = 1; b <= capacity; ++b) {
        const Read r = Look(Key(b, 0));
        ASSERT_EQ(r.hit, NTsumeHitExact) << b;
        ASSERT_EQ(r.pn, b % 2 ? 0 : KTsumeInfinite) << b;
    }
    // With one undecided entry the next store takes its place.
    Fresh(KTsumeMinBuckets);
    for (std::uint32_t b = 1; b <= capacity; ++b)
        ASSERT_EQ(KTsumeStore(Key(b, 0), b == 50 ? 4 : 0, b == 50 ? 4 : KTsumeInfinite, nullptr, 0), 1);
    EXPECT_EQ(KTsumeStore(Key(100000, 0), 3, 3, nullptr, 0), 1);
    EXPECT_EQ(Look(Key(100000, 0)).pn, 3);
    EXPECT_EQ(Look(Key(50, 0)).hit, NTsumeHitNone);
    EXPECT_EQ(KTsumeData.count, capacity);
}

}  // namespace
