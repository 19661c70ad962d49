// Fuzz target: the piece, support and escape stage generators on positions
// from random games.
//
// Byte 0 picks a start position (the even start, positions with big hands,
// one in check), byte 1 the capacity of the capped calls and the game
// stage, and every
// following byte one ply: the move at that index among the pseudo-legal
// moves, skipping those that leave the mover in check.  In the position
// reached, every generator runs for every square, at every depth band and
// mode it reads, and each must write only moves of the engine's own
// generator with records that match the board, stop at its capacity, and
// leave the position unchanged.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/board/board.h"
#include "engine/search/evaluate.h"
#include "engine/search/search.h"
#include "engine/search/stage_escape.h"
#include "engine/search/stage_piece.h"
#include "engine/search/stage_support.h"
#include "tests/fuzz/fuzz_positions.h"

namespace {

const char* const Starts[] = {
    "startpos",
    "ln1g1g1nl/1r1s1k3/p1pppp1pp/6p2/1p7/2P6/PPSPPPP1P/7R1/LN1GKGSNL b BSPb 1",
    "4k4/9/4p4/9/9/9/9/9/4K4 b RBGSNLPrb3g3s3n3l16p 1",
    "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1",
    "4k4/9/9/9/4r4/9/9/9/4K4 b 2B2G2S2N2L9Pr2g2s2n2l9p 1",
    "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
};
constexpr int StartCount = sizeof Starts / sizeof Starts[0];
constexpr int MaxPlies = 24;
constexpr int Cap = 64;

fuzz_positions::EngineMoves Moves;

const Kyokumen* Current = nullptr;
const Sashite* CurrentMove = nullptr;

// A failed check prints the position and the move before aborting.
void Check(bool ok) {
    if (ok) return;
    if (Current) std::fprintf(stderr, "position %s\n", KyokumenToSfen(*Current).c_str());
    if (CurrentMove) std::fprintf(stderr, "move %s\n", SashiteToUsi(*CurrentMove).c_str());
    std::abort();
}

// One generator's output: every record a move of the engine's own
// generator whose fields match the board.
void CheckMoves(const Sashite* moves, int n, int capacity) {
    Check(n >= 0 && n <= capacity);
    for (int i = 0; i < n; ++i) {
        const Sashite& m = moves[i];
        CurrentMove = &m;
        Check(m.flags == 0);
        Check(Moves.Has(m));
    }
    CurrentMove = nullptr;
}

// Runs gen with a full buffer and, when it writes more than capacity, with
// the capped one: the capped output is the full output's beginning and
// nothing is written past it.
template <class Gen>
void Run(int capacity, Gen gen) {
    Sashite buf[Cap + 1];
    const int n = gen(buf, Cap);
    CheckMoves(buf, n, Cap);
    if (n <= capacity) return;
    Sashite capped[Cap + 1];
    std::memset(capped, 0xA5, sizeof(Sashite) * (capacity + 1));
    const int c = gen(capped, capacity);
    Check(c == capacity);
    for (int i = 0; i < c; ++i) Check(SameSashite(capped[i], buf[i]));
    const unsigned char* past = reinterpret_cast<const unsigned char*>(&capped[c]);
    for (std::size_t i = 0; i < sizeof(Sashite); ++i) Check(past[i] == 0xA5);
}

void CheckPosition(const Kyokumen& k, int capacity, int variant) {
    Current = &k;
    Moves.Fill(k);
    for (int x = 1; x <= 9; ++x) {
        for (int y = 1; y <= 9; ++y) {
            // The depth band and the mode vary with the square and the
            // input, so that every pair is met across the inputs.
            const int mix = x * 7 + y * 3 + variant;
            const int first = mix & 1;
            const int avoid_x = (mix & 2) ? x : 0, avoid_y = (mix & 2) ? y + TebanForward[k.teban] : 0;
            Run(capacity, [&](Sashite* b, int c) {
                return GenKomaNigeSashite(k, x, y, 3 + ((mix >> 2) & 1), first, avoid_x, avoid_y, b, c);
            });
            // The attacker's square on each diagonal (off the board too), and
            // squares on no diagonal.
            const bool bishop = KomaKind(k.CodeAt(x, y)) == KomaKAKU && k.BanAt(x, y) < KomaCount;
            for (int d = 0; d < 8 && bishop; ++d) {
                for (int dist = 1; dist <= 10; ++dist) {
                    const int a = x + DirectionTable[d].dx * dist, b = y + DirectionTable[d].dy * dist;
                    Run(capacity,
                        [&](Sashite* out, int c) { return GenKakuLineSashite(k, x, y, a, b, 3, dist & 1, out, c); });
                }
            }
            Run(capacity, [&](Sashite* out, int c) { return GenKakuLineSashite(k, x, y, x + 1, y + 2, 3, 0, out, c); });
            Run(capacity, [&](Sashite* b, int c) { return GenLineSlideSashite(k, x, y, b, c); });
            Run(capacity,
                [&](Sashite* b, int c) { return GenSemeSashite(k, x, y, 2 + ((mix >> 3) & 1), 7, first, b, c); });
            Run(capacity, [&](Sashite* b, int c) { return GenAttackedKomaSashite(k, x, y, b, c); });
        }
    }
    // The escape and interposition lists after the recorded last move.
    for (int r : {2, 3}) {
        Sashite buf[Cap + 1];
        int n = -1;
        const Sashite* first = GenNigeSashite(k, &n, r, variant % 10, variant % 7, buf, Cap);
        CheckMoves(buf, n, Cap);
        Check((first == nullptr) == (n == 0));
        Sashite capped[Cap + 1];
        std::memset(capped, 0xA5, sizeof(Sashite) * (capacity + 1));
        int c = -1;
        GenNigeSashite(k, &c, r, variant % 10, variant % 7, capped, capacity);
        Check(c == (n < capacity ? n : capacity));
        const unsigned char* past = reinterpret_cast<const unsigned char*>(&capped[capacity]);
        for (std::size_t i = 0; i < sizeof(Sashite); ++i) Check(past[i] == 0xA5);

        first = GenAigomaUchiSashite(k, &n, r, buf, Cap);
        int linked = 0;
        for (const Sashite* m = first; m; m = m->next, ++linked) CheckMoves(m, 1, 1);
        Check(linked == n && n <= Cap);
        std::memset(capped, 0xA5, sizeof(Sashite) * (capacity + 1));
        GenAigomaUchiSashite(k, &c, r, capped, capacity);
        Check(c <= capacity);
        past = reinterpret_cast<const unsigned char*>(&capped[capacity]);
        for (std::size_t i = 0; i < sizeof(Sashite); ++i) Check(past[i] == 0xA5);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    Kyokumen k;
    if (!KyokumenFromSfen(Starts[data[0] % StartCount], &k, nullptr)) std::abort();
    const int capacity = data[1] % 12;
    EvalStage = (data[1] >> 4) % 3;
    SearchNodeCount = data[0] * 7;
    for (size_t i = 2; i < size && i < 2 + MaxPlies; ++i) {
        // The last ply is recorded: the escape stages read its changes.
        const int record = i + 1 == size || i + 1 == 2 + MaxPlies;
        if (record) InitChangedSquareLists();
        Sashite played{};
        if (!fuzz_positions::PlayByte(&k, data[i], false, record, &played)) break;
    }
    const Kyokumen before = k;
    CheckPosition(k, capacity, data[size - 1]);
    Check(std::memcmp(&before, &k, sizeof k) == 0);
    return 0;
}
