// The long-mate solver's node operation: a depth-first proof-number search
// driven by proof-number thresholds.  Attacker nodes (OR) take every check
// as a child, group distant drops of one line piece, pass over non-promoting
// moves until a pawn-drop mate is met below and checks that only undo the
// last exchange, and prove one-move mates on the spot; defender nodes (AND)
// order their evasions, count all drops as one (their largest pn) and test
// each interposing drop for futility.  A mate by a pawn drop is no mate.
#include <algorithm>
#include <cstdlib>

#include "engine/board/domove.h"
#include "engine/board/escape.h"
#include "engine/board/in_check.h"
#include "engine/board/oute.h"
#include "engine/board/square_rules.h"
#include "engine/tsume/ktsume_internal.h"

namespace {

using squares::FarRank;
using squares::InCamp;
using squares::OnBoard;

// T.moves[i] and T.infos[i] describe the same child, while T.order[base + j] holds the absolute
// slot number of the child to try in place j.
KTsumeState& T = KTsumeData;

int Cheb(int x1, int y1, int x2, int y2) { return std::max(std::abs(x1 - x2), std::abs(y1 - y2)); }
int Sign(int v) { return (v > 0) - (v < 0); }

bool IsDrop(const Sashite& m) { return m.from_x == 0; }
bool IsPawnDrop(const Sashite& m) { return IsDrop(m) && KomaNoOwner(m.my_koma) == KomaFU; }
bool ByAttackerPawnDrop(const Sashite* m) { return m && IsPawnDrop(*m) && IsKomaOf(m->my_koma, KTsumeSides.attacker); }
// The drop class of a rook (0), bishop (1) or lance (2) drop; -1 otherwise.
int LineDropClass(const Sashite& m) {
    if (!IsDrop(m)) return -1;
    switch (KomaKind(m.my_koma)) {
    case KomaHISHA: return 0;
    case KomaKAKU: return 1;
    case KomaKYOU: return 2;
    default: return -1;
    }
}
bool DefenderKing(const Kyokumen& k, int* x, int* y) { return FindOu(k, KTsumeSides.defender, x, y); }

void NoteDepth(const KTsumeNode* node) {
    // The frame address falls as the recursion deepens, so the lowest one seen, set against
    // stack_root, tells how much stack was used.
    const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    if (here < T.stack_low) T.stack_low = here;
    if (node->ply > T.deepest_ply) T.deepest_ply = node->ply;
}

void Store(const KTsumeNode* node, int pn, int dn, const Sashite* move, int flag) {
    KTsumeStore(*node->key, pn, dn, move, flag);
}

void SetNumbers(KTsumeNode* node, int pn, int dn) {
    node->pn = pn;
    node->dn = dn;
}

// The numbers the table now holds for the node; the computed ones when the
// table refused the store.
void ReadBack(KTsumeNode* node, int pn, int dn) {
    int p, d, no_move, flag;
    // A hit may come from an entry with a comparable hand, so the parent can be given other
    // numbers than the ones just computed.
    if (KTsumeLookup(*node->key, &p, &d, &no_move, &flag) == NTsumeHitNone) {
        SetNumbers(node, pn, dn);
        return;
    }
    SetNumbers(node, p, d);
}

// ---------------------------------------------------------------------------
// Attacker nodes

// Child orders: a new child goes before the children equal to it.
bool OrBefore(const KTsumeChildInfo& a, const KTsumeChildInfo& b) {
    // The smallest pn goes first, being the check nearest to a proof: (pn 2, dn 5) comes before
    // (2, 7), and both before (3, 1). The score, a distance or -1 for a capture, breaks the
    // remaining ties.
    if (a.pn != b.pn) return a.pn < b.pn;
    if (a.dn != b.dn) return a.dn < b.dn;
    return a.score <= b.score;
}

bool AndBefore(const KTsumeChildInfo& a, const KTsumeChildInfo& b) {
    // Evasions scored 0 or less form the first group, smallest dn first because they are the
    // likeliest to refute the attack. The others follow by rising score, and there the larger dn
    // and then the larger pn go first.
    const bool a_first = a.score <= 0, b_first = b.score <= 0;
    if (a_first != b_first) return a_first;
    if (a_first) {
        if (a.dn != b.dn) return a.dn < b.dn;
        if (a.pn != b.pn) return a.pn < b.pn;
        return a.score <= b.score;
    }
    if (a.score != b.score) return a.score < b.score;
    if (a.dn != b.dn) return a.dn > b.dn;
    return a.pn >= b.pn;
}

template <typename Before>
void InsertChild(int base, int* count, int index, Before before) {
    // Insertion sort into the part of the order array that starts at the node's base; the node's n
    // slots leave room because each child is inserted at most once per set-up.
    int* order = &T.order[base];
    int at = 0;
    while (at < *count && !before(T.infos[index], T.infos[order[at]])) ++at;
    for (int j = *count; j > at; --j) order[j] = order[j - 1];
    order[at] = index;
    ++*count;
}

// Drops of one line piece from two or more squares away lead to much the same play, so each class
// adds its largest dn instead of the sum. Three distant rook drops with dn 4, 6 and 5 add 6, not
// 15; a rook drop next to the king is added in full.
struct OrSums {
    int min_pn = KTsumeInfinite;
    std::int64_t dn_sum = 0;
    int class_max[3] = {0, 0, 0};

