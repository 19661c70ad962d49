// Fuzz target: the first-version reader on arbitrary bytes.  A refused load must leave
// the block as it was; an accepted one must leave record and position in step.
#include <cstddef>
#include <cstdint>
#include <string>

#include "records/game_data.h"

namespace {

void Check(GameData& g, int result, const Banmen& before, int count_before) {
    if (!result) {
        if (!(g.position() == before) || g.record().count() != count_before) __builtin_trap();
        return;
    }
    // The shown position is the start position with every move replayed.
    Banmen replay = g.StartPosition();
    if (!RedoKifuMoves(replay, g.record().head(), g.record().count())) __builtin_trap();
    if (!(replay == g.position())) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    GameData g;
    const Banmen before = g.position();
    KifuMemoryInStream in(std::string(reinterpret_cast<const char*>(data), size));
    Check(g, g.ReadVer1(in), before, g.record().count());
    return 0;
}
