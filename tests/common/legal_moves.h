// Legal moves by the engine's own generator and check test, without
// GoogleTest, so that the fuzz targets share it with the test suites.
#pragma once

#include <string>
#include <vector>

#include "engine/board/board.h"

namespace srtest {

// Pseudo-legal moves that do not leave the mover's king attacked; k is made
// and unmade on, and left as it was.
inline std::vector<Sashite> LegalMoves(Kyokumen* k) {
    std::vector<Sashite> out;
    static Sashite buf[SashiteBufferSize];
    int n = 0;
    GenAllSashite(*k, &n, buf);
    const int side = k->teban;
    for (int i = 0; i < n; ++i) {
        DoSashite(k, buf[i], 0);
        if (!IsOute(*k, side)) out.push_back(buf[i]);
        UndoSashite(k, buf[i], 0);
    }
    return out;
}

// Plays the legal move whose USI text is usi ("pass" only when the side to
// move is not in check); false, with k unchanged, when there is none.
inline bool PlayUsi(Kyokumen* k, const std::string& usi) {
    if (usi == "pass") {
        if (IsOute(*k, k->teban)) return false;
        DoSashite(k, MakePassSashite(k->teban), 0);
        return true;
    }
    for (const Sashite& m : LegalMoves(k))
        if (SashiteToUsi(m) == usi) {
            DoSashite(k, m, 0);
            return true;
        }
    return false;
}

}  // namespace srtest
