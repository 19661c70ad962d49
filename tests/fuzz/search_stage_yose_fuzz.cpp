// Fuzz target: the king-attack stage on positions from random games.
//
// Byte 0 picks the start (the even start, or positions with big hands),
// byte 1 the evaluation stage, whether an exchange is in progress and the
// list's capacity; every following byte picks the next move among the legal
// ones (a check when its top bit is set and there is one), so both sides
// come to move, and positions in check too.  At the game's last two
// positions the stage
// runs at every depth: each move must be one the position allows, with
// records that match the board, nothing may be written past the capacity,
// and the position must stay as it was.  Allowed are the board's own
// pseudo-legal moves, king moves onto attacked squares among them (the
// stage, like every stage, leaves self-check to the search).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/board/board.h"
#include "engine/search/exchange_key.h"
#include "engine/search/search.h"
#include "engine/search/stage_yose.h"
#include "tests/fuzz/fuzz_positions.h"

namespace {

const char* const Starts[] = {
    "startpos",
    "4k4/9/4p4/9/9/9/9/9/4K4 b RBGSNLPrb3g3s3n3l16p 1",
    "4k4/9/9/9/9/9/9/9/4K4 w RBGSNLPrb3g3s3n3l17p 1",
    "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1",
    "8k/9/B8/9/9/9/9/9/K8 b R2G2S2N2L9Prbg2s2n2l8p 1",
    "k8/9/9/9/9/9/9/9/8K w R2B2G2S2N2L9Pr2g2s2n2l8p 1",
};
constexpr int StartCount = sizeof(Starts) / sizeof(Starts[0]);
constexpr size_t MaxPlies = 24;

void Fail(const Kyokumen& k, const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", KyokumenToSfen(k).c_str(), what.c_str());
    std::abort();
}

fuzz_positions::EngineMoves Moves;

void CheckStage(const Kyokumen& k, const Sashite& last, int capacity) {
    Moves.Fill(k);
    const Kyokumen before = k;
    for (int depth = 0; depth <= 8; ++depth) {
        Sashite buf[YoseListCapacity + 1];
        for (Sashite& g : buf) g.to_x = 99;  // guards
        int n = -1;
        const Sashite* head = GenYoseSashite(k, last, &n, depth, buf, capacity);
        if (n < 0 || n > capacity || n > YoseListCapacity) Fail(k, "count " + std::to_string(n));
        for (int i = n; i <= YoseListCapacity; ++i)
            if (buf[i].to_x != 99) Fail(k, "written past the count");
        if ((head == nullptr) != (n == 0) || (head && head != buf)) Fail(k, "list head");
        int seen = 0;
        const Sashite* prev = nullptr;
        for (const Sashite* m = head; m; prev = m, m = m->next, ++seen) {
            if (m->prev != prev || m != buf + seen) Fail(k, "links");
            if (m->flags != 0 || !Moves.Has(*m)) Fail(k, "not allowed " + SashiteToUsi(*m));
        }
        if (seen != n) Fail(k, "length");
        if (!KyokumenDifference(before, k).empty()) Fail(k, "position changed");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    SearchResetAll();
    InitChangedSquareLists();
    Kyokumen k;
    if (!KyokumenFromSfen(Starts[data[0] % StartCount], &k, nullptr)) return 0;
    EvalStage = data[1] % 3;
    const bool exchange = (data[1] >> 2) & 1;
    const int capacity = (data[1] >> 3) & 1 ? (data[1] >> 4) : YoseListCapacity;
    Sashite last{};
    last.from_x = -1;
    last.to_x = -1;
    const size_t end = size < 2 + MaxPlies ? size : 2 + MaxPlies;
    for (size_t i = 2; i < end; ++i) {
        InitChangedSquareLists();
        if (!fuzz_positions::PlayByte(&k, data[i], true, 1, &last)) break;
        ExchangeKey = exchange ? ExchangeKeyAnswer(last.from_x, last.from_y, last.to_x, last.to_y) : 0;
        // The last positions of the game (checking every one is slow).
        if (i + 2 >= end) CheckStage(k, last, capacity);
    }
    SearchResetAll();
    InitChangedSquareLists();
    return 0;
}
