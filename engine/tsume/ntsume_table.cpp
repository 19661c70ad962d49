// Keys, the table with hand superiority, move codes, the mating-line cache
// and the path list of the in-game mate search.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/board/debug.h"
#include "engine/board/random.h"
#include "engine/tsume/ntsume_internal.h"

// Serves a mate search with position keys that hold the attacker's hand as bit fields, and with
// three stores built on those keys. The results table keeps proof numbers and a move, and lets an
// answer for one hand serve the same board with a larger or smaller one. The mating-line cache
// turns a node's move list into 16-bit codes and rebuilds it later; the path list finds positions
// repeated on the current line. TsumeSides goes into the keys, so it must be set first and stay
// unchanged while stored keys are in use. Decoding reads pieces from the board, so the position
// must match the code.
TsumeSidesType TsumeSides = {0, 1};
// Next free index in the entry pool; once the pool is full it goes on as a count of refused
// stores.
int TsumeHashEntryCount = 0;

namespace {

// Hand fields of w2 by kind 1..7: offset and width.
constexpr int FieldShift[8] = {0, 19, 17, 14, 11, 8, 5, 0};
// The widths add up to 21, so the hand fills bits 0..20 exactly. A count too large for its field
// (over 3 in width 2, over 31 in width 5) would carry into the field above.
constexpr int FieldWidth[8] = {0, 2, 2, 3, 3, 3, 3, 5};
// One piece of each kind as an addend for w2, equal to 1 << FieldShift: kind 3 is 1 << 14 =
// 0x4000. The zeros at 0 and 8 let kinds without a hand field pass through without changing the
// key.
constexpr std::uint32_t HandUnits[9] = {0, 0x80000, 0x20000, 0x4000, 0x800, 0x100, 0x20, 1, 0};

// Bit 22 is the attacking side, so the same board with the roles swapped does not compare as
// equal.
constexpr std::uint32_t BoardBits = 0xFFC00000u;  // w2 bits 22..31
// Adds bit 21, the side to move. The table tests these bits before it compares hands, because the
// hand comparisons leave bit 21 out.
constexpr std::uint32_t SideBits = 0xFFE00000u;   // w2 bits 21..31
// Table words are masked to these nine bits before the XOR; unmasked, they would scramble the hand
// counts and the two side bits below.
constexpr std::uint32_t PieceBits = 0xFF800000u;  // w2 bits 23..31, the board's part

// A promoted piece sits eight slots above its base piece, which is why NTsumeKeyDoSashite handles
// a promotion by adding 8.
int Slot(int code) { return (code & 0x8f) + ((code & KomaNARI) ? 8 : 0); }
int Owner(int code) { return (code & KomaSENTE) ? 0 : 1; }

void XorSquare(HashKey* key, int x, int y, int code) {
    const HashKeyWords& w = HashKeyTables[KikiIndex(x, y)][Slot(code)][Owner(code)];
    key->w0 ^= w.w0;
    key->w1 ^= w.w1;
    key->w2 ^= w.w2 & PieceBits;
}

// Tells a final result, a disproof (pn infinite) or a proof-like dn, from running numbers.
// NTsumeHashStore leaves the values of such entries alone.
bool Decided(unsigned pn, unsigned dn) { return pn == NTsumeInfinite || dn >= NTsumeProofLike; }

// These are references to arrays, not pointers, so sizeof in NTsumeHashClear covers the whole
// storage inside NTsumeData.
NTsumeHashEntry (&HashPool)[NTsumeHashSize] = NTsumeData.hash_pool;
NTsumeHashEntry* (&HashHeads)[NTsumeHashBuckets] = NTsumeData.hash_heads;

}  // namespace

std::uint32_t NTsumeHandUnit(int kind) { return kind >= 1 && kind <= 7 ? HandUnits[kind] : 0; }

int NTsumeKeyHandCount(const HashKey& key, int kind) {
    if (kind < 1 || kind > 7) return 0;
    return static_cast<int>((key.w2 >> FieldShift[kind]) & ((1u << FieldWidth[kind]) - 1));
}

// Computes the key from the whole board. NTsumeKeyDoSashite has to arrive at the same key move by
// move, so a change to the layout must be made in both.
void NTsumeHashKey(const Kyokumen* k, HashKey* key) {
    *key = HashKey{0, 0, 0};
    for (int x = 1; x <= 9; ++x)
        for (int y = 1; y <= 9; ++y) {
            const int code = k->CodeAt(x, y);
            if (code != 0) XorSquare(key, x, y, code);
        }
    std::uint32_t value = 0;
    const int a = TsumeSides.attacker;
    // Shifting by each kind's own width leaves kind 1 on top: it ends up moved by 2+3+3+3+3+5 = 19
    // bits, its FieldShift. The defender's hand is not part of the key.
    for (int kind = 1; kind <= 7; ++kind) value = (value << FieldWidth[kind]) + k->mochigoma[a][kind];
    // Plain addition works because XorSquare leaves bits 0..22 at zero, so nothing carries into
    // the board's part.
    key->w2 += value + (static_cast<std::uint32_t>(k->teban) << 21) + (static_cast<std::uint32_t>(a) << 22);
}

