// The strategy choice after the rooks have left the board: a side without a
// rook on the board has no ranged rook, for sente and gote alike, so a
// position and its colour-turned twin get the same strategy.
#include <gtest/gtest.h>

#include <string>

#include "engine/board/board.h"
#include "engine/board/random.h"
#include "engine/search/senkei.h"
#include "tests/common/engine_test_util.h"

namespace {

using srtest::FromSfen;

// Kings only, both rooks in hand: sente's king on (file, 8), gote's on the
// turned square (10 - file, 2).
std::string KingsOnly(int file) {
    auto rank = [](int f, char king) {
        std::string r;
        if (f < 9) r += std::to_string(9 - f);
        r += king;
        if (f > 1) r += std::to_string(f - 1);
        return r;
    };
    return "9/" + rank(10 - file, 'k') + "/9/9/9/9/9/" + rank(file, 'K') + "/9 b Rr 1";
}

TEST(SenkeiRookless, NoRookOnTheBoardIsClassZeroForBothSides) {
    for (int file = 1; file <= 9; ++file) {
        const Kyokumen k = FromSfen(KingsOnly(file));
        EXPECT_EQ(RookPlacementClass(k, 0), 0) << "sente's king on file " << file;
        EXPECT_EQ(RookPlacementClass(k, 1), 0) << "gote's king on file " << 10 - file;
    }
    // A king on its back rank in the centre: no rook, no central rook either.
    const Kyokumen centre = FromSfen("4k4/9/9/9/9/9/9/9/4K4 b Rr 1");
    EXPECT_EQ(RookPlacementClass(centre, 0), 0);
    EXPECT_EQ(RookPlacementClass(centre, 1), 0);
}

TEST(SenkeiRookless, MirroredPositionsGetTheSameStrategy) {
    const char* const positions[] = {
        // After a rook trade, sente's rook back on 2h, gote's king on 7b.
        "9/2k6/9/9/9/9/9/7R1/5K3 b R 1",
        // Gote's king in the centre and on its right, no gote rook.
        "4k4/9/9/9/9/9/9/7R1/3K5 b r 1",
        "7k1/9/9/9/9/9/9/1R7/6K2 b r 1",
        // Neither side has a rook on the board.
        "1k7/9/9/9/9/9/9/9/7K1 b Rr 1",
    };
    for (const char* sfen : positions) {
        const Kyokumen k = FromSfen(sfen);
        const std::string twin_sfen = srtest::Mirror(k);
        const Kyokumen twin = FromSfen(twin_sfen);
        SetRandomSeed(1);
        const int chosen = SelectSenkei(k, SenkeiAllBits, SenkeiMikettei, SenkeiAllBits);
        SetRandomSeed(1);
        EXPECT_EQ(SelectSenkei(twin, SenkeiAllBits, SenkeiMikettei, SenkeiAllBits), chosen)
            << sfen << " against " << twin_sfen;
        EXPECT_EQ(RookPlacementClass(k, 0), RookPlacementClass(twin, 1)) << sfen;
        EXPECT_EQ(RookPlacementClass(k, 1), RookPlacementClass(twin, 0)) << sfen;
    }
    // The first: sente's rook at home, gote's rook off the board, so both see
    // two static rooks and play 居矢倉 (the bishops are not in hand).
    const Kyokumen k = FromSfen(positions[0]);
    SetRandomSeed(1);
    EXPECT_EQ(SelectSenkei(k, SenkeiAllBits, SenkeiMikettei, SenkeiAllBits), SenkeiIyagura);
}

}  // namespace
