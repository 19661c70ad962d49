// Helpers shared by the board tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/board/board.h"
#include "tests/common/engine_test_util.h"

namespace boardtest {

using srtest::FromSfen;
using srtest::LegalMoves;
using srtest::Usi;

// The position's self-check as a text: empty when the position is whole,
// else the first difference from what the set-up operations rebuild.
inline std::string PositionFault(const Kyokumen& k) {
    std::string why;
    return KyokumenIsOk(k, &why) ? std::string() : why;
}

// The effect record computed from the attack rules alone, with no use of
// the engine's own effect code: for each square and side, the direct
// attackers then the x-ray attackers, each part ordered by sort key and index.
inline std::string ScratchEffectDifference(const Kyokumen& k) {
    std::vector<int> direct[81][2], xray[81][2];
    auto dir_kind = [](int code, int dx, int dy) {
        // Movement of code toward (dx, dy) in its owner's orientation: 2 slides, 1 steps.
        const int m = (code & KomaGOTE) ? -1 : 1;
        const KomaMove& row = KomaMoveTable[KomaTableRow(code)];
        if (KomaKind(code) == KomaOU || KomaNoOwner(code) == KomaKEI) return 0;
        for (int i = 0; i < row.slide_count; ++i) {
            const Direction& d = DirectionTable[row.slides[i]];
            if (d.dx * m == dx && d.dy * m == dy) return 2;
        }
        for (int i = 0; i < row.step_count; ++i)
            if (row.steps[i][0] * m == dx && row.steps[i][1] * m == dy) return 1;
        return 0;
    };
    for (int n = 0; n < KomaCount; ++n) {
        const KomaEntry& e = k.koma[n];
        if (e.x < 1 || e.x > 9) continue;
        const int side = (e.code & KomaGOTE) ? 1 : 0, m = side ? -1 : 1;
        const KomaMove& row = KomaMoveTable[KomaTableRow(e.code)];
        for (int i = 0; i < row.step_count; ++i) {
            const int x = e.x + m * row.steps[i][0], y = e.y + m * row.steps[i][1];
            if (x >= 1 && x <= 9 && y >= 1 && y <= 9) direct[KikiIndex(x, y)][side].push_back(n);
        }
        for (int i = 0; i < row.slide_count; ++i) {
            const int dx = m * DirectionTable[row.slides[i]].dx, dy = m * DirectionTable[row.slides[i]].dy;
            bool is_direct = true;
            int x = e.x + dx, y = e.y + dy;
            while (x >= 1 && x <= 9 && y >= 1 && y <= 9) {
                (is_direct ? direct : xray)[KikiIndex(x, y)][side].push_back(n);
                const int code = k.CodeAt(x, y);
                if (code != 0) {
                    const bool own = IsKomaOf(code, side) != 0;
                    const int mv = own ? dir_kind(code, dx, dy) : 0;
                    if (own && mv == 2) {
                        is_direct = false;
                    } else if ((own && mv == 1) || (!own && KomaKind(code) == KomaOU)) {
                        x += dx;
                        y += dy;
                        if (x >= 1 && x <= 9 && y >= 1 && y <= 9) xray[KikiIndex(x, y)][side].push_back(n);
                        break;
                    } else {
                        break;
                    }
                }
                x += dx;
                y += dy;
            }
        }
    }
    auto order = [](int a, int b) {
        return AttackerSortKey[a] != AttackerSortKey[b] ? AttackerSortKey[a] < AttackerSortKey[b] : a < b;
    };
    for (int sq = 0; sq < 81; ++sq)
        for (int s = 0; s < 2; ++s) {
            std::sort(direct[sq][s].begin(), direct[sq][s].end(), order);
            std::sort(xray[sq][s].begin(), xray[sq][s].end(), order);
            std::vector<int> want = direct[sq][s];
            want.insert(want.end(), xray[sq][s].begin(), xray[sq][s].end());
            const EffectEntry& e = k.kiki[sq];
            std::vector<int> got(e.attackers[s], e.attackers[s] + e.total[s]);
            if (e.direct[s] != static_cast<int>(direct[sq][s].size()) || got != want)
                return "square " + std::to_string(sq / 9 + 1) + std::to_string(sq % 9 + 1) + " side " +
                       std::to_string(s);
        }
    return {};
}

}  // namespace boardtest
