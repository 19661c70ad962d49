// The engine's own pseudo-random generator and the hash key tables.
#include "engine/board/random.h"

std::uint32_t RandomState = 0;
HashKeyWords HashKeyTables[81][17][2];

void SetRandomSeed(std::uint32_t seed) { RandomState = seed; }

// The product wraps modulo 2^32; from seed 0 the first draw is 65537.
std::uint32_t NextRandom() {
    RandomState = RandomState * 1664525u + 65537u;
    return RandomState;
}

void InitHashKeyTables() {
    for (auto& square : HashKeyTables)
        for (auto& slot : square)
            for (HashKeyWords& w : slot) {
                // Each word takes one draw in this order, so one seed gives the same tables on
                // every run.
                w.w0 = NextRandom();
                w.w1 = NextRandom();
                w.w2 = NextRandom() & 0xFF800000u;
            }
}
