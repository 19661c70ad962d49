// The long-mate solver's line extraction: depth first from the proved root,
// the attacker playing the proving move the table holds, the defender every
// evasion, so that the longest defence wins (a tie going to a line after
// which the attacker holds nothing in hand); futile interpositions are cut
// and an earlier mate at the end is taken.
#include "engine/board/domove.h"
#include "engine/board/escape.h"
#include "engine/tsume/ktsume_internal.h"

namespace {

KTsumeState& T = KTsumeData;

bool AttackerHandEmpty(const Kyokumen& k) {
    for (int kind = KomaHISHA; kind <= KomaFU; ++kind)
        if (k.mochigoma[KTsumeSides.attacker][kind]) return false;
    return true;
}

bool SameMove(const Sashite& a, const Sashite& b) {
    return a.from_x == b.from_x && (a.from_x == 0 || a.from_y == b.from_y) && a.to_x == b.to_x && a.to_y == b.to_y &&
           a.promote == b.promote && KomaNoOwner(a.my_koma) == KomaNoOwner(b.my_koma);
}

// The proving move of the attacker's node, as one of its legal checks; false
// when the table has none (a refused store) or it is no check of the position.
bool ProvingCheck(const Kyokumen& k, const KTsumeNode* node, Sashite* out) {
    Sashite stored{};
    if (KTsumeProvedMove(&k, *node->key, &stored) == NTsumeHitNone) return false;
    const int base = node->slotsInUse;
    const int n = KTsumeGenerateMoves(k, base);
    for (int i = base; i < base + n; ++i)
        if (SameMove(T.moves[i], stored)) {
            *out = T.moves[i];
            return true;
        }
    return false;
}

// A check of the attacker to move that mates at once (no pawn drop), into
// *mate with the hand flag after it.
bool MateInOne(Kyokumen* k, int first, Sashite* mate, int* hand_flag) {
    const int n = KTsumeGenerateMoves(*k, first);
    for (int i = first; i < first + n; ++i) {
        const Sashite& m = T.moves[i];
        if (m.from_x == 0 && KomaNoOwner(m.my_koma) == KomaFU) continue;
        DoSashite(k, m, 0);
        const bool mated = !HasOuteEscape(*k);
        const bool empty = AttackerHandEmpty(*k);
        UndoSashite(k, m, 0);
        if (mated) {
            *mate = m;
            *hand_flag = empty ? 1 : 0;
            return true;
        }
    }
    return false;
}

void Offer(const Sashite* path, int length, const Sashite& last, int hand_flag) {
    for (int i = 0; i + 1 < length; ++i) T.line[i] = path[i];
    if (length > 0) T.line[length - 1] = last;
    T.line_length = length;
    T.line_hand_flag = hand_flag;
}

// The defender is mated after path[0..ply-1].
void OfferMate(Kyokumen* k, const KTsumeNode* node, const Sashite* path) {
    const int length = node->ply;
    if (length < T.line_length || (length == T.line_length && T.line_hand_flag == 1)) return;
    int flag = AttackerHandEmpty(*k) ? 1 : 0;
    if (length == T.line_length && flag == 0) return;
    int best = length;
    Sashite last = path[length - 1];
    if (length > 2) {
        // An earlier mate: two moves before the mating move, and four.
        int taken = 3;
        for (int i = 1; i <= taken; ++i) UndoSashite(k, path[length - i], 0);
        Sashite mate{};
        int mate_flag = 0;
        if (MateInOne(k, node->slotsInUse, &mate, &mate_flag)) {
            best = length - 2;
            last = mate;
            flag = mate_flag;
        }
        if (length >= 7) {
            taken = 5;
            UndoSashite(k, path[length - 4], 0);
            UndoSashite(k, path[length - 5], 0);
            if (MateInOne(k, node->slotsInUse, &mate, &mate_flag)) {
                best = length - 4;
                last = mate;
                flag = mate_flag;
            }
        }
        for (int i = taken; i >= 1; --i) DoSashite(k, path[length - i], 0);
    }
    if (best > T.line_length || (best == T.line_length && flag == 1)) Offer(path, best, last, flag);
}

// The defender's drop path[ply] is futile when the attacker can take it and
// mate with the piece back in the defender's hand.
bool FutileDrop(Kyokumen* k, const KTsumeNode* node, const Sashite& drop, int first) {
    HashKey drop_key = *node->key;
    KTsumeUpdateKey(&drop_key, &drop);
    DoSashite(k, drop, 0);
    bool futile = false;
    const int n = KTsumeGenerateMoves(*k, first);
    for (int i = first; i < first + n && !futile; ++i) {
        const Sashite& y = T.moves[i];
        if (y.to_x != drop.to_x || y.to_y != drop.to_y) continue;
        HashKey key = drop_key;
        KTsumeUpdateKeyCapture(&key, &y);
        int pn, dn, no_move, flag;
        KTsumeLookup(key, &pn, &dn, &no_move, &flag);
        futile = pn == 0;
    }
    UndoSashite(k, drop, 0);
    return futile;
}

enum DropSquare : std::uint8_t { Unjudged, Futile, Open };

void Follow(Kyokumen* k, KTsumeNode* node, Sashite* path, const Sashite& m, int moves) {
    HashKey* const key = node->key;
    HashKey child = *key;
    KTsumeUpdateKey(&child, &m);
    path[node->ply] = m;
    DoSashite(k, m, 0);
    node->key = &child;
    ++node->ply;
    node->slotsInUse += moves;
    node->pawnFlag = 0;
    KTsumeExtractLine(k, node, path);
    node->slotsInUse -= moves;
    --node->ply;
    node->key = key;
    UndoSashite(k, m, 0);
}

}  // namespace

void KTsumeExtractLine(Kyokumen* k, KTsumeNode* node, Sashite* path) {
    if (node->ply >= KTsumeMaxPly) return;
    if (KTsumeTimeUp()) return;
    const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    if (here < T.stack_low) T.stack_low = here;
    if (node->ply > T.deepest_ply) T.deepest_ply = node->ply;
    if (k->teban == KTsumeSides.attacker) {
        Sashite m;
        if (!ProvingCheck(*k, node, &m)) return;  // no line through here
        Follow(k, node, path, m, 0);
        return;
    }
    const int base = node->slotsInUse;
    const int n = KTsumeGenerateMoves(*k, base);
    if (n < 0) return;
    if (n == 0) {
        OfferMate(k, node, path);
        return;
    }
    DropSquare judged[81] = {};
    for (int i = base; i < base + n && !T.timed_out; ++i) {
        const Sashite& m = T.moves[i];
        if (m.from_x == 0) {
            DropSquare& square = judged[KikiIndex(m.to_x, m.to_y)];
            if (square == Unjudged) {
                square = FutileDrop(k, node, m, base + n) ? Futile : Open;
                if (square == Futile) {
                    const int flag = AttackerHandEmpty(*k) ? 1 : 0;
                    const int length = node->ply;
                    if (length > T.line_length || (length == T.line_length && T.line_hand_flag == 0 && flag == 1))
                        Offer(path, length, path[length - 1], flag);
                }
            }
            if (square == Futile) continue;
        }
        Follow(k, node, path, m, n);
    }
}
