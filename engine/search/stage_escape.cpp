// The escape and interposition stages: GenNigeSashite, GenAigomaUchiSashite.
#include "engine/search/stage_escape.h"

#include <cstdint>

#include "engine/board/domove.h"
#include "engine/search/koukan.h"
#include "engine/search/search.h"
#include "engine/search/stage_list.h"
#include "engine/search/stage_moves.h"
#include "engine/search/stage_piece.h"
#include "engine/search/stage_support.h"

using stage::MoveOut;

namespace {

// An exchange worth this much or more makes a square threatened.
constexpr int ThreatThreshold = 100;

// The interposition list's duplicate filter: slot stamps, valid for one
// call (SearchNodeCount + InterposeStampBase).
constexpr int InterposeStampSlots = 256;
constexpr int InterposeStampBase = 1975;
// Stamps are never cleared. A stale slot that happens to equal the current stamp costs only a scan
// of the kept records, since SameInterpose makes the final decision.
int InterposeStamps[InterposeStampSlots];

bool SameInterpose(const Sashite& a, const Sashite& b) {
    const bool pa = a.from_x == SashitePassX, pb = b.from_x == SashitePassX;
    if (pa || pb) return pa && pb;
    if (a.to_x != b.to_x || a.to_y != b.to_y || a.from_x != b.from_x) return false;
    // A drop has no origin square, so from_y counts only for board moves; my_koma tells two drops
    // on one cell apart.
    if (a.from_x != 0 && a.from_y != b.from_y) return false;
    return a.promote == b.promote && a.my_koma == b.my_koma && a.his_koma == b.his_koma;
}

Sashite* Finish(Sashite* buf, int n, int* count) {
    *count = n;
    return LinkSashiteBuffer(buf, n);
}

// The cheapest kind in hand (pawn first), and, when that is the pawn, the
// most valuable kind from rook to lance; 0 for none.
void InterposeKinds(const Kyokumen& pos, int side, int* k1, int* k2) {
    *k1 = *k2 = 0;
    // Kind codes fall as value rises, so counting down from the pawn meets the cheapest first.
    // With a silver and a rook in hand k1 is the silver and k2 stays 0; add a pawn and k1 is the
    // pawn, k2 the rook.
    for (int kind = KomaFU; kind >= KomaHISHA && !*k1; --kind)
        if (pos.mochigoma[side][kind] > 0) *k1 = kind;
    if (*k1 != KomaFU) return;
    for (int kind = KomaHISHA; kind <= KomaKYOU && !*k2; ++kind)
        if (pos.mochigoma[side][kind] > 0) *k2 = kind;
}

// Whether side may drop kind on rank y at all here.
bool DropRankAllowed(int side, int kind, int y) {
    // Ranks count from the far edge, where a pawn or lance could never move again; a knight needs
    // two ranks ahead of it.
    const int far = squares::FarRank(side, y);
    if (kind == KomaFU || kind == KomaKYOU) return far > 1;
    if (kind == KomaKEI) return far > 2;
    return true;
}

}  // namespace

int IsThreatenedSquare(const Kyokumen& pos, int x, int y) {
    if (!squares::OnBoard(x, y)) return 0;
    const int s = pos.teban, o = s ^ 1;
    const int code = pos.CodeAt(x, y);
    const bool empty = pos.BanAt(x, y) == NumberNASHI;
    // InCamp(o, y) is the zone where o promotes, which is s's own camp.
    if (empty ? !squares::InCamp(o, y) : !IsKomaOf(code, s)) return 0;
    if (stage::Total(pos, o, x, y) == 0) return 0;
    // The newest record sits one below ChangedSquarePly. With no record in range, no square counts
    // as threatened.
    const int p = ChangedSquarePly - 1;
    if (p < 0 || p >= ChangedSquarePlies) return 0;
    const ChangedSquare& c = ChangedSquareList.squares[p][KikiIndex(x, y)];
    if (!(c.count_change[s] < 0 || c.count_change[o] > 0)) return 0;
    // The exchange is the costliest test, so it comes after all the cheap rejections. An empty
    // square offers no first victim.
    const int victim = empty ? 0 : KomaNoOwner(code);
    return CalcKoukanValue(pos, o, victim, x, y, 0, nullptr) >= ThreatThreshold;
}

