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

// The position rebuilt from its board, hands and slots by the set-up
// operations alone.
inline Kyokumen Rebuild(const Kyokumen& k) {
    Kyokumen r = k;
    std::memset(r.kiki, 0x5a, sizeof r.kiki);
    std::memset(r.line, 0x5a, sizeof r.line);
    std::memset(r.fu_file, 0x5a, sizeof r.fu_file);
    std::memset(r.mochi_list, 0x5a, sizeof r.mochi_list);
    r.mochi_nonpawn[0] = r.mochi_nonpawn[1] = 0x5a;
    InitFuFiles(&r);
    InitMochiList(&r);
    InitEffects(&r);
    return r;
}

// Canonical comparison with a rebuild: the board, the effect records (counts
// and list order), the line table, hands, two-pawn table, and the hand stack
// as a set per kind whose entries are pieces in hand.
inline std::string CanonicalDifference(const Kyokumen& a, const Kyokumen& b) {
    Kyokumen x = a, y = b;
    for (int kind = 1; kind <= 7; ++kind) {
        const int first = KomaSlotTable.first[kind];
        const int n = a.mochigoma[0][kind] + a.mochigoma[1][kind];
        if (n != b.mochigoma[0][kind] + b.mochigoma[1][kind]) return "hand counts differ";
        std::vector<int> sa(a.mochi_list + first, a.mochi_list + first + n);
        std::vector<int> sb(b.mochi_list + first, b.mochi_list + first + n);
        for (int i : sa)
            if (i < first || i >= first + KomaSlotTable.count[kind] || a.koma[i].x != 0)
                return "hand stack of kind " + std::to_string(kind) + " holds a piece not in hand";
        std::sort(sa.begin(), sa.end());
        if (std::adjacent_find(sa.begin(), sa.end()) != sa.end()) return "hand stack repeats a piece";
        std::sort(sb.begin(), sb.end());
        for (int i = 0; i < n; ++i) x.mochi_list[first + i] = y.mochi_list[first + i] = i;
        // Slots off the board: the rebuild may pick other free slots for the hand.
        int in_hand_a = 0, in_hand_b = 0;
        for (int i = first; i < first + KomaSlotTable.count[kind]; ++i) {
            if (a.koma[i].x == 0) ++in_hand_a;
            if (b.koma[i].x == 0 || (b.koma[i].x == KomaNotInPlay && false)) ++in_hand_b;
            if (x.koma[i].x == 0 || x.koma[i].x == KomaNotInPlay) x.koma[i] = KomaEntry{0, 0, 0};
            if (y.koma[i].x == 0 || y.koma[i].x == KomaNotInPlay) y.koma[i] = KomaEntry{0, 0, 0};
        }
        if (in_hand_a != n) return "kind " + std::to_string(kind) + ": pieces in hand do not match the counts";
    }
    return KyokumenDifference(x, y);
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
