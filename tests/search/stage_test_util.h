// Helpers of the stage generator tests: move lists as USI texts and moves
// turned by 180 degrees for the colour-symmetry checks.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/board/board.h"

namespace stagetest {

inline std::string Joined(const std::vector<std::string>& v) {
    std::string out;
    for (const std::string& s : v) out += (out.empty() ? "" : " ") + s;
    return out;
}

// A linked list's moves in link order; its links and count must agree.
inline std::vector<std::string> LinkedMoves(const Sashite* head, int n) {
    std::vector<std::string> out;
    const Sashite* prev = nullptr;
    for (const Sashite* m = head; m; m = m->next) {
        EXPECT_EQ(m->prev, prev);
        prev = m;
        out.push_back(SashiteToUsi(*m));
    }
    EXPECT_EQ(int(out.size()), n);
    return out;
}

inline std::string UsisLinked(const Sashite* head, int n) { return Joined(LinkedMoves(head, n)); }

// The USI text of a move turned by 180 degrees.
inline std::string RotatedUsi(const std::string& usi) {
    std::string r = usi;
    auto turn = [&](std::size_t i) {
        r[i] = char('0' + 10 - (usi[i] - '0'));
        r[i + 1] = char('a' + 'i' - usi[i + 1]);
    };
    if (usi[1] != '*') turn(0);
    turn(2);
    return r;
}

}  // namespace stagetest