Sashite* GenNigeSashite(const Kyokumen& pos, int* count, int r, int avoid_x, int avoid_y, Sashite* buf, int capacity) {
    const int s = pos.teban;
    int n = 0;
    for (int x = 1; x <= 9; ++x) {
        for (int y = 1; y <= 9; ++y) {
            // IsThreatenedSquare also accepts empty camp squares, which have no piece to move
            // away.
            if (pos.BanAt(x, y) == NumberNASHI || !IsThreatenedSquare(pos, x, y)) continue;
            if (pos.CodeAt(x, y) == (KomaFU | KomaOwnerBit(s))) continue;
            n += GenKomaNigeSashite(pos, x, y, r, 1, avoid_x, avoid_y, buf + n, capacity - n);
        }
    }
    return Finish(buf, n, count);
}

Sashite* GenAigomaUchiSashite(const Kyokumen& pos, int* count, int r, Sashite* buf, int capacity) {
    const int s = pos.teban, o = s ^ 1;
    int k1, k2;
    InterposeKinds(pos, s, &k1, &k2);
    MoveOut out{buf, capacity};
    for (int x = 1; x <= 9; ++x) {
        for (int y = 1; y <= 9; ++y) {
            if (!IsThreatenedSquare(pos, x, y)) continue;
            // The callee writes straight behind the records already in buf, so its result must be
            // added to out.count before AddDrop or AddMove appends again.
            out.count += GenSemeSashite(pos, x, y, r, 3, 1, buf + out.count, capacity - out.count);
            const EffectEntry& t = pos.KikiAt(x, y);
            // The loop runs to total, not direct, so attackers lined up behind another piece are
            // looked at too; occupied cells on their way are skipped below.
            for (int i = 0; i < t.total[o]; ++i) {
                const KomaEntry& a = pos.koma[t.attackers[o][i]];
                const int kind = KomaNoOwner(a.code);
                if (kind != KomaHISHA && kind != KomaKAKU && kind != KomaKYOU && kind != KomaRYU && kind != KomaUMA)
                    continue;
                const int d = DirectionFromTo(a.x, a.y, x, y);
                if (d < 0) continue;
                const Direction step = DirectionTable[d];
                // Visits only the cells strictly between: a rook on (5, 2) attacking (5, 6) gives
                // (5, 3), (5, 4) and (5, 5). An adjacent attacker gives none. The walk ends only
                // on reaching (x, y), so it relies on the d < 0 test above.
                for (int qx = a.x + step.dx, qy = a.y + step.dy; qx != x || qy != y; qx += step.dx, qy += step.dy) {
                    if (!stage::IsEmpty(pos, qx, qy) || stage::Direct(pos, s, qx, qy) == 0) continue;
                    // A second unpromoted pawn on a file is illegal, so k2 replaces the pawn
                    // there. A pawn barred by its rank has no such substitute, and the drop is
                    // left out.
                    const int kind_q = (k1 == KomaFU && pos.fu_file[s][qx] != 0) ? k2 : k1;
                    if (kind_q != 0 && DropRankAllowed(s, kind_q, qy) && !stage::ShutsInBishop(pos, s, qx, qy, r))
                        stage::AddDrop(&out, pos, s, kind_q, qx, qy);
                    // The moving piece gives up its own effect on the cell, so a second one is
                    // required to keep the blocker defended.
                    if (stage::Total(pos, s, qx, qy) > 1) {
                        const KomaEntry& m = pos.koma[pos.KikiAt(qx, qy).attackers[s][0]];
                        // Starting or ending in the zone is enough to promote, and only the
                        // promoting form is listed.
                        const bool promote =
                            squares::MayPromote(m.code) && (stage::InZone(s, m.y) || stage::InZone(s, qy));
                        stage::AddMove(&out, pos, m.x, m.y, qx, qy, promote);
                    }
                }
            }
        }
    }
    if (out.count == 0) return Finish(buf, 0, count);
    // Keep the first of equal records, linked in buffer order.
    const int stamp = SearchNodeCount + InterposeStampBase;
    Sashite* last = nullptr;
    int kept = 0;
    for (int i = 0; i < out.count; ++i) {
        Sashite& m = buf[i];
        // Equal records hash to the same slot, so a slot without this call's stamp proves the move
        // new and saves the scan.
        int& slot = InterposeStamps[StageByteStampSlot(m)];
        if (slot == stamp) {
            bool duplicate = false;
            for (const Sashite* k = last ? buf : nullptr; k && !duplicate; k = k == last ? nullptr : k->next)
                duplicate = SameInterpose(*k, m);
            if (duplicate) continue;
        }
        slot = stamp;
        // Skipped records stay in buf between the kept ones, so callers must follow next rather
        // than index up to *count.
        m.prev = last;
        m.next = nullptr;
        if (last) last->next = &m;
        last = &m;
        ++kept;
    }
    *count = kept;
    // The first record has nothing to duplicate and is always kept, so buf is the head of the
    // list.
    return buf;
}