    void Add(const Sashite& m, const KTsumeChildInfo& c) {
        const int cls = LineDropClass(m);
        if (cls >= 0 && c.score >= 2)
            class_max[cls] = std::max(class_max[cls], c.dn);
        else
            dn_sum += c.dn;
        min_pn = std::min(min_pn, c.pn);
    }
    int DnSum() const { return KTsumeSaturate(dn_sum + class_max[0] + class_max[1] + class_max[2], min_pn); }
};

bool Skipped(const Sashite& m, bool allow_non_promotion) {
    return !allow_non_promotion && KTsumeIsSkippedNonPromotion(m);
}

// The order is the proving move alone.
void ProvedBy(KTsumeNode* node, int base, int index, int* min_pn, int* dn_sum, int* count) {
    node->pawnFlag = 0;
    *min_pn = 0;
    *dn_sum = KTsumeInfinite;
    // OrProcedure takes the proving move from this first place when min_pn is 0, so it must be set
    // before the set-up returns early.
    T.order[base] = index;
    *count = 1;
}

// KTsumeSetupOrChildren.
void SetupOrChildren(Kyokumen* k, KTsumeNode* node, int base, int n, bool allow, int* min_pn, int* dn_sum, int* count) {
    // Asked once per node, since the answer depends on the position and not on the check; 0 spares
    // all the trial moves below.
    const int pre = KTsumeKingEscapePretest(*k);
    const Sashite* d = node->pathTop;
    // The path is linked backwards: d is the defender's last move and a the attacker's move before
    // it, the exchange that the undo rule looks at.
    const Sashite* a = d ? d->next : nullptr;
    const bool undo_rule = node->ply > 1 && a && IsKomaOf(a->my_koma, KTsumeSides.attacker);
    OrSums sums;
    *count = 0;
    for (int i = base; i < base + n; ++i) {
        Sashite& m = T.moves[i];
        KTsumeChildInfo& c = T.infos[i];
        c.score = KTsumeKingDistance(*k, m);
        c.key = *node->key;
        KTsumeUpdateKey(&c.key, &m);
        if (Skipped(m, allow)) continue;
        if (undo_rule && TsumeUndoesLastExchange(a, d, &m)) {
            // The check counts as disproved. Leaving it out of the sums here agrees with
            // OrNodeNumbers, where a dn of 0 adds nothing and an infinite pn cannot lower the
            // minimum.
            c.pn = KTsumeInfinite;
            c.dn = 0;
            continue;
        }
        int pn, dn, no_move, flag;
        const int hit = KTsumeLookup(c.key, &pn, &dn, &no_move, &flag);
        if (pn == 0) {
            // A proved entry without a move is a position where the king is mated at once. Reached
            // by a pawn drop that is forbidden, so the drop counts as disproved and the flag is
            // raised; a pawn drop with a longer mate behind it still proves the node.
            if (!(no_move && IsPawnDrop(m))) return ProvedBy(node, base, i, min_pn, dn_sum, count);
            node->pawnFlag = 1;
            pn = KTsumeInfinite;
            dn = 0;
        } else if (dn == 0) {
            pn = KTsumeInfinite;
        } else if (hit != NTsumeHitExact && pre && !KTsumeIsMatingMoveCandidate(*k, m)) {
            // The trial is made where KTsumeIsMatingMoveCandidate answers 0; its 1 marks a check
            // that the king is expected to take or walk away from. Such a check is left to the
            // normal search.
            DoSashite(k, m, 0);
            const bool mated = !HasOuteEscape(*k);
            UndoSashite(k, m, 0);
            if (mated) {
                // The mate is stored without a move even for a pawn drop: the entry describes the
                // position, and whoever reads it judges the move that led there.
                KTsumeStore(c.key, 0, KTsumeInfinite, nullptr, 0);
                if (!IsPawnDrop(m)) {
                    c.pn = 0;
                    c.dn = KTsumeInfinite;
                    return ProvedBy(node, base, i, min_pn, dn_sum, count);
                }
                node->pawnFlag = 1;
                pn = KTsumeInfinite;
                dn = 0;
            }
        }
        c.pn = pn;
        c.dn = dn;
        sums.Add(m, c);
    }
    *min_pn = sums.min_pn;
    *dn_sum = sums.DnSum();
    // A check can be searched only while its pn is below the threshold, so with threshold 5 and
    // min_pn 2 the order takes those up to pn 4. The rest stay in the sums.
    const int limit = std::max(node->pn - 1, *min_pn);
    for (int i = base; i < base + n; ++i)
        if (!Skipped(T.moves[i], allow) && T.infos[i].pn <= limit) InsertChild(base, count, i, OrBefore);
}

// KTsumeOrNodeNumbers: over every check the set-up counted.
void OrNodeNumbers(int base, int n, bool allow, int* min_pn, int* dn_sum) {
    // This walks the slots and not the order, because checks left out of the order for a high pn
    // still add to the node's dn.
    OrSums sums;
    for (int i = base; i < base + n; ++i)
        if (!Skipped(T.moves[i], allow)) sums.Add(T.moves[i], T.infos[i]);
    *min_pn = sums.min_pn;
    *dn_sum = sums.DnSum();
}

bool HasNonPromotion(int base, int n) {
    for (int i = base; i < base + n; ++i)
        if (KTsumeIsSkippedNonPromotion(T.moves[i])) return true;
    return false;
}

void OrProcedure(Kyokumen* k, KTsumeNode* node, int base, int n, int inherited) {
    // Non-promoting moves attack less than promoting ones and matter for avoiding a pawn-drop
    // mate, so they join once such a mate is known at or below this node.
    bool allow = inherited != 0;
    int min_pn, dn_sum, count;
    node->pawnFlag = inherited;
    SetupOrChildren(k, node, base, n, allow, &min_pn, &dn_sum, &count);
    int collected = inherited | node->pawnFlag;
    for (;;) {
        if (min_pn == 0) {
            SetNumbers(node, 0, KTsumeInfinite);
            node->pawnFlag = 0;
            Store(node, 0, KTsumeInfinite, &T.moves[T.order[base]], 0);
            return;
        }
        if (dn_sum == 0) {
            SetNumbers(node, KTsumeInfinite, 0);
            Store(node, KTsumeInfinite, 0, nullptr, inherited);
            return;
        }
        const int threshold = node->pn;
        if (threshold <= min_pn) {
            SetNumbers(node, min_pn, dn_sum);
            Store(node, min_pn, dn_sum, nullptr, inherited);
            return;
        }
        HashKey* const key = node->key;
        Sashite* const top = node->pathTop;
        ++node->attackerDepth;
        for (int j = 0; j < count; ++j) {
            const int i = T.order[base + j];
            Sashite& m = T.moves[i];
            KTsumeChildInfo& c = T.infos[i];
            DoSashite(k, m, 0);
            // The links let nodes below see the last exchange and whether a pawn drop gave the
            // check, so they must be set before the search.
            m.next = top;
            node->pathTop = &m;
            node->key = &c.key;
            SetNumbers(node, c.pn, c.dn);
            ++node->ply;
            // The node's own n slots are reserved during the search below; node->key and pathTop
            // point into them, so a deeper node must not overwrite them.
            node->slotsInUse += n;
            bool up = false;
            // The check is deepened in place, each round with its last pn plus 1 as threshold.
            // With threshold 6 and a child at pn 3 the first round gets 4; if it returns 5 the
            // next gets 6, and a result of 6 or more ends the loop.
            do {
                node->pn += 1;
                node->pawnFlag = 0;
                KTsumeSearch(k, node);
                up = KTsumeTimeUp();
                if (up) break;
                collected |= node->pawnFlag;
            } while (node->pn != 0 && node->dn != 0 && node->pn < threshold);
            --node->ply;
            node->slotsInUse -= n;
            c.pn = node->pn;
            c.dn = node->dn;
            // The move is taken back before the time-out is looked at, so the board is restored on
            // every way out.
            UndoSashite(k, m, 0);
            if (up || node->pn == 0) {
                node->key = key;
                node->pathTop = top;
                --node->attackerDepth;
                // Nothing is stored after a time-out, as the numbers of the interrupted search are
                // not a result.
                if (up) return;
                SetNumbers(node, 0, KTsumeInfinite);
                Store(node, 0, KTsumeInfinite, &m, 0);
                node->pawnFlag = 0;
                return;
            }
            min_pn = std::min(min_pn, node->pn);
        }
        node->key = key;
        node->pathTop = top;
        --node->attackerDepth;
        node->pawnFlag = collected;
        if (!inherited && collected && HasNonPromotion(base, n)) {
            // A pawn-drop mate was met below: a non-promoting move may now mate.
            inherited = collected;
            allow = true;
            // node->pn still holds the last child's number. SetupOrChildren and the next round
            // both read it as the threshold, so it has to be put back first. The retry happens
            // once, since inherited is now set.
            node->pn = threshold;
            SetupOrChildren(k, node, base, n, allow, &min_pn, &dn_sum, &count);
            collected |= node->pawnFlag;
            continue;
        }
        OrNodeNumbers(base, n, allow, &min_pn, &dn_sum);
        node->pawnFlag = collected;
        // The flag is stored with the numbers, so the next visit starts with the non-promoting
        // moves included.
        Store(node, min_pn, dn_sum, nullptr, collected);
        ReadBack(node, min_pn, dn_sum);
        return;
    }
}

// ---------------------------------------------------------------------------
// Defender nodes

struct AndSums {
    int min_dn = KTsumeInfinite;
    std::int64_t pn_sum = 0;
    // Drops share their largest pn: moves with pn 2 and 3 beside drops with 4, 6 and 1 give 2 + 3
    // + 6 = 11.
    int max_drop_pn = 0;

