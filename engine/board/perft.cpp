// Leaf counts of the engine's generators.
#include "engine/board/perft.h"

#include "engine/board/domove.h"
#include "engine/board/movegen.h"
#include "engine/board/oute.h"

namespace {

// Walks the tree depth first. Each ply generates into its own buffer, because the list here is
// still being read while deeper calls write theirs.
std::uint64_t PerftNode(Kyokumen* k, int depth, std::vector<Sashite>* buffers) {
    Sashite* buf = buffers[0].data();
    int n = 0;
    GenAllSashite(*k, &n, buf);
    // Read before any move is made, so the king tested after DoSashite is the mover's.
    const int side = k->teban;
    std::uint64_t total = 0;
    for (int i = 0; i < n; ++i) {
        DoSashite(k, buf[i], 0);
        if (!IsOute(*k, side)) total += depth == 1 ? 1 : PerftNode(k, depth - 1, buffers + 1);
        UndoSashite(k, buf[i], 0);
    }
    return total;
}

}  // namespace

std::uint64_t EnginePerft(Kyokumen* k, int depth) {
    if (depth <= 0) return 1;
    std::vector<std::vector<Sashite>> storage(depth, std::vector<Sashite>(SashiteBufferSize));

    return PerftNode(k, depth, storage.data());
}