int NTsumeKeyTeban(const HashKey& key) { return (key.w2 >> 21) & 1; }

// Updates the key for one move without a rebuild. XOR with the same word both removes and places a
// piece, so a board move takes one XOR at the origin and one at the target. Drops and captures by
// the defender leave the hand fields as they are.
void NTsumeKeyDoSashite(HashKey* key, const Sashite* s) {
    key->w2 ^= 1u << 21;
    // A pass changes nothing but the side to move.
    if (s->from_x == SashitePassX) return;
    const int side = Owner(s->my_koma);
    int slot = Slot(s->my_koma);
    if (s->from_x != 0) {
        const HashKeyWords& w = HashKeyTables[KikiIndex(s->from_x, s->from_y)][slot][side];
        key->w0 ^= w.w0;
        key->w1 ^= w.w1;
        key->w2 ^= w.w2 & PieceBits;
    } else if (side == TsumeSides.attacker) {
        // The dropped piece must still be counted in the key's hand; taking one from an empty
        // field would borrow from the field above.
        key->w2 -= HandUnits[KomaKind(s->my_koma)];
    }
    // Done after the origin was XORed out, since the piece leaves its square unpromoted and
    // arrives promoted.
    if (s->promote) slot += 8;
    {
        const HashKeyWords& w = HashKeyTables[KikiIndex(s->to_x, s->to_y)][slot][side];
        key->w0 ^= w.w0;
        key->w1 ^= w.w1;
        key->w2 ^= w.w2 & PieceBits;
    }
    if (s->his_koma != KomaNASHI) {
        const HashKeyWords& w = HashKeyTables[KikiIndex(s->to_x, s->to_y)][Slot(s->his_koma)][1 - side];
        key->w0 ^= w.w0;
        key->w1 ^= w.w1;
        key->w2 ^= w.w2 & PieceBits;
        // The mask brings kinds above 7 back to their base kind, as a captured promoted piece is
        // held unpromoted.
        if (side == TsumeSides.attacker) key->w2 += HandUnits[KomaKind(s->his_koma) & 7];
    }
}

void NTsumeKeyRemoveMochi(HashKey* key, int kind) { key->w2 -= NTsumeHandUnit(kind); }
void NTsumeKeyAddMochi(HashKey* key, int kind) { key->w2 += NTsumeHandUnit(kind); }

// One-way test of whether a holds at least as many of each kind as b on the same board. If a is
// short in one kind the answer is unrelated, even when b covers a, so the order of the arguments
// carries the meaning.
int NTsumeIsMochiSuperior(const HashKey& a, const HashKey& b) {
    if (a.w0 != b.w0 || a.w1 != b.w1 || ((a.w2 ^ b.w2) & BoardBits)) return NTsumeHandUnrelated;
    if (a.w2 == b.w2) return NTsumeHandEqual;
    for (int kind = 1; kind <= 7; ++kind)
        if (NTsumeKeyHandCount(a, kind) < NTsumeKeyHandCount(b, kind)) return NTsumeHandUnrelated;
    return NTsumeHandMore;
}

// Two-way test. Two of kind 7 against one of kind 7 is more; two of kind 7 against one of kind 7
// and one of kind 6 is unrelated, because each hand leads in one kind.
int NTsumeCompareMochi(const HashKey& a, const HashKey& b) {
    if (a.w0 != b.w0 || a.w1 != b.w1 || ((a.w2 ^ b.w2) & BoardBits)) return NTsumeHandUnrelated;
    if (a.w2 == b.w2) return NTsumeHandEqual;
    bool more = false, fewer = false;
    for (int kind = 1; kind <= 7; ++kind) {
        const int ca = NTsumeKeyHandCount(a, kind), cb = NTsumeKeyHandCount(b, kind);
        if (ca > cb) more = true;
        if (ca < cb) fewer = true;
    }
    if (more && !fewer) return NTsumeHandMore;
    if (fewer && !more) return NTsumeHandFewer;
    return NTsumeHandUnrelated;
}

// ---------------------------------------------------------------------------
// Table

std::uint16_t NTsumePackValues(unsigned pn, unsigned dn) {
    // The proof number gets 13 bits with 8191 reserved for infinity. Finite values stop at 8190,
    // or a large one would read back as a disproof. For example, pn 20 with dn 3 packs to 20 * 8 +
    // 3 = 163.
    unsigned first = pn == NTsumeInfinite ? 8191u : (pn > 8190u ? 8190u : pn);
    unsigned status;
    // The disproof number gets 3 bits: 0..4 stand for themselves and 5..7 for the special values.
    // Larger finite numbers are cut to 4, so a dn of 9 comes back as 4.
    if (dn == NTsumeInfinite)
        status = 7;
    else if (dn == NTsumePawnMate)
        status = 5;
    else if (dn == NTsumeProofLike)
        status = 6;
    else
        status = dn > 4 ? 4 : dn;
    return static_cast<std::uint16_t>((first << 3) | status);
}

