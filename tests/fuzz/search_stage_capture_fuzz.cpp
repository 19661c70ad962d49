// Fuzz target: the capture, target-square, opening and discovered-attack
// stage generators on positions from games the input plays.
//
// Byte 0 picks the start position (even, with big hands, in check), byte 1
// how the exchange key is set (none, from the last two moves, or the raw
// bytes 2-5) and the game stage, and every following byte chooses the next move among the
// pseudo-legal ones (the first one from there that does not leave the
// mover's king attacked).  The last move is made with recording, so the
// target-square list is the one the search would see.  Every generator, at
// the input's game stage and every number of plies beyond the horizon, must write only
// moves the engine's own generator makes, with records that match the
// board, nothing past the list's capacity, and leave the position as it was.
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/board/board.h"
#include "engine/search/eval_incr.h"
#include "engine/search/evaluate.h"
#include "engine/search/search_shared.h"
#include "engine/search/stage_capture.h"
#include "engine/search/stage_discovered.h"
#include "engine/search/stage_opening.h"
#include "tests/fuzz/fuzz_positions.h"

namespace {

const char* const Starts[] = {
    "startpos",
    "4k4/9/4p4/9/9/9/9/9/4K4 b RBGSNLPrb3g3s3n3l16p 1",
    "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1",
    "ln1g1g1nl/1r1s1k3/p1pppp1pp/6p2/1p7/2P6/PPSPPPP1P/7R1/LN1GKGSNL b BSPb 1",
    "4k4/4r4/9/9/9/9/9/9/4K4 b BG2P 1",
};
constexpr int StartCount = sizeof Starts / sizeof Starts[0];
constexpr int Guard = 8;
constexpr int MaxPlies = 16;

// Says which check failed, then stops.
[[noreturn]] void FailAt(int line) {
    std::fprintf(stderr, "search_stage_capture_fuzz: check at line %d failed\n", line);
    __builtin_trap();
}
#define Fail() FailAt(__LINE__)

fuzz_positions::EngineMoves Moves;
Sashite Buf[StageListCapacity + Guard];

void FillGuard() {
    for (int i = StageListCapacity; i < StageListCapacity + Guard; ++i) Buf[i].from_x = 99;
}

void CheckGuard() {
    for (int i = StageListCapacity; i < StageListCapacity + Guard; ++i)
        if (Buf[i].from_x != 99) Fail();
}

// One of the engine's moves of the position, with fields that match the
// board (a king may step onto an attacked square: the search refuses such a
// move after making it).
void CheckMove(const Kyokumen& k, const Sashite& m) {
    if (m.promote > 1 || m.flags != 0) Fail();
    if (Moves.Has(m)) return;
    std::fprintf(stderr, "%s: %s is not a move of the position\n", KyokumenToSfen(k).c_str(), SashiteToUsi(m).c_str());
    Fail();
}

void CheckArray(const Kyokumen& k, const Sashite* r, int n) {
    if (r != Buf || n < 0 || n > StageListCapacity) Fail();
    for (int i = 0; i < n; ++i) CheckMove(k, Buf[i]);
    CheckGuard();
}

void CheckList(const Kyokumen& k, const Sashite* head, int n) {
    if (n < 0 || n > StageListCapacity || (head == nullptr) != (n == 0)) Fail();
    if (head && head != Buf) Fail();
    int seen = 0;
    const Sashite* prev = nullptr;
    for (const Sashite* m = head; m; m = m->next) {
        if (m->prev != prev || seen >= n) Fail();
        CheckMove(k, *m);
        prev = m;
        ++seen;
    }
    if (seen != n) Fail();
    CheckGuard();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 6) return 0;
    static const bool lists_ready = (InitChangedSquareLists(), true);
    (void)lists_ready;
    ExchangeKey = 0;
    ChangedSquarePly = 0;
    Kyokumen k;
    std::string error;
    if (!KyokumenFromSfen(Starts[data[0] % StartCount], &k, &error, SfenOpponentInCheck::Allow)) Fail();
    Sashite before_last{}, last{};
    bool have_two = false;
    const std::size_t plies = size - 6 < MaxPlies ? size - 6 : MaxPlies;
    for (std::size_t i = 0; i < plies; ++i) {
        const bool final_ply = i + 1 == plies;
        before_last = last;
        if (!fuzz_positions::PlayByte(&k, data[6 + i], false, final_ply ? 1 : 0, &last)) break;
        have_two = i >= 1;
    }
    switch (data[1] % 3) {
    case 1:
        if (have_two) ExchangeKey = CalcExchangeKeyAndLines(k, before_last, last);
        break;
    case 2:
        ExchangeKey = std::uint32_t(data[2]) | std::uint32_t(data[3]) << 8 | std::uint32_t(data[4]) << 16 |
                      std::uint32_t(data[5]) << 24;
        break;
    default: break;
    }
    Moves.Fill(k);
    const Kyokumen saved = k;
    const std::uint32_t key = ExchangeKey;
    // One game stage per input (its thresholds and piece values); every
    // number of plies beyond the horizon and every opening ply.
    {
        const int stage = data[1] / 3 % 3;
        EvalStage = stage;
        CopyStageTables(k, stage);
        for (int beyond = 0; beyond <= 3; ++beyond) {
            int n = -1;
            FillGuard();
            const Sashite* inner = GenInnerTacticsSashite(k, &n, beyond, Buf);
            CheckArray(k, inner, n);
            FillGuard();
            const Sashite* listed = GenSquareListSashite(k, &n, beyond, Buf);
            CheckArray(k, listed, n);
        }
        // Every square, and a few of the frame's.
        for (int i = 0; i < 81 + 4; ++i) {
            const int x = i < 81 ? i / 9 + 1 : (i - 81) * 10 / 3;
            const int y = i < 81 ? i % 9 + 1 : 10 - (i - 81) * 10 / 3;
            int n = -1;
            FillGuard();
            const Sashite* head = GenCaptureOnSquareSashite(k, &n, x, y, Buf);
            CheckList(k, head, n);
        }
        for (int depth = 2; depth <= 6; depth += 2) {
            int n = -1;
            FillGuard();
            const Sashite* head = GenDiscoveredSashite(k, &n, depth, Buf);
            CheckList(k, head, n);
        }
        for (int ply = 1; ply <= 3; ++ply) {
            int n = -1;
            FillGuard();
            const Sashite* head = GenOpeningTacticsSashite(k, before_last, last, ply, &n, Buf);
            CheckList(k, head, n);
        }
    }
    if (!KyokumenDifference(saved, k).empty() || ExchangeKey != key) Fail();
    return 0;
}
