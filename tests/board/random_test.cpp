// The engine's random generator and hash key tables.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/board/random.h"

namespace {

TEST(Random, SequenceFromSeedZero) {
    SetRandomSeed(0);
    EXPECT_EQ(NextRandom(), 65537u);
    // The product is taken in 64 bits and cut to its low 32, matching the generator's unsigned
    // wraparound.
    EXPECT_EQ(NextRandom(), static_cast<std::uint32_t>(65537ull * 1664525ull + 65537ull));
    SetRandomSeed(123);
    EXPECT_EQ(RandomState, 123u);
    EXPECT_EQ(NextRandom(), 123u * 1664525u + 65537u);
}

TEST(Random, HashKeyTables) {
    SetRandomSeed(99);
    InitHashKeyTables();
    EXPECT_EQ(HashKeyTables[0][0][0].w0, [] {
        std::uint32_t s = 99;
        return s * 1664525u + 65537u;
    }());
    std::vector<HashKeyWords> first(&HashKeyTables[0][0][0], &HashKeyTables[0][0][0] + 81 * 17 * 2);
    for (const HashKeyWords& w : first) EXPECT_EQ(w.w2 & 0x007FFFFFu, 0u);
    // 8,262 draws per fill.
    std::uint32_t s = 99;
    // The 81 * 17 * 2 = 2,754 entries take three draws each, one per word.
    for (int i = 0; i < 8262; ++i) s = s * 1664525u + 65537u;
    EXPECT_EQ(RandomState, s);
    // The last entry's w1 is draw 8,261, one before the end, because w2 is drawn after it.
    EXPECT_EQ(HashKeyTables[80][16][1].w1, [] {
        std::uint32_t t = 99;
        for (int i = 0; i < 8261; ++i) t = t * 1664525u + 65537u;
        return t;
    }());
    // Without a new seed the second fill continues from the state the first one left, so the keys
    // change.
    InitHashKeyTables();
    EXPECT_NE(std::memcmp(first.data(), HashKeyTables, sizeof HashKeyTables), 0);
}

}  // namespace