    void Add(const Sashite& m, const KTsumeChildInfo& c) {
        min_dn = std::min(min_dn, c.dn);
        if (IsDrop(m))
            max_drop_pn = std::max(max_drop_pn, c.pn);
        else
            pn_sum += c.pn;
    }
    int PnSum() const { return KTsumeSaturate(pn_sum + max_drop_pn, min_dn); }
};

// KTsumeSetupAndChildren.
void SetupAndChildren(const Kyokumen& k, KTsumeNode* node, int base, int n, AndSums* sums, int* count) {
    *count = 0;
    for (int i = base; i < base + n; ++i) {
        const Sashite& m = T.moves[i];
        KTsumeChildInfo& c = T.infos[i];
        c.key = *node->key;
        KTsumeUpdateKey(&c.key, &m);
        c.score = KTsumeChildScore(k, m);
        int no_move, flag;
        KTsumeLookup(c.key, &c.pn, &c.dn, &no_move, &flag);
        // A pawn-drop mate noted in a child's entry is passed up, so that attacker nodes above
        // learn of it without searching the child again.
        node->pawnFlag |= flag;
        // Proved evasions are left out of the sums and of the order; if all are proved, the pn sum
        // is 0 and min_dn stays infinite.
        if (c.pn != 0) sums->Add(m, c);
    }
    for (int i = base; i < base + n; ++i)
        if (T.infos[i].pn != 0) InsertChild(base, count, i, AndBefore);
}

// KTsumeAndNodeNumbers: over the order.
AndSums AndNodeNumbers(int base, int count) {
    // The order is enough here: evasions left out of it have pn 0, which adds nothing, and those
    // proved since then add nothing either.
    AndSums sums;
    for (int j = 0; j < count; ++j) {
        const int i = T.order[base + j];
        sums.Add(T.moves[i], T.infos[i]);
    }
    return sums;
}

// KTsumeExpand: the attacker's checks after the drop into the slots from
// `first`, the captures on the drop's square marked by a pn of 0 or more
// (others -1).  The count of generated moves (0 when they do not fit).
int Expand(const Kyokumen& k, const Sashite& drop, const HashKey& drop_key, int first) {
    const int n = KTsumeGenerateMoves(k, first);
    if (n <= 0) return 0;
    for (int i = first; i < first + n; ++i) {
        const Sashite& y = T.moves[i];
        KTsumeChildInfo& c = T.infos[i];
        // The -1 tells the two loops of MudaAi to pass over this check; its key and dn are not
        // filled in.
        c.pn = -1;
        if (y.to_x != drop.to_x || y.to_y != drop.to_y) continue;
        c.key = drop_key;
        KTsumeUpdateKeyCapture(&c.key, &y);
        int no_move;
        KTsumeLookup(c.key, &c.pn, &c.dn, &no_move, &c.score);  // score: the entry's flag
    }
    return n;
}

// KTsumeMudaAi: the defender's drop (slot `index` of the defender node's
// moves [base, base + n)) is made; node is the drop's record.
void MudaAi(Kyokumen* k, KTsumeNode* node, int base, int n, int index) {
    const Sashite& drop = T.moves[index];
    const int threshold = node->pn, dn = node->dn;
    int pn0, dn0, no_move, flag;
    KTsumeLookup(*node->key, &pn0, &dn0, &no_move, &flag);
    // A drop that is decided or has reached the threshold skips the capture test, and the
    // KTsumeSearch at the end hands back its numbers from the table.
    const bool open = pn0 != 0 && dn0 != 0 && pn0 < threshold;
    const int first = node->slotsInUse;
    // At a depth or slot limit no captures are generated, both loops are empty and KTsumeSearch
    // applies its own limits.
    const int generated =
        open && node->ply < KTsumeMaxPly && node->attackerDepth < KTsumeMaxAttackerDepth && first < KTsumeSlotLimit
            ? Expand(*k, drop, *node->key, first)
            : 0;
    // A capture already proved with the piece handed back settles the drop without any search.
    for (int i = first; i < first + generated; ++i) {
        if (T.infos[i].pn != 0) continue;
        SetNumbers(node, 0, KTsumeInfinite);
        Store(node, 0, KTsumeInfinite, &T.moves[i], T.infos[i].score);
        return;
    }
    for (int i = first; i < first + generated; ++i) {
        KTsumeChildInfo& c = T.infos[i];
        if (c.pn < 0 || c.pn > threshold || c.pn == KTsumeInfinite) continue;
        Sashite& y = T.moves[i];
        // Each capture gets one search with its own pn plus 1 as threshold, a cheap try before the
        // drop is searched as an ordinary move.
        SetNumbers(node, c.pn + 1, c.dn);
        // The board must match c.key, which was built with the captured piece taken out of the
        // attacker's hand, so the plain DoSashite would not do here.
        KTsumeDoSashiteToDefenderHand(k, y);
        HashKey* const key = node->key;
        Sashite* const top = node->pathTop;
        y.next = top;
        node->pathTop = &y;
        node->key = &c.key;
        node->slotsInUse += generated;
        ++node->ply;
        ++node->attackerDepth;
        node->pawnFlag = 0;
        KTsumeSearch(k, node);
        --node->attackerDepth;
        --node->ply;
        node->slotsInUse -= generated;
        node->key = key;
        node->pathTop = top;
        KTsumeUndoSashiteFromDefenderHand(k, y);
        if (KTsumeTimeUp()) return;
        if (node->pn == 0) {
            // Futile: every drop on this square is answered the same way.
            Store(node, 0, KTsumeInfinite, &y, 0);
            node->pawnFlag = 0;
            SetNumbers(node, 0, KTsumeInfinite);
            // Setting pn 0 makes AndProcedure pass over the other drops on this square, whatever
            // the piece, and takes them out of its final sum.
            for (int j = base; j < base + n; ++j) {
                const Sashite& other = T.moves[j];
                if (IsDrop(other) && other.to_x == drop.to_x && other.to_y == drop.to_y) {
                    T.infos[j].pn = 0;
                    T.infos[j].dn = KTsumeInfinite;
                }
            }
            return;
        }
    }
    // The capture searches have overwritten the node's numbers, so the threshold and dn are put
    // back before the drop is searched in the ordinary way.
    SetNumbers(node, threshold, dn);
    KTsumeSearch(k, node);
}

void AndProcedure(Kyokumen* k, KTsumeNode* node, int base, int n, int inherited) {
    node->pawnFlag = inherited;
    AndSums sums;
    int count;
    SetupAndChildren(*k, node, base, n, &sums, &count);
    int collected = node->pawnFlag;
    const int pn_sum = sums.PnSum();
    if (sums.min_dn == 0) {
        SetNumbers(node, KTsumeInfinite, 0);
        Store(node, KTsumeInfinite, 0, nullptr, collected);
        return;
    }
    if (pn_sum == 0) {
        SetNumbers(node, 0, KTsumeInfinite);
        node->pawnFlag = 0;
        // Any move will do for the proof, but one must be given: a proved entry without a move is
        // read as mated at once, which after a pawn drop would turn the proof into a disproof.
        Store(node, 0, KTsumeInfinite, &T.moves[base], 0);
        return;
    }
    const int threshold = node->pn;
    if (threshold <= pn_sum) {
        SetNumbers(node, pn_sum, sums.min_dn);
        Store(node, pn_sum, sums.min_dn, nullptr, collected);
        return;
    }
    // The budget is what the others leave to one child. With threshold 10, moves at pn 2 and 3 and
    // drops of at most 4, it starts at 1; the first move gets 1 + 2 = 3, the second, once the
    // first is proved, 3 + 3 = 6, and the drops 6 + 4 = 10.
    int budget = threshold - pn_sum;
    bool first_drop = true;
    HashKey* const key = node->key;
    Sashite* const top = node->pathTop;
    for (int j = 0; j < count; ++j) {
        const int i = T.order[base + j];
        Sashite& m = T.moves[i];
        KTsumeChildInfo& c = T.infos[i];
        const bool drop = IsDrop(m);
        if (drop) {
            // The drops entered the sum once, by their largest pn, so that share is given back
            // once, at the first drop.
            if (first_drop) budget += sums.max_drop_pn;
            first_drop = false;
            // An earlier drop on the same square was found futile and MudaAi marked this one
            // proved.
            if (c.pn == 0) continue;
        } else {
            budget += c.pn;
        }
        DoSashite(k, m, 0);
        m.next = top;
        node->pathTop = &m;
        node->key = &c.key;
        SetNumbers(node, c.pn, c.dn);
        bool up = false;
        // The threshold rises one step above the last pn each round, until the evasion is decided
        // or its pn has used up the budget.
        for (int t = c.pn + 1; t <= budget; t = node->pn + 1) {
            node->pn = t;
            node->slotsInUse += n;
            node->pawnFlag = 0;
            ++node->ply;
            if (drop)
                MudaAi(k, node, base, n, i);
            else
                KTsumeSearch(k, node);
            up = KTsumeTimeUp();
            --node->ply;
            node->slotsInUse -= n;
            if (up) break;
            collected |= node->pawnFlag;
            if (node->pn == 0 || node->dn == 0) break;
        }
        c.pn = node->pn;
        c.dn = node->dn;
        UndoSashite(k, m, 0);
        node->key = key;
        node->pathTop = top;
        // The caller sees the same time-out through KTsumeTimeUp, so the unfinished numbers are
        // neither stored nor used.
        if (up) return;
        // One evasion that cannot be mated refutes the whole node, so the rest need no search.
        if (node->dn == 0) {
            SetNumbers(node, KTsumeInfinite, 0);
            Store(node, KTsumeInfinite, 0, &m, collected);
            node->pawnFlag = collected;
            return;
        }
        // An undecided evasion has used its budget, which brings the node's sum up to the
        // threshold; the later evasions wait for a visit with a higher one.
        if (node->pn != 0) break;
    }
    const AndSums after = AndNodeNumbers(base, count);
    const int sum = after.PnSum();
    node->pawnFlag = collected;
    if (sum == 0) {
        node->pawnFlag = 0;
        Store(node, 0, KTsumeInfinite, &T.moves[base], 0);
    } else {
        Store(node, sum, after.min_dn, nullptr, collected);
    }
    ReadBack(node, sum, after.min_dn);
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared pieces

bool KTsumeTimeUp() {
    // Once set, the time-out holds for all later calls, so each level of the recursion can ask
    // again while it unwinds.
    if (T.timed_out) return true;
    ++TsumeNodeCount;
    if (T.node_budget > 0 && TsumeNodeCount >= T.node_budget) {
        T.timed_out = true;
        return true;
    }
    if (TsumeNodeCount % TsumeTimeCheckInterval != 0) return false;
    // The limit is read anew at each check because another thread may set it to 0, and that stops
    // the solve whatever the phase's share is.
    const int limit = T.time_limit.load(std::memory_order_relaxed);
    const int share = T.phase_limit_cs < 0 ? limit : T.phase_limit_cs;
    // The unsigned difference stays right when the millisecond clock wraps: a start 6 ms before
    // the wrap and a reading of 10 give 16 ms, which is 1 in units of 0.01 s.
    const auto elapsed =
        static_cast<std::uint32_t>(static_cast<std::uint32_t>(NTsumeClockMs()) - T.phase_start_ms) / 10;
    if (limit > 0 && elapsed <= static_cast<std::uint32_t>(share)) return false;
    --TsumeNodeCount;
    T.timed_out = true;
    return true;
}

int KTsumeGenerateMoves(const Kyokumen& k, int first) {
    int n = 0;
    const int s = k.teban;
    if (s != KTsumeSides.attacker)
        GenOuteEscapeSashite(k, &n, T.generated);
    else if (IsOute(k, s))
        GenOuteEscapeOuteSashite(k, &n, T.generated);
    else
        GenOuteSashite(k, &n, T.generated);
    // The list goes to the scratch buffer first, so one that does not fit is refused before a slot
    // is written. A node just below the slot limit, at 124949, has 51 slots left and a list of 52
    // gives -1.
    if (first < 0 || n > KTsumeSlotCount - first) return -1;
    std::copy(T.generated, T.generated + n, T.moves + first);
    return n;
}

int KTsumeSaturate(std::int64_t sum, int other_min) {
    // Sums up to 32763 are kept and larger ones become 32764, above every threshold yet below the
    // mark of a disproof. Infinite comes out only for a sum of at least 32767 when the other
    // number's minimum is 0, so a big sum alone does not pass for a decided node.
    if (sum <= KTsumeSumLimit) return static_cast<int>(sum);
    return sum >= KTsumeInfinite && other_min == 0 ? KTsumeInfinite : KTsumeSumCap;
}

bool KTsumeIsSkippedNonPromotion(const Sashite& m) {
    // Rook, bishop and pawn lose nothing by promoting, and a lance loses nothing where FarRank is
    // 2. Silvers and knights change the way they attack, so their non-promoting moves stay in the
    // list.
    if (IsDrop(m) || m.from_x < 1 || m.promote || IsKomaPromoted(m.my_koma)) return false;
    const int side = IsKomaOf(m.my_koma, SENTE) ? SENTE : GOTE;
    switch (KomaKind(m.my_koma)) {
    case KomaHISHA:
    case KomaKAKU:
    case KomaFU: return InCamp(side, m.from_y) || InCamp(side, m.to_y);
    case KomaKYOU: return FarRank(side, m.to_y) == 2;
    default: return false;
    }
}

int KTsumeKingDistance(const Kyokumen& k, const Sashite& m) {
    // Captures get -1 and so win ties in the child order, other moves get 0, and a rook, bishop or
    // lance drop its distance, so that near drops are tried before far ones.
    if (m.his_koma != KomaNASHI) return -1;
    int kx, ky;
    if (LineDropClass(m) < 0 || !DefenderKing(k, &kx, &ky)) return 0;
    return Cheb(m.to_x, m.to_y, kx, ky);
}

namespace {

// Around the king in the order (0, +1), (+1, +1), (+1, 0), (+1, -1), (0, -1),
// (-1, -1), (-1, 0), (-1, +1), the rank step turned for sente's attacks.
constexpr int AroundSteps[8][2] = {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};

// The king's neighbours each piece covers from direction d.
constexpr std::uint8_t RookMask[8] = {0x92, 0, 0x4a, 0, 0x29, 0, 0xa4, 0};
constexpr std::uint8_t BishopMask[8] = {0, 0x20, 0, 0x80, 0, 0x02, 0, 0x08};
constexpr std::uint8_t GoldMask[8] = {0x82, 0x05, 0x0b, 0x14, 0x7c, 0x50, 0xb1, 0x41};
constexpr std::uint8_t SilverMask[8] = {0x44, 0, 0x13, 0x14, 0x44, 0x50, 0x91, 0};
constexpr std::uint8_t LanceMask[8] = {0, 0, 0, 0, 0x01, 0, 0, 0};
constexpr std::uint8_t DragonMask[8] = {0xd6, 0x8d, 0x5b, 0x36, 0x6d, 0xd8, 0xb5, 0x63};
constexpr std::uint8_t HorseMask[8] = {0xc6, 0x25, 0x1b, 0x94, 0x6c, 0x52, 0xb1, 0x49};

const std::uint8_t* DropMask(int kind) {
    switch (kind) {
    case KomaHISHA: return RookMask;
    case KomaKAKU: return BishopMask;
    case KomaKIN: return GoldMask;
    case KomaGIN: return SilverMask;
    case KomaKYOU: return LanceMask;
    default: return nullptr;  // knights, pawns: no drop next to the king mates
    }
}

const std::uint8_t* MoveMask(int code) {
    switch (code) {
    case KomaRYU: return DragonMask;
    case KomaUMA: return HorseMask;
    case KomaNARIGIN:
    case KomaNARIKEI:
    case KomaNARIKYOU:
    case KomaTOKIN: return GoldMask;
    case KomaHISHA:
    case KomaKAKU:
    case KomaKIN:
    case KomaGIN:
    case KomaKYOU: return DropMask(code);
    default: return nullptr;
    }
}

bool AroundSquare(const Kyokumen& k, int e, int* x, int* y) {
    int kx, ky;
    // Without a defender's king there is no neighbour square, so the pretest finds nothing and
    // answers 0.
    if (!DefenderKing(k, &kx, &ky)) return false;
    const int turn = KTsumeSides.attacker == SENTE ? -1 : 1;
    *x = kx + AroundSteps[e][0];
    *y = ky + AroundSteps[e][1] * turn;
    return OnBoard(*x, *y);
}

}  // namespace

int KTsumeKingEscapePretest(const Kyokumen& k) {
    const int a = KTsumeSides.attacker, d = KTsumeSides.defender;
    // A set bit means the square in that direction is closed to the king: off the board, held by
    // its own piece or attacked.
    int escape = 0;
    for (int e = 0; e < 8; ++e) {
        int x, y;
        if (!AroundSquare(k, e, &x, &y) || IsKomaOf(k.CodeAt(x, y), d) || k.KikiAt(x, y).direct[a] > 0)
            escape |= 1 << e;
    }
    for (int e = 0; e < 8; ++e) {
        int x, y;
        if (!AroundSquare(k, e, &x, &y)) continue;
        const int code = k.CodeAt(x, y);
        const EffectEntry& ef = k.KikiAt(x, y);
        // The mating piece must stand on a guarded square that no other defender covers; the king
        // itself accounts for one defending effect, so 2 means that another piece could take.
        if (IsKomaOf(code, a) || ef.direct[a] == 0 || ef.direct[d] >= 2) continue;
        if (code == KomaNASHI)
            for (int kind = KomaHISHA; kind <= KomaKYOU; ++kind) {
                // The piece's coverage and the closed squares must together fill all eight bits.
                // With escape at 0xfc the king has directions 0 and 1 left, so the mask needs both
                // of those bits. Direction e is closed already, being guarded.
                const std::uint8_t* mask = DropMask(kind);
                if (k.mochigoma[a][kind] && mask && (mask[e] | escape) == 0xff) return 1;
            }
        // A piece moving to the square no longer guards it, so a second attacker is needed to
        // protect it there.
        if (ef.direct[a] < 2) continue;
        for (int j = 0; j < ef.direct[a]; ++j) {
            const KomaEntry& p = k.koma[ef.attackers[a][j]];
            int cls = KomaNoOwner(p.code);
            // Promotion is assumed wherever the move starts or ends in the promotion zone.
            if (squares::MayPromote(p.code) && (InCamp(a, p.y) || InCamp(a, y))) cls |= KomaNARI;
            const std::uint8_t* mask = MoveMask(cls);
            if (mask && (mask[e] | escape) == 0xff) return 1;
        }
    }
    // A 0 does not rule out a mate, since knights for one are not looked at; it only leaves the
    // mate to be found by the normal search.
    return 0;
}

int KTsumeIsMatingMoveCandidate(const Kyokumen& k, const Sashite& m) {
    const int a = KTsumeSides.attacker, d = KTsumeSides.defender;
    int kx, ky;
    if (!DefenderKing(k, &kx, &ky)) return 1;
    const bool next_to = Cheb(m.to_x, m.to_y, kx, ky) == 1;
    const EffectEntry& at = k.KikiAt(m.to_x, m.to_y);
    // With a total of 1 the moving piece is the sole attacker of the square next to the king, so
    // nothing protects it there. Other board moves go to the trial.
    if (!IsDrop(m)) return next_to && at.total[a] == 1 ? 1 : 0;
    if (next_to && at.direct[a] == 0) return 1;
    const int kind = KomaKind(m.my_koma);
    // Other drops answer 0 and are tried out. A rook next to the king is among them because it
    // also covers squares beside the king, which the line test below does not take into account.
    if (kind != KomaKEI && kind != KomaKAKU && kind != KomaKYOU && !(kind == KomaHISHA && !next_to)) return 0;
    const bool line = kind != KomaKEI;
    const int sx = Sign(m.to_x - kx), sy = Sign(m.to_y - ky);
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            // A line piece covers the king's neighbours towards it and straight behind the king,
            // so those two are left out. For a rook dropped three squares away on the king's file
            // the other six are examined; for a knight all eight are.
            if ((!dx && !dy) || (line && ((dx == sx && dy == sy) || (dx == -sx && dy == -sy)))) continue;
            const int x = kx + dx, y = ky + dy;
            if (OnBoard(x, y) && !IsKomaOf(k.CodeAt(x, y), d) && k.KikiAt(x, y).direct[a] == 0) return 1;
        }
    return 0;
}

int KTsumeChildScore(const Kyokumen& k, const Sashite& m) {
    const int a = KTsumeSides.attacker, d = KTsumeSides.defender;
    if (!IsDrop(m)) {
        const int kind = KomaKind(m.my_koma);
        // This test comes before the one for captures, so a capture that declines promotion scores
        // 1 and is put in the later group, not -2.
        if (!IsKomaPromoted(m.my_koma) && kind != KomaKIN && kind != KomaOU && !m.promote &&
            (InCamp(d, m.from_y) || InCamp(d, m.to_y)))
            return 1;
        return m.his_koma != KomaNASHI ? -2 : 0;
    }
    int kx, ky;
    if (!DefenderKing(k, &kx, &ky)) return 0;
    const EffectEntry& at = k.KikiAt(m.to_x, m.to_y);
    const int distance = Cheb(m.to_x, m.to_y, kx, ky);
    // A drop that the defender covers better scores 0 and is tried early. Otherwise it scores its
    // distance: attacked once, undefended and two squares away gives 2, while next to the king,
    // with one effect on each side, it gives 0.
    if (at.direct[a] < at.direct[d]) return 0;
    if (at.direct[a] == at.direct[d] && distance == 1) return 0;
    return distance;
}

void KTsumeDoSashiteToDefenderHand(Kyokumen* k, const Sashite& s) {
    DoSashite(k, s, 0);
    // DoSashite has put the piece into the attacker's hand, and it is moved on from there.
    // KTsumeUpdateKeyCapture does the same to the key, and the two must stay in step.
    if (s.his_koma != KomaNASHI) TsumeMoveHand(k, KTsumeSides.attacker, KTsumeSides.defender, KomaKind(s.his_koma) & 7);
}

void KTsumeUndoSashiteFromDefenderHand(Kyokumen* k, const Sashite& s) {
    // The reverse order matters: UndoSashite expects the captured piece back in the attacker's
    // hand.
    if (s.his_koma != KomaNASHI) TsumeMoveHand(k, KTsumeSides.defender, KTsumeSides.attacker, KomaKind(s.his_koma) & 7);
    UndoSashite(k, s, 0);
}

void KTsumeSearch(Kyokumen* k, KTsumeNode* node) {
    // The early returns leave node->pn at the threshold that was handed in, so the caller sees an
    // undecided node that has reached it, and its loop still moves on by one each round.
    if (node->attackerDepth >= KTsumeMaxAttackerDepth || node->ply >= KTsumeMaxPly) return;
    if (KTsumeTimeUp()) return;
    NoteDepth(node);
    if (node->slotsInUse >= KTsumeSlotLimit) return;
    int pn, dn, no_move, entry_flag;
    KTsumeLookup(*node->key, &pn, &dn, &no_move, &entry_flag);
    const int inherited = entry_flag | node->pawnFlag;
    const bool by_pawn_drop = ByAttackerPawnDrop(node->pathTop);
    // The same position is a mate when another move leads to it, so the table entry stays as it is
    // and only this node is answered as disproved, with the flag raised for the attacker nodes
    // above.
    if (pn == 0 && by_pawn_drop && no_move) {
        node->pawnFlag = 1;
        SetNumbers(node, KTsumeInfinite, 0);
        return;
    }
    // A decided entry, or one whose pn has reached the threshold, is the answer; otherwise the
    // node is expanded.
    if (!(pn != 0 && dn != 0 && pn < node->pn)) {
        SetNumbers(node, pn, dn);
        node->pawnFlag = inherited;
        return;
    }
    const bool attacker = k->teban == KTsumeSides.attacker;
    const int base = node->slotsInUse;
    const int n = KTsumeGenerateMoves(*k, base);
    if (n < 0) return;  // the list does not fit the slots left: as at the slot limit
    if (n == 0) {
        if (attacker) {
            SetNumbers(node, KTsumeInfinite, 0);
            node->pawnFlag = 0;
            Store(node, KTsumeInfinite, 0, nullptr, 0);
        } else if (by_pawn_drop) {
            // Mated by a pawn drop: the mate is kept, flagged; the node is no mate.
            node->pawnFlag = 1;
            SetNumbers(node, KTsumeInfinite, 0);
            Store(node, 0, KTsumeInfinite, nullptr, 1);
        } else {
            SetNumbers(node, 0, KTsumeInfinite);
            node->pawnFlag = 0;
            Store(node, 0, KTsumeInfinite, nullptr, 0);
        }
        return;
    }
    // The threshold is stored as the pn before the children are searched. If the position comes up
    // again below with no higher threshold, the lookup finds that pn and returns at once, which
    // keeps repetitions from recursing.
    Store(node, node->pn, dn, nullptr, inherited);
    if (attacker)
        OrProcedure(k, node, base, n, inherited);
    else
        AndProcedure(k, node, base, n, inherited);
}
