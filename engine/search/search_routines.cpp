// The search's shared routines: node depths, the move lists and their
// sorts, refutation codes, stored-move validity and the path repetition
// rule.
#include "engine/search/search_shared.h"

#include "engine/board/domove.h"

// ---------------------------------------------------------------------------
int RefutationCode(const Sashite& m) {
    if (m.from_x == SashitePassX) return RefutationPass;
    const int fx = m.from_x > 0 ? m.from_x : 0;
    // A drop's origin is forced to (0, 0), so its code does not depend on what from_y holds.
    const int fy = m.from_x > 0 ? m.from_y : 0;
    // Two decimal digits per square keep each part at 99 or less, so the destination fits the low
    // byte and the origin the 7 bits below the mark. For (7, 7) to (7, 6) this gives 0x8000 + (77
    // << 8) + 76 = 52556. An origin of 99 at most also means that no board move sets all the pass
    // bits.
    return RefutationMark + ((fx * 10 + fy) << 8) + m.to_x * 10 + m.to_y;
}

bool DecodeRefutation(int code, int* fx, int* fy, int* tx, int* ty) {
    // A pass leaves the four outputs unwritten, so callers may read them only after false.
    if ((code & RefutationPassBits) == RefutationPassBits) return true;
    const int lo = code & 0xFF;         // the destination
    const int hi = (code >> 8) & 0x7F;  // the origin, without the mark
    *tx = lo / 10;
    *ty = lo % 10;
    *fx = hi / 10;
    *fy = hi % 10;
    return false;
}

int IsRefutationOf(int code, const Sashite& m) {
    if (m.from_x == SashitePassX) return (code & RefutationPassBits) == RefutationPassBits;
    return RefutationCode(m) == code;
}

// ---------------------------------------------------------------------------
int NodeDepth(int adjust, int extend) {
    // A positive adjust is not added to extend; the larger one counts. With adjust 2 and extend 1
    // the node gets IterationDepth + 2, with adjust -1 and extend 1 just IterationDepth.
    if (adjust > 0) return IterationDepth + (adjust >= extend ? adjust : extend);
    return IterationDepth + adjust + extend;
}

namespace {

// The list is the caller's array itself chained in index order, so it lives only as long as that
// array.
RootEntry* LinkEntries(RootEntry* entries, int n) {
    for (int i = 0; i < n; ++i) {
        entries[i].prev = i > 0 ? &entries[i - 1] : nullptr;
        entries[i].next = i + 1 < n ? &entries[i + 1] : nullptr;
    }
    return n > 0 ? entries : nullptr;
}

void InitEntry(RootEntry* e, Sashite* m, int stage) {
    e->move = m;
    e->value = 0;
    e->done = 0;
    e->stage = stage;
    e->depth_adjust = 0;
}

// Stable merge sort of a singly walked list by next; fixes prev at the end.
template <class Before>
RootEntry* MergeSort(RootEntry* list, Before before) {
    if (!list || !list->next) return list;
    // Split in two halves.
    RootEntry* slow = list;
    // fast starts one entry ahead so that two entries split 1 and 1. Starting both at list would
    // leave the right half empty and the recursion would never end.
    RootEntry* fast = list->next;
    while (fast && fast->next) {
        slow = slow->next;
        fast = fast->next->next;
    }
    RootEntry* right = slow->next;
    slow->next = nullptr;
    RootEntry* a = MergeSort(list, before);
    RootEntry* b = MergeSort(right, before);
    RootEntry head{};
    RootEntry* tail = &head;
    while (a && b) {
        // Take from the left half unless the right one must go strictly first.
        if (before(*b, *a)) {
            tail->next = b;
            b = b->next;
        } else {
            tail->next = a;
            a = a->next;
        }
        tail = tail->next;
    }
    // At most one half still has entries; they are sorted and linked already, so the whole rest is
    // attached at once.
    tail->next = a ? a : b;
    return head.next;
}

// The merge relinks next only, so until this pass runs prev still shows the order before the sort.
RootEntry* FixPrev(RootEntry* list) {
    RootEntry* prev = nullptr;
    for (RootEntry* e = list; e; e = e->next) {
        e->prev = prev;
        prev = e;
    }
    return list;
}

}  // namespace

RootEntry* MakeRootList(RootEntry* entries, Sashite* moves, int stage) {
    int n = 0;
    // entries needs one slot for each move in the chain.
    for (Sashite* m = moves; m; m = m->next) InitEntry(&entries[n++], m, stage);
    return LinkEntries(entries, n);
}

RootEntry* MakeRootListFromArray(RootEntry* entries, Sashite* moves, int count, int stage) {
    for (int i = 0; i < count; ++i) InitEntry(&entries[i], &moves[i], stage);
    return LinkEntries(entries, count);
}

RootEntry* SortRootListSente(RootEntry* list) {
    // The comparison must stay strict: values 30, 50, 30 become 50 and then the two 30s in their
    // old order.
    return FixPrev(MergeSort(list, [](const RootEntry& a, const RootEntry& b) { return a.value > b.value; }));
}

RootEntry* SortRootListGote(RootEntry* list) {
    return FixPrev(MergeSort(list, [](const RootEntry& a, const RootEntry& b) { return a.value < b.value; }));
}

RootEntry* UnlinkRootEntry(RootEntry* entry, RootEntry* first) {
    if (!entry) return first;
    // The entry's own links are left as they were; only its neighbours change.
    if (entry->prev) entry->prev->next = entry->next;
    if (entry->next) entry->next->prev = entry->prev;
    if (entry == first) first = entry->next;
    return first;
}

