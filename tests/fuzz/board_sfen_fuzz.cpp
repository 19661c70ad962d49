// Fuzz target: SFEN text on the first line, then bytes that choose moves.
// Every accepted position must survive its own generators, make/unmake must
// keep the position whole (its self-check), a move the generators offer and
// that leaves no king attacked must pass the move check, and the move check
// must never read outside the position whatever move it is given.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/board/board.h"

namespace {

Sashite g_buf[SashiteBufferSize];

void Require(bool ok) {
    if (!ok) std::abort();
}

bool MapClear() {
    const int* p = &SashiteIndexMap[0][0][0][0][0];
    for (size_t i = 0; i < sizeof SashiteIndexMap / sizeof(int); ++i)
        if (p[i] != -1) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint8_t* nl = static_cast<const uint8_t*>(std::memchr(data, '\n', size));
    const size_t line_len = nl ? static_cast<size_t>(nl - data) : size;
    const std::string sfen(reinterpret_cast<const char*>(data), line_len);
    const uint8_t* rest = nl ? nl + 1 : data + size;
    const size_t rest_len = static_cast<size_t>(data + size - rest);

    // Legal positions for the move bytes when the text is not one.
    static const char* const FallbackSfens[] = {
        "startpos",
        "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1",
        "8l/1l+R2P3/p2pBG1pp/kps1p4/Nn1P2G2/P1P1P2PP/1PS6/1KSG3+r1/LN2+p3L w Sbgn3p 1",
        "4k4/9/9/9/4R4/9/9/9/4K4 w GPrb 1",
        "3lkl3/3p1p3/4G4/9/9/9/9/9/4K4 b P 1",
    };
    Kyokumen k;
    std::string error;
    if (!KyokumenFromSfen(sfen.c_str(), &k, &error)) {
        Require(!error.empty());
        Require(KyokumenFromSfen(FallbackSfens[line_len % 5], &k, &error));
    }
    Require(KyokumenIsOk(k, nullptr));
    Kyokumen again;
    Require(KyokumenFromSfen(KyokumenToSfen(k).c_str(), &again, &error));
    Require(KyokumenToSfen(again) == KyokumenToSfen(k));
    const Kyokumen start = k;

    // Arbitrary moves through the move check (it must not read out of bounds).
    for (size_t i = 0; i + 8 <= rest_len && i < 64; i += 8) {
        Sashite s{};
        s.from_x = static_cast<int8_t>(rest[i]) % 12 - 2;
        s.from_y = static_cast<int8_t>(rest[i + 1]) % 12;
        s.to_x = static_cast<int8_t>(rest[i + 2]) % 12;
        s.to_y = static_cast<int8_t>(rest[i + 3]) % 12;
        s.my_koma = rest[i + 4];
        s.his_koma = rest[i + 5];
        s.my_number = rest[i + 6] % 100 - 10;
        s.his_number = rest[i + 7] % 100 - 10;
        s.promote = rest[i] & 1;
        CheckSashite(k, s);
    }

    Sashite made[8];
    int depth = 0;
    for (size_t i = 0; i < rest_len && depth < 8; ++i) {
        int n = 0;
        const int side = k.teban;
        GenOuteSashite(k, &n, g_buf);
        Require(MapClear());
        if (IsOute(k, side)) {
            GenOuteEscapeSashite(k, &n, g_buf);
            HasOuteEscape(k);
            HasOuteEscapeQuick(k);
            GenOuteEscapeOuteSashite(k, &n, g_buf);
            Require(MapClear());
        }
        HasOuteSashite(k);
        GenAllSashite(k, &n, g_buf);
        // The chosen move, or the next one that does not leave the king attacked.
        int pick = -1;
        for (int j = 0; j < n && pick < 0; ++j) {
            const int idx = (rest[i] + j) % n;
            DoSashite(&k, g_buf[idx], 0);
            if (!IsOute(k, side)) pick = idx;
            UndoSashite(&k, g_buf[idx], 0);
        }
        if (pick < 0) break;
        const Sashite m = g_buf[pick];
        Require(CheckSashite(k, m) == 0);
        int ex, ey;
        if (FindOu(k, side ^ 1, &ex, &ey)) SashiteGivesOute(k, m, ex, ey);
        DoSashite(&k, m, 0);
        made[depth++] = m;
        Require(KyokumenIsOk(k, nullptr));
    }
    while (depth > 0) UndoSashite(&k, made[--depth], 0);
    Require(KyokumenDifference(k, start).empty());
    return 0;
}