void NTsumeUnpackValues(std::uint16_t values, unsigned* pn, unsigned* dn) {
    const unsigned first = values >> 3, status = values & 7u;
    *pn = first == 8191u ? NTsumeInfinite : first;
    switch (status) {
    case 5: *dn = NTsumePawnMate; break;
    case 6: *dn = NTsumeProofLike; break;
    case 7: *dn = NTsumeInfinite; break;
    default: *dn = status; break;
    }
}

// Looks for the position itself or for an entry whose hand makes its answer valid here. pn and dn
// are written on a hit and left alone on a miss, but mark is set either way and may be 1 on a
// miss, taken from an entry with the same board and another hand.
int NTsumeHashLookup(const HashKey& key, unsigned* pn, unsigned* dn, int* mark) {
    *mark = 0;
    // A disproof that covers the position gives way to a proof found further
    // on: a disproof may hang on the path it was found on (repetitions, the
    // ply limit), a proof does not.
    const NTsumeHashEntry* disproof = nullptr;
    int disproof_mark = 0;
    for (NTsumeHashEntry* e = HashHeads[key.w1 & (NTsumeHashBuckets - 1)]; e; e = e->next) {
        if (e->key.w0 != key.w0 || e->key.w1 != key.w1) continue;
        unsigned p, d;
        NTsumeUnpackValues(e->values, &p, &d);
        if (e->key.w2 == key.w2) {
            // Once a covering disproof is held, the exact entry counts only if it is a full proof;
            // otherwise the scan stops and the disproof is returned.
            if (disproof && d != NTsumeInfinite) break;
            *mark = (e->code & NTsumeEntryMark) ? 1 : 0;
            // An undecided entry does not report 0: a zero is raised to 1 and written back, so
            // later lookups see the same numbers.
            if (!Decided(p, d) && (p == 0 || d == 0)) {
                if (p == 0) p = 1;
                if (d == 0) d = 1;
                e->values = NTsumePackValues(p, d);
            }
            *pn = p;
            *dn = d;
            return NTsumeHitExact;
        }
        if ((e->key.w2 ^ key.w2) & SideBits) continue;
        *mark |= (e->code & NTsumeEntryMark) ? 1 : 0;
        const int c = NTsumeCompareMochi(key, e->key);
        // A mate that needs fewer pieces also works with more: an entry with one piece of kind 7
        // answers a position holding two. After a disproof was found, a proof-like d short of
        // infinity no longer suffices.
        if (c == NTsumeHandMore && d >= NTsumeProofLike && (!disproof || d == NTsumeInfinite)) {
            *pn = p;
            *dn = d;
            return NTsumeHitSuperior;
        }
        // The reverse case: if the larger hand has no mate, this smaller one has none either. The
        // mark is saved at this point so that entries scanned later do not change it.
        if (c == NTsumeHandFewer && p == NTsumeInfinite && !disproof) {
            disproof = e;
            disproof_mark = *mark;
        }
    }
    if (!disproof) return NTsumeHitNone;
    unsigned p, d;
    NTsumeUnpackValues(disproof->values, &p, &d);
    *mark = disproof_mark;
    *pn = NTsumeInfinite;
    *dn = d;
    return NTsumeHitSuperior;
}

// Two passes, so that an exact entry wins wherever it stands in the chain before a covering one is
// tried. When neither is found, out is left untouched.
int NTsumeHashMove(const Kyokumen* k, const HashKey& key, Sashite* out) {
    NTsumeHashEntry* bucket = HashHeads[key.w1 & (NTsumeHashBuckets - 1)];
    for (NTsumeHashEntry* e = bucket; e; e = e->next) {
        if (e->key == key && (e->code & NTsumeEntryMoveMask)) {
            NTsumeDecodeMove(k, out, e->code & NTsumeEntryMoveMask);
            return NTsumeHitExact;
        }
    }
    const bool attacker_to_move = NTsumeKeyTeban(key) == TsumeSides.attacker;
    for (NTsumeHashEntry* e = bucket; e; e = e->next) {
        if (e->key.w0 != key.w0 || e->key.w1 != key.w1 || ((e->key.w2 ^ key.w2) & SideBits)) continue;
        if (!(e->code & NTsumeEntryMoveMask)) continue;
        unsigned p, d;
        NTsumeUnpackValues(e->values, &p, &d);
        bool ok;
        // The attacker's move comes from a proof with a hand no larger than this one, the
        // defender's from a disproof with a hand no smaller. That is why the arguments change
        // places between the two cases.
        if (attacker_to_move)
            ok = d >= NTsumeProofLike && NTsumeIsMochiSuperior(key, e->key) != NTsumeHandUnrelated;
        else
            ok = p == NTsumeInfinite && NTsumeIsMochiSuperior(e->key, key) != NTsumeHandUnrelated;
        if (ok) {
            NTsumeDecodeMove(k, out, e->code & NTsumeEntryMoveMask);
            return NTsumeHitSuperior;
        }
    }
    return NTsumeHitNone;
}