RootEntry* RemoveValuedEntries(RootEntry* list) {
    RootEntry* first = list;
    for (RootEntry* e = list; e;) {
        RootEntry* next = e->next;
        if (e->value == NoValueMark) first = UnlinkRootEntry(e, first);
        e = next;
    }
    return first;
}

RootEntry* MoveEntryToFront(RootEntry* entry, RootEntry* head) {
    if (!entry || entry == head) return head;
    // Unlinking has to come first, because it reads the links that the next lines overwrite. A, B,
    // C with C moved becomes C, A, B.
    head = UnlinkRootEntry(entry, head);
    entry->prev = nullptr;
    entry->next = head;
    if (head) head->prev = entry;
    return entry;
}

int RootListLength(const RootEntry* list) {
    int n = 0;
    for (; list; list = list->next) ++n;
    return n;
}

// ---------------------------------------------------------------------------
int IsSashiteStillValid(const Kyokumen& pos, const Sashite& m) {
    // Tests the move against the current board, hands and effect tables without making it. For a
    // board move, whether the mover's king ends up attacked is not tested here.
    const int s = pos.teban;
    const int o = s ^ 1;
    if (m.from_x == SashitePassX) {
        const KomaEntry& king = pos.koma[s];
        if (king.x < 1 || king.x > 9) return 1;
        // A pass cannot answer a check, so it is valid only while the opponent has no effect on
        // the king's square.
        return pos.KikiAt(king.x, king.y).total[o] == 0;
    }
    if (m.to_x < 1 || m.to_x > 9 || m.to_y < 1 || m.to_y > 9) return 0;
    const int dest = pos.CodeAt(m.to_x, m.to_y);
    if (m.from_x == 0) {
        const int kind = KomaKind(m.my_koma);
        // The range test on kind must precede its use as an index into mochigoma.
        if (kind < 1 || kind > 7 || !IsKomaOf(m.my_koma, s) || IsKomaPromoted(m.my_koma)) return 0;
        if (pos.mochigoma[s][kind] == 0 || dest != 0) return 0;
        // A second unpromoted pawn on the same file is not allowed.
        if (kind == KomaFU && pos.fu_file[s][m.to_x] != 0) return 0;
        // Side 0 moves toward smaller y, so a knight on rows 1 and 2, or a lance or pawn on row 1,
        // could never move again. The other side mirrors this with rows 8 and 9.
        if (s == 0) {
            if (kind == KomaKEI && m.to_y < 3) return 0;
            if ((kind == KomaKYOU || kind == KomaFU) && m.to_y < 2) return 0;
        } else {
            if (kind == KomaKEI && m.to_y > 7) return 0;
            if ((kind == KomaKYOU || kind == KomaFU) && m.to_y > 8) return 0;
        }
        return 1;
    }
    if (m.from_x < 1 || m.from_x > 9 || m.from_y < 1 || m.from_y > 9) return 0;
    // The destination must hold just what the stored move captured, or still be empty if it
    // captured nothing.
    if (dest != m.his_koma || IsKomaOf(dest, s)) return 0;
    const EffectEntry& e = pos.KikiAt(m.to_x, m.to_y);
    for (int i = 0; i < e.direct[s]; ++i) {
        const KomaEntry& a = pos.koma[e.attackers[s][i]];
        // Comparing the code as well as the square rejects the move when a different piece now
        // stands on its origin.
        if (a.x == m.from_x && a.y == m.from_y && a.code == m.my_koma) return 1;
    }
    return 0;
}

// ---------------------------------------------------------------------------
namespace {

// 1 when a SearchLine entry at plies first, first + 2, ... below ply matches.
template <class Test>
bool AnyEvery(int first, int ply, bool every, Test test) {
    // The step of 2 keeps to the moves of one side. An empty range yields true for every and false
    // otherwise.
    for (int p = first; p < ply; p += 2) {
        if (p < 0 || p >= SearchLineSize) continue;
        const bool t = test(p);
        if (every && !t) return false;
        if (!every && t) return true;
    }
    return every;
}

}  // namespace

PathRepetition PathRepetitionOutcome(const PathEntry& r, int ply, int gives_check, int in_check) {
    const int d = ply - r.ply;
    if (d <= 2) return PathRepetitionNone;
    // Odd distances are decided before the flag is looked at, so 3 is lost even with flag 0.
    if (d % 2 != 0) return PathRepetitionLost;
    if (r.flag == 0) return PathRepetitionNone;
    auto pass = [](int p) { return IsSearchLinePass(p); };
    auto checked = [](int p) { return SearchLineInCheckAt(p); };
    // From here d is even and at least 4. With r.ply 2 and ply 6, the opponent's moves are at
    // plies 3 and 5 and the mover's at 4; m itself is not read from SearchLine.
    if (AnyEvery(r.ply + 1, ply, false, pass)) return PathRepetitionLost;
    if (AnyEvery(r.ply + 2, ply, false, pass)) return PathRepetitionWon;
    // Perpetual check loses for the side giving it. The scan can start at r.ply + 3 because the
    // reply at r.ply + 1 faced the position that m now repeats, and gives_check already answers
    // for that one.
    if (gives_check) return AnyEvery(r.ply + 3, ply, true, checked) ? PathRepetitionLost : PathRepetitionDrawn;
    // The mirrored case: the mover was in check at each of its turns since r, the current one
    // being covered by in_check, so the opponent is the one checking perpetually.
    if (in_check && AnyEvery(r.ply + 2, ply, true, checked)) return PathRepetitionWon;
    return PathRepetitionDrawn;
}
