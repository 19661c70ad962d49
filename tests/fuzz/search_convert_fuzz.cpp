// Board images as the engine receives them: 176 bytes and a side byte.  A
// board that converts must give a consistent position whose moves pack and
// unpack to themselves and whose history records take them back; one that
// does not must leave the position alone.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/board/board.h"
#include "engine/search/convert.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    std::uint8_t ban[GuiBanSize] = {};
    std::memcpy(ban, data, size < GuiBanSize ? size : GuiBanSize);
    const int side = size > GuiBanSize ? data[GuiBanSize] % 3 : 0;  // 2: a bad side

    static Kyokumen k;
    static Kyokumen before;
    std::memset(&k, 0x5c, sizeof k);
    std::memcpy(&before, &k, sizeof k);
    if (SetKyokumenFromGui(&k, ban, side) != 0) {
        if (std::memcmp(&k, &before, sizeof k) != 0) std::abort();
        return 0;
    }
    Kyokumen r = k;
    InitFuFiles(&r);
    InitMochiList(&r);
    InitEffects(&r);
    if (!KyokumenDifference(k, r).empty()) std::abort();

    // Back to an image: the same squares and hands.
    std::uint8_t again[GuiBanSize];
    SetGuiFromKyokumen(k, again);
    for (int y = 1; y <= 9; ++y)
        for (int x = 1; x <= 9; ++x)
            if (EngineToGuiKoma(GuiToEngineKoma(ban[GuiBanCell(x, y)])) != again[GuiBanCell(x, y)]) std::abort();

    static Sashite buf[SashiteBufferSize];
    int n = 0;
    GenAllSashite(k, &n, buf);
    for (int i = 0; i < n; ++i) {
        Sashite u;
        UnpackSashite(k, PackSashite(buf[i]), &u);
        if (!SameSashite(u, buf[i]) || u.my_number != buf[i].my_number || u.his_number != buf[i].his_number)
            std::abort();
    }

    // Every generated move but a king capture, made and written as a history
    // record, is taken back by its record to the position before it; the
    // same record read on the position before the move does not fit.
    static Kyokumen after;
    for (int i = 0; i < n; ++i) {
        const Sashite& m = buf[i];
        if (KomaKind(m.his_koma) == KomaOU) continue;
        after = k;
        DoSashite(&after, m, 0);
        const GuiMove g = SashiteToGuiMove(m);
        Sashite back;
        if (SetSashiteFromGui(after, g, &back) != 0) std::abort();
        UndoSashite(&after, back, 0);
        if (!KyokumenDifference(after, k).empty()) std::abort();
        if (SetSashiteFromGui(k, g, &back) != -1) std::abort();
    }
    return 0;
}
