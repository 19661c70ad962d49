// Shared helpers of the mate-search tests.
#pragma once

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/board/random.h"
#include "engine/board/sfen.h"
#include "engine/tsume/ntsume.h"
#include "tools/refshogi/refshogi.h"

namespace tsumetest {

// What a new game and a think do before the quick solve.
inline void FreshSolver() {
    SetRandomSeed(1);
    InitHashKeyTables();
    NTsumeInitStack();
    NTsumeHashClear();
    NTsumeClearMateCache();
    nMAX_TIME_PLY_TSUME = NTsumeDefaultTime;
    nMAX_NODE_PLY_TSUME = NTsumeDefaultMoves;
}

inline Kyokumen Position(const std::string& sfen) {
    Kyokumen k;
    std::string error;
    EXPECT_TRUE(KyokumenFromSfen(sfen.c_str(), &k, &error, SfenOpponentInCheck::Allow)) << sfen << ": " << error;
    return k;
}

// Positions from seeded random games (captures preferred now and then),
// every few plies, both sides to move.
inline std::vector<std::string> RandomGamePositions(unsigned seed, int games, int plies, int every) {
    std::mt19937 rng(seed);
    std::vector<std::string> out;
    for (int g = 0; g < games; ++g) {
        refshogi::Position p;
        std::string error;
        p.SetSfen("startpos", &error);
        for (int ply = 0; ply < plies; ++ply) {
            std::vector<refshogi::Move> moves;
            p.LegalMoves(&moves);
            if (moves.empty()) break;
            if (ply % every == every - 1) out.push_back(p.Sfen());
            std::vector<refshogi::Move> caps;
            for (const auto& m : moves)
                if (m.captured) caps.push_back(m);
            const auto& pool = (!caps.empty() && rng() % 2 == 0) ? caps : moves;
            p.Make(pool[rng() % pool.size()]);
        }
    }
    return out;
}

}  // namespace tsumetest
