// Legal moves by the engine's own generator and check test, without
// GoogleTest, so that the fuzz targets share it with the test suites.
#pragma once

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

}  // namespace srtest