// Stores proof number a and disproof number b. One pass updates the exact entry and spreads the
// result to undecided entries with comparable hands; a new entry is taken only if none of them
// took the result. Returns 0 only when the pool has no room.
int NTsumeHashStore(const HashKey& key, unsigned a, unsigned b, const Sashite* move) {
    NTsumeHashEntry** head = &HashHeads[key.w1 & (NTsumeHashBuckets - 1)];
    const int code = move ? NTsumeEncodeMove(move) : 0;
    bool stored = false;
    for (NTsumeHashEntry* e = *head; e; e = e->next) {
        if (e->key.w0 != key.w0 || e->key.w1 != key.w1) continue;
        unsigned p, d;
        NTsumeUnpackValues(e->values, &p, &d);
        if (e->key.w2 == key.w2) {
            if (!Decided(p, d)) {
                // Numbers of an undecided entry only rise: (20, 3) stored and (15, 4) new give
                // (20, 4). A null move keeps the earlier move code.
                e->values = NTsumePackValues(a > p ? a : p, b > d ? b : d);
                if (move) e->code = static_cast<std::uint16_t>((e->code & NTsumeEntryMark) | code);
            }
            stored = true;
            // The scan goes on, since entries with comparable hands further along can still use
            // the new numbers.
            continue;
        }
        if ((e->key.w2 ^ key.w2) & SideBits) continue;
        // A decided entry never takes the other answer: a proof and a
        // disproof of comparable hands each keep their own entry.
        const int c = NTsumeCompareMochi(key, e->key);
        if (c == NTsumeHandMore) {
            // The disproof with the larger hand covers the smaller.
            if (a == NTsumeInfinite && !Decided(p, d)) {
                e->values = NTsumePackValues(NTsumeInfinite, d);
                if (move) e->code = static_cast<std::uint16_t>((e->code & NTsumeEntryMark) | code);
                // The entry can take over the new hand in place, because its bucket depends on w1
                // alone and w1 is equal.
                e->key.w2 = key.w2;
                stored = true;
            } else if (a != NTsumeInfinite && !Decided(p, d)) {
                e->values = NTsumePackValues(a, d);
            }
        } else if (c == NTsumeHandFewer) {
            // The proof with the smaller hand covers the larger.
            if (b >= NTsumeProofLike && !Decided(p, d)) {
                e->values = NTsumePackValues(p, b);
                if (move) e->code = static_cast<std::uint16_t>((e->code & NTsumeEntryMark) | code);
                e->key.w2 = key.w2;
                stored = true;
            } else if (b < NTsumeProofLike && !Decided(p, d)) {
                // A larger hand is no easier to refute, so its entry's dn rises to b; a smaller
                // hand is no easier to mate with, so a rises to p. With (30, 1) in the entry and
                // (12, 2) to store, the entry becomes (30, 2) and a becomes 30, which a new entry
                // then receives.
                if (d <= b) e->values = NTsumePackValues(p, b);
                if (p >= a) a = p;
            }
        }
    }
    if (stored) return 1;
    if (TsumeHashEntryCount >= NTsumeHashSize) {
        ++TsumeHashEntryCount;
        // The counter falls back to just above the pool size, not below it, so the pool still
        // reads as full.
        if (TsumeHashEntryCount > NTsumeHashSize + 1000000) TsumeHashEntryCount = NTsumeHashSize + 1;
        return 0;
    }
    // Entries are handed out in order and not freed one by one; NTsumeHashClear makes room again.
    NTsumeHashEntry* e = &HashPool[TsumeHashEntryCount++];
    e->key = key;
    e->values = NTsumePackValues(a, b);
    e->code = static_cast<std::uint16_t>(code);
    e->next = *head;
    *head = e;
    return 1;
}

// Marks the entries of this board and side to move whatever their hand, which fits the way
// NTsumeHashLookup gathers marks. A position with no such entry leaves no trace.
void NTsumeHashMark(const HashKey& key) {
    for (NTsumeHashEntry* e = HashHeads[key.w1 & (NTsumeHashBuckets - 1)]; e; e = e->next)
        if (e->key.w0 == key.w0 && e->key.w1 == key.w1 && !((e->key.w2 ^ key.w2) & SideBits))
            e->code |= NTsumeEntryMark;
}

// Heads and counter have to be reset together: a head left standing would lead into pool entries
// that are about to be reused.
void NTsumeHashClear() {
    std::memset(HashHeads, 0, sizeof HashHeads);
    std::memset(static_cast<void*>(HashPool), 0, sizeof HashPool);
    TsumeHashEntryCount = 0;
    NTsumeFutileDrops = 0;
    NTsumeReplayProofs = 0;
}

