// Book files from arbitrary bytes: the reader must refuse, saying why, or
// load cleanly, and a loaded book must answer lookups and move choices without reading
// past its arrays.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/board/board.h"
#include "engine/search/joseki.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Kyokumen positions[3];
    static bool ready = false;
    if (!ready) {
        std::string error;
        KyokumenFromSfen("startpos", &positions[0], &error);
        KyokumenFromSfen("lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 2", &positions[1], &error);
        KyokumenFromSfen("4k4/9/9/9/9/9/9/9/4K4 b RP 1", &positions[2], &error);
        ready = true;
    }
    JosekiData* book = nullptr;
    ReadRefusal why;
    const int r = JosekiInitFromMemory(data, size, &book, &why);
    if (r != JosekiOk) {
        // A refusal says what is wrong, and a byte inside the file (or at its
        // end) when it names one.
        if (book || why.what.empty() || why.offset > static_cast<std::int64_t>(size)) __builtin_trap();
        return 0;
    }
    // The first entry's key is looked up through a bucket as any position's.
    for (const Kyokumen& k : positions) {
        const std::uint16_t* moves;
        const std::uint32_t* bits;
        const int n = JosekiLookup(book, k, &moves, &bits);
        std::uint32_t sum = 0;
        for (int i = 0; i < n; ++i) sum += moves[i] + bits[i];
        (void)sum;
        Sashite s;
        // Every book move either names a legal move of the position or none.
        for (int i = 0; i < n; ++i)
            if (JosekiMatchMove(k, moves[i], &s) == 1 && !IsSashiteLegal(k, s)) __builtin_trap();
        std::uint32_t chosen;
        SetRandomSeed(static_cast<std::uint32_t>(size));
        if (JosekiSelectMove(book, k, JosekiLevelWeightsThink, &s, &chosen, 0x3FFFF) == 1 && !IsSashiteLegal(k, s))
            __builtin_trap();
        JosekiSelectMove(book, k, JosekiLevelWeightsTaisen, &s, &chosen, 0x4);
    }
    JosekiFree(book);
    return 0;
}
