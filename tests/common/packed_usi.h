// The USI text of a PackedMove ("pass" for a pass), without a position: the
// squares, codes and promotion the move packs.  For the search tests and
// fuzz targets, which read the search's lines.
#pragma once

#include <string>
#include <vector>

#include "engine/board/board.h"
#include "engine/search/convert.h"

namespace srtest {

inline std::string PackedUsi(PackedMove p) {
    if (p == PackedMovePass) return "pass";
    Sashite m{};
    m.from_x = PackedFromX(p);
    m.from_y = PackedFromY(p);
    m.to_x = PackedToX(p);
    m.to_y = PackedToY(p);
    m.my_koma = KomaCode(PackedMyKoma(p));
    m.his_koma = KomaCode(PackedHisKoma(p));
    m.promote = std::uint8_t(PackedPromote(p));
    return SashiteToUsi(m);
}

// The USI texts of a search line of length moves, up to its first pass.
inline std::vector<std::string> PackedLineUsi(const PackedMove* line, int length) {
    std::vector<std::string> out;
    for (int i = 0; i < length && line[i] != PackedMovePass; ++i) out.push_back(PackedUsi(line[i]));
    return out;
}

}  // namespace srtest