// ---------------------------------------------------------------------------
// Move codes

namespace {

// Brings a wrapped coordinate back into 1..9. A single step of 9 is enough, because decoding moves
// it by at most 8.
int Wrap9(int v) {
    if (v <= 0) return v + 9;
    if (v >= 10) return v - 9;
    return v;
}

// Picks the step coding: 0 for slides along x or y, 1 for diagonal slides, 2 for short offsets.
// Both directions must ask about the piece as it stands before the move, or the step would be read
// under the wrong coding.
int MoveClass(int code) {
    const int c = code & 0x9f;
    if (c == KomaHISHA || c == KomaKYOU || c == KomaRYU) return 0;
    if (c == KomaKAKU || c == KomaUMA) return 1;
    return 2;
}

}  // namespace

// Packs a board move as origin * 128, plus 64 for promotion, 32 for a discovered check and a 5-bit
// step. The largest code is a drop, (81 + 7) * 128 + 80 = 11344, so bits 14 and 15 stay free for
// the cache tags. No real move gives 0, so the table can use 0 for no move.
int NTsumeEncodeMove(const Sashite* s) {
    const int to_q = KikiIndex(s->to_x, s->to_y);
    // Drops take origin numbers above the 81 squares: kind 7 on (5, 5) is 88 * 128 + 40 = 11304.
    if (s->from_x == 0) return (81 + KomaKind(s->my_koma)) * 128 + to_q;
    const int dx = s->to_x - s->from_x, dy = s->to_y - s->from_y;
    int step = 0;
    switch (MoveClass(s->my_koma)) {
    case 0:
        // Slides are kept modulo 9, which merges steps that lie 9 apart. From x = 5, both -3 and
        // +6 give 6, but only x = 2 is on the board, and decoding wraps 5 + 6 = 11 to 2.
        if (dy == 0)
            step = (dx + 9) % 9;
        else if (dx == 0)
            step = 8 + (dy + 9) % 9;
        else
            step = dx < 0 ? (dy < 0 ? 17 : 19) : (dy < 0 ? 18 : 20);
        break;
    case 1:
        // One diagonal uses steps 1..8 and the other 9..16, both measured by dx. From (5, 5) to
        // (2, 8), dx = -3 gives 8 + 6 = 14; decoding reaches (11, -1), which wraps to (2, 8).
        if (dx == dy)
            step = (dx + 9) % 9;
        else if (dx == -dy)
            step = 8 + (dx + 9) % 9;
        else if (dy == 0)
            step = dx < 0 ? 17 : 20;
        else
            step = dy > 0 ? 18 : 19;
        break;
    // Adding 11 keeps short offsets from going negative: (-1, -2) becomes 1 and (1, 2) becomes 21,
    // both within 5 bits.
    default: step = dx * 8 + dy + 11; break;
    }
    const int disc = (s->flags & SashiteMarkDiscovered) ? 1 : 0;
    return KikiIndex(s->from_x, s->from_y) * 128 + (s->promote ? 64 : 0) + disc * 32 + (step & 31);
}

