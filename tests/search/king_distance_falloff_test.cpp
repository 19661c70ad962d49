// Every block of the king-distance tables falls off from its largest value:
// stepping one rank or one file further from the largest entry never gains.
#include <gtest/gtest.h>

#include "engine/search/eval_incr.h"
#include "engine/search/evaluate.h"

namespace {

using Block = int[17][9];

// The first largest entry of the block in row order (row r is dy = r - 8,
// column d is |dx|).
void Peak(const Block& b, int* r0, int* d0) {
    *r0 = 0;
    *d0 = 0;
    for (int r = 0; r < 17; ++r)
        for (int d = 0; d < 9; ++d)
            if (b[r][d] > b[*r0][*d0]) {
                *r0 = r;
                *d0 = d;
            }
}

TEST(KingDistanceFalloff, EveryBlockFallsOffFromItsLargestValue) {
    const char* const halves[2] = {"own king", "enemy king"};
    for (int h = 0; h < 2; ++h)
        for (int stage = 1; stage <= 2; ++stage)
            for (int c = 0; c < KingDistanceClassCount; ++c) {
                const Block& b = KingDistanceTables[h][stage - 1][c];
                int r0, d0;
                Peak(b, &r0, &d0);
                int rises = 0;
                auto check = [&](int r, int d, int nr, int nd, const char* step) {
                    if (b[r][d] <= b[nr][nd]) return;
                    if (++rises <= 3)
                        ADD_FAILURE() << halves[h] << ", stage " << stage << ", class " << c << ": dy " << r - 8
                                      << " |dx| " << d << " is " << b[r][d] << ", above " << b[nr][nd] << " one "
                                      << step << " nearer its largest value";
                };
                for (int r = 0; r < 17; ++r)
                    for (int d = 0; d < 9; ++d) {
                        // The neighbours one step nearer the peak, by rank and by file.
                        if (r != r0) check(r, d, r > r0 ? r - 1 : r + 1, d, "rank");
                        if (d != d0) check(r, d, r, d > d0 ? d - 1 : d + 1, "file");
                    }
                EXPECT_EQ(rises, 0) << halves[h] << ", stage " << stage << ", class " << c;
            }
}

}  // namespace
