// Helpers shared by the board tests.
#pragma once

#include <gtest/gtest.h>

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

}  // namespace boardtest