// Rebuilds a move from its code and the position before it. The moving piece, the captured piece
// and the step coding are read from that board, so another position gives a different move for the
// same code.
void NTsumeDecodeMove(const Kyokumen* k, Sashite* out, int code) {
    Sashite s{};
    s.prev = s.next = nullptr;
    s.offer = 0;
    if (code >= 81 * 128) {
        const int kind = code / 128 - 81, q = code % 128;
        s.from_x = 0;
        s.from_y = 0;
        s.to_x = q / 9 + 1;
        s.to_y = q % 9 + 1;
        s.my_koma = static_cast<KomaCode>(kind | KomaOwnerBit(k->teban));
        s.my_number = MochiTop(*k, kind);
        s.his_number = NumberNASHI;
        s.his_koma = KomaNASHI;
        s.promote = 0;
        s.flags = 0;
        *out = s;
        return;
    }
    const int q = code / 128;
    s.from_x = q / 9 + 1;
    s.from_y = q % 9 + 1;
    s.promote = (code & 64) ? 1 : 0;
    s.flags = (code & 32) ? SashiteMarkDiscovered : 0;
    const int step = code & 31;
    s.my_number = k->BanAt(s.from_x, s.from_y);
    s.my_koma = k->koma[s.my_number].code;
    int dx = 0, dy = 0;
    bool wrap = false;
    switch (MoveClass(s.my_koma)) {
    case 0:
        if (step <= 8) {
            dx = step;
            wrap = true;
        } else if (step <= 16) {
            dy = step - 8;
            wrap = true;
        } else {
            // The order must follow the numbers 17..20 given out by NTsumeEncodeMove: 18 is dx =
            // 1, dy = -1.
            static const int d[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
            dx = d[(step - 17) & 3][0];
            dy = d[(step - 17) & 3][1];
        }
        break;
    case 1:
        if (step <= 8) {
            dx = dy = step;
            wrap = true;
        } else if (step <= 16) {
            dx = step - 8;
            dy = -(step - 8);
            wrap = true;
        } else {
            // The order is that of the diagonal class in NTsumeEncodeMove, where 18 is dy = 1 and
            // 19 is dy = -1.
            static const int d[4][2] = {{-1, 0}, {0, 1}, {0, -1}, {1, 0}};
            dx = d[(step - 17) & 3][0];
            dy = d[(step - 17) & 3][1];
        }
        break;
    default: {
        const int v = step - 11;
        // Adding 18 keeps the dividend positive, so the truncating division finds dx for any dy
        // from -2 up to 5. Step 1 gives v = -10, dx = 8 / 8 - 2 = -1 and dy = -2.
        dx = (v + 18) / 8 - 2;
        dy = v - dx * 8;
        break;
    }
    }
    s.to_x = wrap ? Wrap9(s.from_x + dx) : s.from_x + dx;
    s.to_y = wrap ? Wrap9(s.from_y + dy) : s.from_y + dy;
    if (s.to_x < 1 || s.to_x > 9 || s.to_y < 1 || s.to_y > 9) {
        // Not a move of this position: give a harmless destination.
        s.to_x = s.from_x;
        s.to_y = s.from_y;
    }
    s.his_number = k->BanAt(s.to_x, s.to_y);
    s.his_koma = k->koma[s.his_number].code;
    if (s.his_koma == KomaNASHI) s.his_number = NumberNASHI;
    *out = s;
}

// ---------------------------------------------------------------------------
// Mating-line cache

namespace {

NTsumeCacheEntry* (&CacheHeads)[NTsumeCacheBuckets] = NTsumeData.cache_heads;
NTsumeCacheEntry (&CachePool)[NTsumeCacheEntries] = NTsumeData.cache_pool;
std::uint16_t (&CacheCodes)[NTsumeCacheCodes] = NTsumeData.cache_codes;

// What the cache keeps of each move's marks: a tag in bits 14..15 of its
// code.  Attacker lists: a near check, a distant drop check, a discovered
// check; defender lists: a king move, a capture, an interposition; both: a
// held-back non-promoting twin.
enum CacheTag : int {
    TagNear = 0,
    TagKingMove = 0,
    TagDistantDrop = 1,
    TagCapture = 1,
    TagDiscovered = 2,
    TagInterpose = 2,
    TagTwin = 3,
};
constexpr int TagShift = 14;

// Both moves of a pair can carry the twin flag; the promote test picks out the one that was held
// back.
bool IsTwinMark(const Sashite* s) { return (s->flags & SashiteMarkTwin) && !s->promote; }

// Index 0 is the total over all distances, as Replay fills it.
int Interpositions(const NTsumeNode* n) { return n->drop_counts[0] + n->block_counts[0]; }

// The limits are the field widths in PackInfo; a larger value would spill into the next field.
// They have to change together with the shifts and masks in EntryMatches and Replay.
bool FitsInfo(const NTsumeNode* n) {
    if (n->count > 255) return false;
    if (n->ply % 2 == 0) return n->twins < 64 && n->distance < 32 && n->near < 64;
    return Interpositions(n) < 128 && n->twins < 8 && n->near < 32 && n->distance < 16;
}

// Even plies are the attacker's and odd ones the defender's, each with its own layout. Reading an
// entry under the wrong parity would mix up the counts.
std::uint32_t PackInfo(const NTsumeNode* n) {
    if (n->ply % 2 == 0)
        return static_cast<std::uint32_t>(n->twins) | (n->distance << 6) | (n->near << 11) |
               (static_cast<std::uint32_t>(n->count) << 17);
    return static_cast<std::uint32_t>(Interpositions(n)) | (n->twins << 7) | (n->near << 10) | (n->distance << 15) |
           (static_cast<std::uint32_t>(n->count) << 19) | (static_cast<std::uint32_t>(n->use_drops ? 1 : 0) << 27);
}

bool EntryMatches(const NTsumeNode* n, std::uint32_t info) {
    if (n->ply % 2 == 0)
        return static_cast<int>(info >> 17 & 0xff) == n->count && static_cast<int>(info >> 11 & 0x3f) == n->near &&
               static_cast<int>(info >> 6 & 0x1f) == n->distance && static_cast<int>(info & 0x3f) == n->twins;
    return static_cast<int>(info >> 19 & 0xff) == n->count && static_cast<int>(info >> 15 & 0xf) == n->distance &&
           static_cast<int>(info >> 10 & 0x1f) == n->near && static_cast<int>(info >> 7 & 7) == n->twins &&
           static_cast<int>(info & 0x7f) == Interpositions(n);
}

void FillEntry(const NTsumeNode* n, NTsumeCacheEntry* e) {
    e->info = PackInfo(n);
    int i = 0;
    const bool attacker = n->ply % 2 == 0;
    // Codes follow the list's present order, so Replay gives the moves back in the order they had
    // at this store.
    for (Sashite* s = n->head; s && i < n->count; s = s->next, ++i) {
        int tag;
        // Tested first because a twin can also carry a capture or check mark, and it still has to
        // land in the twin segment.
        if (IsTwinMark(s))
            tag = TagTwin;
        else if (attacker)
            tag = (s->flags & SashiteMarkDiscovered)
                      ? TagDiscovered
                      : (NTsumeCategory(s) == NTsumeCategoryDrop ? TagDistantDrop : TagNear);
        else {
            const int c = NTsumeCategory(s);
            tag = c == NTsumeCategoryKingMove ? TagKingMove : (c == NTsumeCategoryCapture ? TagCapture : TagInterpose);
        }
        e->codes[i] = static_cast<std::uint16_t>(NTsumeEncodeMove(s) | (tag << TagShift));
    }
    if (attacker && n->distance > 24) {
        DebugPrint("n->te.or.distance=%d\n", n->distance);
        PrintKyokumen(NTsumeKyokumen);
    }
}

// Rebuilds the list in this ply's part of NTsumeMoveBuffer, overwriting what was there, and
// restores flags, counts and segment heads. NTsumeKyokumen must stand at the node's position.
// Interposition counts are recounted from the moves; the packed total serves only EntryMatches.
void Replay(NTsumeNode* n, const NTsumeCacheEntry* e) {
    const Kyokumen& k = NTsumeKyokumen;
    const bool attacker = n->ply % 2 == 0;
    const std::uint32_t info = e->info;
    const int count = attacker ? static_cast<int>(info >> 17 & 0xff) : static_cast<int>(info >> 19 & 0xff);
    Sashite* base = &NTsumeMoveBuffer[NTsumeMoveStart[n->ply]];
    int kx = 0, ky = 0;
    {
        const KomaEntry& ke = k.koma[TsumeSides.defender];
        kx = ke.x;
        ky = ke.y;
    }
    for (int i = 0; i < 8; ++i) n->drop_counts[i] = n->block_counts[i] = 0;
    Sashite* seg[4] = {nullptr, nullptr, nullptr, nullptr};  // first move of each tag
    for (int i = 0; i < count; ++i) {
        const int tag = e->codes[i] >> TagShift;
        Sashite* s = &base[i];
        NTsumeDecodeMove(&k, s, e->codes[i] & NTsumeEntryMoveMask);
        s->prev = i ? &base[i - 1] : nullptr;
        s->next = nullptr;
        if (i) base[i - 1].next = s;
        if (!seg[tag]) seg[tag] = s;
        if (attacker) {
            if (tag == TagNear)
                s->flags |= SashiteMarkDirect;
            else if (tag == TagDistantDrop)
                s->flags |= SashiteMarkDrop;
        } else if (tag == TagKingMove) {
            s->flags |= SashiteMarkKingMove;
        } else if (tag == TagCapture) {
            s->flags |= SashiteMarkCapture;
        } else if (tag == TagInterpose) {
            // Distance is the larger of the x and y gaps to the defender's king, held to 1..7 to
            // index the counts. With the king on (5, 1), a drop on (5, 4) has distance 3.
            const int w = std::max(std::abs(s->to_x - kx), std::abs(s->to_y - ky));
            const int d = w < 1 ? 1 : (w > 7 ? 7 : w);
            if (s->from_x == 0) {
                s->flags = SashiteDistanceMark(d, SashiteMarkDrop);
                ++n->drop_counts[0];
                ++n->drop_counts[d];
            } else {
                s->flags = SashiteDistanceMark(d, SashiteMarkInterpose);
                ++n->block_counts[0];
                ++n->block_counts[d];
            }
        }
        if (tag == TagTwin) {
            s->flags |= SashiteMarkTwin | (attacker ? SashiteMarkDirect : SashiteMarkCapture);
            // The promoting partner was stored under its ordinary tag, so its twin flag is put
            // back here. Only earlier moves are searched, so the partner has to come before its
            // twin in the list.
            for (int j = 0; j < i; ++j)
                if (NTsumeSameSquares(&base[j], s)) {
                    base[j].flags |= SashiteMarkTwin;
                    break;
                }
        }
    }
    n->count = count;
    if (attacker) {
        n->twins = static_cast<int>(info & 0x3f);
        n->distance = static_cast<int>(info >> 6 & 0x1f);
        n->near = static_cast<int>(info >> 11 & 0x3f);
        n->groups = n->near + n->distance;
        n->use_drops = 0;
        // Segments: near (tags 0, 2 in list order), distant drops (1), twins (3).
        n->head = count ? base : nullptr;
        n->head_twin = seg[TagTwin];
        // An absent segment falls through to the next one, so with no distant drops this points at
        // the twins, or is null if there are none.
        n->head_second = seg[TagDistantDrop] ? seg[TagDistantDrop] : seg[TagTwin];
        n->head_block = nullptr;
    } else {
        n->twins = static_cast<int>(info >> 7 & 7);
        n->near = static_cast<int>(info >> 10 & 0x1f);
        n->distance = static_cast<int>(info >> 15 & 0xf);
        n->use_drops = static_cast<int>(info >> 27 & 1);
        // Near moves form one group however many there are, and so do interpositions: near 5,
        // distance 2 and three interpositions make 1 + 2 + 1 = 4.
        n->groups = (n->near > 0 ? 1 : 0) + n->distance + (n->drop_counts[0] + n->block_counts[0] > 0 ? 1 : 0);
        n->head = count ? base : nullptr;
        n->head_twin = seg[TagTwin];
        n->head_block = seg[TagInterpose] ? seg[TagInterpose] : n->head_twin;
        n->head_second = seg[TagKingMove] ? seg[TagKingMove] : n->head_block;
    }
}

}  // namespace

// Emptying the heads makes old entries unreachable, so the pools need no wiping and are
// overwritten from the start.
void NTsumeClearMateCache() {
    std::memset(CacheHeads, 0, sizeof CacheHeads);
    NTsumeCacheEntryCount = 0;
    NTsumeCacheCodeCount = 0;
}

// Unlike the results table, this needs the full key to agree, hand included, because the moves on
// offer depend on the hand. A miss leaves the node unchanged.
int NTsumeLookupMateCache(NTsumeNode* node) {
    for (NTsumeCacheEntry* e = CacheHeads[node->key.w1 & 0xff]; e; e = e->next)
        if (e->key == node->key) {
            Replay(node, e);
            return NTsumeHitExact;
        }
    return NTsumeHitNone;
}

// A return of 0 means that the entry or code pool has run out; a list that is not cached for other
// reasons still gives 1.
int NTsumeStoreMateCache(NTsumeNode* node) {
    NTsumeCacheEntry** head = &CacheHeads[node->key.w1 & 0xff];
    for (NTsumeCacheEntry* e = *head; e; e = e->next)
        if (e->key == node->key) {
            // Rewriting takes over the node's current move order. The counts must agree because
            // the entry's slice of CacheCodes was sized for the old list; otherwise the old list
            // stays.
            if (EntryMatches(node, e->info)) FillEntry(node, e);
            return 1;
        }
    if (NTsumeCacheEntryCount >= NTsumeCacheEntries) return 0;
    if (NTsumeCacheCodeCount + node->count + 1 >= NTsumeCacheCodes) return 0;
    // A list whose counts do not fit the packed fields is not cached.
    if (!FitsInfo(node)) return 1;
    NTsumeCacheEntry* e = &CachePool[NTsumeCacheEntryCount++];
    e->key = node->key;
    e->codes = &CacheCodes[NTsumeCacheCodeCount];
    NTsumeCacheCodeCount += node->count;
    FillEntry(node, e);
    e->next = *head;
    *head = e;
    return 1;
}

// ---------------------------------------------------------------------------
// Path list

namespace {

NTsumePathEntry (&PathEntries)[NTsumePlies] = NTsumeData.path_entries;
NTsumePathEntry* (&PathHeads)[NTsumePathHeads] = NTsumeData.path_heads;

// Gives x * 10 + y, so a king on (5, 1) uses list 51; a king off the board uses list 0.
int DefenderKingCell() {
    const KomaEntry& e = NTsumeKyokumen.koma[TsumeSides.defender];
    if (e.x < 1 || e.x > 9) return 0;
    return e.x * 10 + e.y;
}

}  // namespace

// Links the node's key into the list for the king's square. The entry belongs to the ply, so a ply
// must be popped before it is pushed again.
void NTsumePathPush(const NTsumeNode* node) {
    NTsumePathEntry* e = &PathEntries[node->ply];
    const int cell = DefenderKingCell();
    e->w0 = node->key.w0;
    e->w1 = node->key.w1;
    e->w2 = node->key.w2;
    e->next = PathHeads[cell];
    PathHeads[cell] = e;
}

// The list is found again from the king's present square, so the move must be taken back before
// the pop. Pops have to run in reverse order of the pushes, or entries still in use would be
// unlinked.
void NTsumePathPop(const NTsumeNode* node) { PathHeads[DefenderKingCell()] = PathEntries[node->ply].next; }

int NTsumePathFind(const HashKey& key) {
    NTsumePathEntry* e = PathHeads[DefenderKingCell()];
    if (!e) return NTsumeHitNone;
    // The newest entry on the list is skipped, so a node pushed before this call does not match
    // itself. A true repetition has the king on the same square, so one list is enough, and w2
    // makes the attacker's hand and the side to move agree as well.
    for (e = e->next; e; e = e->next)
        if (e->w1 == key.w1 && e->w2 == key.w2) return NTsumeHitExact;
    return NTsumeHitNone;
}
