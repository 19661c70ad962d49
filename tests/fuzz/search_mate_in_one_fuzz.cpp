// Positions from random games: the first byte picks a start position, each
// further byte one move (with bit 7 set a checking move when there is one).
// In the position reached the mate-in-one test must claim only real mates
// (by the reference rules generator) and, where its pretest lets the
// position through, find every one; the root list's back-and-forth filter,
// the stage lists' append filter, the late-move reductions and the pawn-push
// capture must keep to their lists and to the board; nothing may change the
// position.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/board/board.h"
#include "engine/search/mate_in_one.h"
#include "engine/search/stage_list.h"
#include "tests/fuzz/fuzz_positions.h"
#include "tests/search/mate_in_one_reference.h"

namespace {

const char* const StartSfens[] = {
    "startpos",
    "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
    "ln1g1g1nl/1r1s1k3/p1pppp1pp/6p2/1p7/2P6/PPSPPPP1P/7R1/LN1GKGSNL b BSPb 1",
    "4k4/9/4p4/9/9/9/9/9/4K4 b RBGSNLPrb3g3s3n3l16p 1",
    "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1",
    "3lkl3/3n1n3/1r1G1K3/9/9/9/9/9/9 b P 1",
};
constexpr int StartCount = sizeof(StartSfens) / sizeof(StartSfens[0]);
constexpr std::size_t MaxPlies = 64;

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

void CheckMateInOne(Kyokumen* k) {
    const Kyokumen before = *k;
    const int pretest = KingEscapePretest(*k);
    const int mate = IsMateInOne(k);
    Check(KyokumenDifference(before, *k).empty());
    if (!pretest) {
        Check(mate == 0);
        return;
    }
    Check((mate != 0) == mate_reference::HasMateInOne(*k));
}

void CheckListFilters(Kyokumen* k, const Sashite& a, const Sashite& b, std::uint8_t salt) {
    static Sashite buf[SashiteBufferSize];
    static RootEntry entries[StageListCapacity];
    int n = 0;
    Sashite* head = GenAllSashite(*k, &n, buf);
    if (n == 0) return;
    std::vector<Sashite*> all;
    for (Sashite* q = head; q; q = q->next) all.push_back(q);

    // The stage lists' filter: the generated moves in order, less the
    // back-and-forth replies and the tried moves, at most the capacity.
    std::vector<PackedMove> tried;
    for (std::size_t i = salt % 3; i < all.size() && tried.size() < TriedListCapacity; i += 3)
        tried.push_back(PackSashite(*all[i]));
    SearchPly = 1 + salt % 3;
    SearchNodeCount = salt;
    const int code = salt % 10;
    const int appended = AppendStageMoves(entries, head, code, tried.data(), int(tried.size()), a, b);
    Check(appended >= 0 && appended <= StageListCapacity);
    int e = 0;
    for (Sashite* q : all) {
        bool in_tried = false;
        for (PackedMove p : tried) in_tried = in_tried || p == PackSashite(*q);
        if (in_tried || IsBackAndForthMove(*q, a, b, SearchPly >= 2)) continue;
        if (e == StageListCapacity) break;
        Check(e < appended && entries[e].move == q && entries[e].stage == code);
        Check(entries[e].prev == (e ? &entries[e - 1] : nullptr));
        ++e;
    }
    Check(e == appended);
    if (appended) Check(entries[appended - 1].next == nullptr);

    // Late-move reductions: never more than one ply per threshold, later
    // entries never gain on earlier ones.
    if (appended) {
        const int ply = 1 + salt % 4;
        const int depth = ply + 1 + (salt >> 4) % 6;
        ReduceLateMoves(&entries[0], ply, depth, code);
        for (int i = 0; i < appended; ++i) {
            Check(entries[i].depth_adjust <= 1 && entries[i].depth_adjust >= -3);
            if (i) Check(entries[i].depth_adjust <= entries[i - 1].depth_adjust);
        }
    }

    // The root list's filter: removes exactly the back-and-forth moves.
    int count = n;
    Sashite* kept = RemoveRedundantMoves(head, &count, &a, &b);
    std::vector<Sashite*> left;
    for (Sashite* q = kept; q; q = q->next) left.push_back(q);
    Check(int(left.size()) == count);
    std::size_t j = 0;
    for (Sashite* q : all) {
        const bool removed = q->from_x != SashitePassX && IsBackAndForthMove(*q, a, b, true);
        if (removed) continue;
        Check(j < left.size() && left[j] == q);
        ++j;
    }
    Check(j == left.size());
}

void CheckPawnPush(const Kyokumen& k, const Sashite& b) {
    static Sashite buf[SashiteBufferSize];
    Sashite out{};
    if (!GenPawnPushCapture(k, b, &out)) return;
    int n = 0;
    bool generated = false;
    for (const Sashite* q = GenAllSashite(k, &n, buf); q; q = q->next) generated = generated || SameSashite(*q, out);
    Check(generated);
    Check(out.my_number == k.BanAt(out.from_x, out.from_y) && out.his_number == k.BanAt(out.to_x, out.to_y));
    Check(KomaNoOwner(out.my_koma) == KomaFU && out.his_koma == k.CodeAt(out.to_x, out.to_y));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static Kyokumen starts[StartCount];
    static bool ready = false;
    if (!ready) {
        for (int i = 0; i < StartCount; ++i) {
            std::string error;
            Check(KyokumenFromSfen(StartSfens[i], &starts[i], &error, SfenOpponentInCheck::Allow));
        }
        ready = true;
    }
    Kyokumen k = starts[data[0] % StartCount];
    std::vector<Sashite> played;
    for (std::size_t i = 1; i < size && i <= MaxPlies; ++i) {
        Sashite m{};
        if (!fuzz_positions::PlayByte(&k, data[i], true, 0, &m)) break;
        played.push_back(m);
    }

    const int saved_ply = SearchPly;
    const int saved_count = SearchNodeCount;
    CheckMateInOne(&k);
    const Kyokumen before = k;
    Sashite none{};
    none.from_x = none.to_x = -1;
    const Sashite a = played.size() >= 1 ? played[played.size() - 1] : none;
    const Sashite b = played.size() >= 2 ? played[played.size() - 2] : none;
    CheckListFilters(&k, a, b, data[size - 1]);
    CheckPawnPush(k, b);
    Check(KyokumenDifference(before, k).empty());
    SearchPly = saved_ply;
    SearchNodeCount = saved_count;
    return 0;
}
