// The check shared by the record reader fuzz targets: a refused load must
// leave the block as it was; an accepted one must leave record and position
// in step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "records/game_data.h"

namespace recordsfuzz {

inline void Check(GameData& g, int result, const Banmen& before, int count_before) {
    if (!result) {
        if (!(g.position() == before) || g.record().count() != count_before) __builtin_trap();
        return;
    }
    // The shown position is the start position with every move replayed.
    Banmen replay = g.StartPosition();
    if (!RedoKifuMoves(replay, g.record().head(), g.record().count())) __builtin_trap();
    if (!(replay == g.position())) __builtin_trap();
}

// Feeds the bytes to one reader of a fresh block and checks the outcome.
inline int ReadAndCheck(const uint8_t* data, size_t size, int (GameData::*read)(KifuInStream&)) {
    GameData g;
    const Banmen before = g.position();
    KifuMemoryInStream in(std::string(reinterpret_cast<const char*>(data), size));
    Check(g, (g.*read)(in), before, g.record().count());
    return 0;
}

}  // namespace recordsfuzz
