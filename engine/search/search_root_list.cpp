// The root list between depths: the futility filter, the cut by depth and
// the order of lance drops on one file; the legality filter of the root
// moves.
#include "engine/board/move_check.h"
#include "engine/board/domove.h"
#include "engine/board/escape.h"
#include "engine/board/in_check.h"
#include "engine/search/muda.h"
#include "engine/search/search_shared.h"

const RootCut RootCutTable[16] = {
    {593, 0}, {593, 0}, {593, 0}, {593, 0}, {593, 0}, {593, 593}, {593, 593}, {593, 0},
    {593, 0}, {593, 0}, {593, 0}, {5, 0},   {5, 0},   {5, 0},     {5, 0},     {5, 0},
};

RootEntry* RemoveFutileRootMoves(const Kyokumen& pos, RootEntry* list, int depth) {
    RootEntry* e = list;
    while (e) {
        RootEntry* next = e->next;
        if (IsMudaSashite(pos, *e->move, depth)) list = UnlinkRootEntry(e, list);
        e = next;
    }
    return list;
}

int CutRootList(const Kyokumen& pos, RootEntry* first, int depth) {
    if (!first) return 0;
    if (first->next) {
        RootEntry* rest = first->next;
        rest->prev = nullptr;
        rest = RemoveFutileRootMoves(pos, rest, depth);
        first->next = rest;
        if (rest) rest->prev = first;
    }
    const RootCut& cut = RootCutTable[depth < 0 ? 0 : depth > 15 ? 15 : depth];
    const int keep = cut.extra == 0 ? cut.keep : cut.keep + cut.extra;
    int n = 1;
    for (RootEntry* e = first; e->next; e = e->next, ++n) {
        if (n == keep) {
            e->next->prev = nullptr;
            e->next = nullptr;
            break;
        }
    }
    return n;
}

namespace {

bool IsLanceDrop(const Sashite& m) { return m.from_x == 0 && KomaKind(m.my_koma) == KomaKYOU; }

// Relinks e, which stands after at, directly before at; returns the first
// entry (first may be a later part of a longer list).
RootEntry* MoveEntryBefore(RootEntry* e, RootEntry* at, RootEntry* first) {
    first = UnlinkRootEntry(e, first);
    e->prev = at->prev;
    e->next = at;
    if (at->prev) at->prev->next = e;
    at->prev = e;
    return at == first ? e : first;
}

}  // namespace

RootEntry* ReorderLanceDrops(const Kyokumen& pos, RootEntry* list) {
    const int s = pos.teban;
    const int forward = TebanForward[s];  // toward the opponent
    for (RootEntry* e = list; e; e = e->next) {
        const Sashite& m = *e->move;
        if (!IsLanceDrop(m)) continue;
        const int x = m.to_x, y = m.to_y;
        const KomaCode ahead = pos.CodeAt(x, y + forward);
        if (ahead == KomaWAKU || !IsKomaOf(ahead, s ^ 1)) continue;
        // The first occupied cell behind the drop square, and the square b in
        // front of it: the furthest back a lance on this file still reaches
        // the piece from.
        const int behind = pos.line[BanCell(x, y)][ForwardDirection(s) ^ 2];
        const int by = pos.koma[behind].y + forward;
        if (by == y) continue;
        RootEntry* found = nullptr;
        for (RootEntry* f = e->next; f; f = f->next) {
            const Sashite& n = *f->move;
            if (!IsLanceDrop(n) || n.to_x != x) continue;
            const int back = (n.to_y - y) * -forward;     // > 0: further back than this drop
            const int beyond = (n.to_y - by) * -forward;  // > 0: behind b
            if (back > 0 && beyond <= 0) found = f;
        }
        if (found) list = MoveEntryBefore(found, e, list);
    }
    return list;
}

Sashite* RemoveIllegalRootMoves(Kyokumen* pos, Sashite* head, int* count) {
    for (Sashite* m = head; m;) {
        Sashite* next = m->next;
        if (!IsLegalSashite(pos, *m)) {
            head = UnlinkSashite(m, head);
            --*count;
        }
        m = next;
    }
    return head;
}
