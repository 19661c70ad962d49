// Keys, the hash with hand superiority and its garbage collection, of the
// short-mate solver.
#include <cstring>
#include <new>

#include "engine/board/debug.h"
#include "engine/board/random.h"
#include "engine/tsume/ttsume_internal.h"

namespace {

constexpr std::uint32_t SideBit = 1u << 21;
constexpr std::uint32_t SideAndBoardBits = 0xFFE00000u;  // w2 bits 21..31

TTsumeState& T = TTsumeData;

int Slot(int code) { return (code & 0x8f) + ((code & KomaNARI) ? 8 : 0); }
int Owner(int code) { return (code & KomaSENTE) ? 0 : 1; }

void* DefaultAlloc(std::size_t bytes) { return ::operator new(bytes, std::nothrow); }
void DefaultFree(void* block) { ::operator delete(block); }

TTsumeHashEntry* AllocBlock(int entries) {
    const std::size_t bytes = sizeof(TTsumeHashEntry) * static_cast<std::size_t>(entries);
    return static_cast<TTsumeHashEntry*>(T.alloc ? T.alloc(bytes) : DefaultAlloc(bytes));
}

bool Decided(int result) { return result < TTsumeEstimateLow || result > TTsumeUndecided; }

// Hand counts of the key's attacker hand, rook .. pawn in [0 .. 6].
void HandCounts(const HashKey& key, int out[7]) {
    for (int kind = KomaHISHA; kind <= KomaFU; ++kind) out[kind - 1] = NTsumeKeyHandCount(key, kind);
}

// +1 when every difference says a holds more, -1 fewer, 0 mixed.
int HandDirection(const int a[7], const int b[7]) {
    bool more = false, fewer = false;
    for (int i = 0; i < 7; ++i) {
        more |= a[i] > b[i];
        fewer |= a[i] < b[i];
    }
    if (more && !fewer) return 1;
    if (fewer && !more) return -1;
    return 0;
}

}  // namespace

// The key is the in-game mate search's key with the solve's attacker.
void TTsumeHashKey(const Kyokumen* k, HashKey* key) { NTsumeHashKey(k, key); }
void TTsumeKeyDoSashite(HashKey* key, const Sashite* s) { NTsumeKeyDoSashite(key, s); }

void TTsumeKeyUndoSashite(HashKey* key, const Sashite* s) {
    key->w2 ^= SideBit;
    if (s->from_x == SashitePassX) return;
    const int side = Owner(s->my_koma);
    const bool attacker = side == TsumeSides.attacker;
    auto flip = [key](int x, int y, int slot, int owner) {
        const HashKeyWords& w = HashKeyTables[KikiIndex(x, y)][slot][owner];
        key->w0 ^= w.w0;
        key->w1 ^= w.w1;
        key->w2 ^= w.w2 & 0xFF800000u;
    };
    const int slot = Slot(s->my_koma);
    if (s->from_x != 0)
        flip(s->from_x, s->from_y, slot, side);
    else if (attacker)
        NTsumeKeyAddMochi(key, KomaKind(s->my_koma));
    flip(s->to_x, s->to_y, s->promote ? slot + 8 : slot, side);
    if (s->his_koma != KomaNASHI) {
        flip(s->to_x, s->to_y, Slot(s->his_koma), 1 - side);
        if (attacker) NTsumeKeyRemoveMochi(key, KomaKind(s->his_koma) & 7);
    }
}

// ---------------------------------------------------------------------------
// The block

void TTsumeHashAlloc() {
    if (T.pool) return;
    T.pool = AllocBlock(TTsumeHashCapacity);
    T.capacity = TTsumeHashCapacity;
    if (!T.pool) {
        T.pool = AllocBlock(TTsumeHashCapacitySmall);
        T.capacity = T.pool ? TTsumeHashCapacitySmall : 0;
    }
}

void TTsumeHashClear() {
    for (std::uint32_t& h : T.heads) h = TTsumeHashNil;
    T.entry_count = 0;
}

void TTsumeHashAllocClear() {
    TTsumeHashAlloc();
    TTsumeHashClear();
}

void TTsumeHashFree() {
    if (T.pool) (T.release ? T.release : DefaultFree)(T.pool);
    T.pool = nullptr;
    T.capacity = 0;
    T.entry_count = 0;
}

void TTsumeHashInit() { TTsumeHashAlloc(); }
void TTsumeHashExit() { TTsumeHashFree(); }

// ---------------------------------------------------------------------------
// Store and lookup

void TTsumeHashStore(const HashKey& key, int depth, int value, int result) {
    if (T.capacity == 0) return;
    std::uint32_t& head = T.heads[key.w1 % TTsumeHashBuckets];
    for (std::uint32_t i = head; i != TTsumeHashNil; i = T.pool[i].next) {
        TTsumeHashEntry& e = T.pool[i];
        if (!(e.key == key)) continue;
        if (e.depth < depth || result == TTsumeMate || result == TTsumeNoMate) {
            e.value = static_cast<std::uint16_t>(value);
            e.result = static_cast<std::uint16_t>(result);
            e.depth = static_cast<std::uint16_t>(depth);
        }
        return;
    }
    // The attacker node collects before a store into a full table.
    if (T.entry_count >= T.capacity) return;
    const std::uint32_t i = static_cast<std::uint32_t>(T.entry_count++);
    TTsumeHashEntry& e = T.pool[i];
    e.key = key;
    e.value = static_cast<std::uint16_t>(value);
    e.result = static_cast<std::uint16_t>(result);
    e.depth = static_cast<std::uint16_t>(depth);
    e.next = head;
    head = i;
}

int TTsumeHashLookup(const HashKey& key, int depth, int* value, int* result) {
    *value = 0;
    if (T.capacity == 0) return TTsumeHitNone;
    for (std::uint32_t i = T.heads[key.w1 % TTsumeHashBuckets]; i != TTsumeHashNil; i = T.pool[i].next) {
        const TTsumeHashEntry& e = T.pool[i];
        if (e.key.w0 != key.w0 || e.key.w1 != key.w1) continue;
        if (e.key.w2 == key.w2) {
            *value = e.value;
            // A shallower estimate only hints at the refutation.
            if (e.depth >= depth || e.result == TTsumeMate || e.result == TTsumeNoMate) *result = e.result;
            return TTsumeHitExact;
        }
        if ((e.key.w2 ^ key.w2) & SideAndBoardBits) continue;
        const int order = TTsumeCompareMochi(e.key, key);
        if (order == TTsumeHandMore || order == TTsumeHandMoreSubst) {
            // No mate with more pieces is no mate with fewer.
            if (e.result == TTsumeDistancePruned || e.result == TTsumeNoMate ||
                (e.result == TTsumeUndecided && e.depth >= depth)) {
                *value = e.value;
                *result = e.result;
                return order;
            }
        } else if (order == TTsumeHandFewer) {
            // A mate with fewer pieces is a mate with more.
            if (e.result == TTsumeMate) {
                *value = e.value;
                *result = e.result;
                return TTsumeHitFewer;
            }
        }
    }
    return TTsumeHitNone;
}

int TTsumeCompareMochi(const HashKey& entry, const HashKey& probe) {
    if (entry.w0 != probe.w0 || entry.w1 != probe.w1 || ((entry.w2 ^ probe.w2) & SideAndBoardBits))
        return TTsumeHandUnrelated;
    if (entry.w2 == probe.w2) return TTsumeHandEqual;
    int a[7], b[7];
    HandCounts(entry, a);
    HandCounts(probe, b);
    const int plain = HandDirection(a, b);
    if (plain > 0) return TTsumeHandMore;
    if (plain < 0) return TTsumeHandFewer;
    // A surplus of rooks stands in for lances, of golds, silvers or lances
    // for pawns, on the side that has it.
    constexpr int Rook = 0, Gold = 2, Silver = 3, Lance = 5, Pawn = 6;
    for (int i = 0; i < 7; ++i) {
        const int d = a[i] - b[i];
        if (d == 0) continue;
        int* surplus = d > 0 ? a : b;
        const int amount = d > 0 ? d : -d;
        if (i == Rook)
            surplus[Lance] += amount;
        else if (i == Gold || i == Silver || i == Lance)
            surplus[Pawn] += amount;
    }
    const int subst = HandDirection(a, b);
    if (subst > 0) return TTsumeHandMoreSubst;
    if (subst < 0) return TTsumeHandFewerSubst;
    return TTsumeHandUnrelated;
}

// ---------------------------------------------------------------------------
// Garbage collection

void TTsumeHashGC() {
    DebugPrint("[ハッシュが一杯→ＧＣ開始 ");
    ++T.collections;
    int kept = 0;
    for (int i = 0; i < T.entry_count; ++i) kept += Decided(T.pool[i].result) ? 1 : 0;
    if (kept > T.capacity / 2) {
        TTsumeHashClear();
        DebugPrint("(%d->%d)]\n", T.capacity, T.entry_count);
        return;
    }
    // In pool order: each entry's link is found by a walk of its bucket; a
    // kept entry moves to the next free slot from the front.  Slots below
    // the one looked at are either moved entries or unlinked ones.
    std::uint32_t free_slot = 0;
    for (int i = 0; i < T.entry_count; ++i) {
        const std::uint32_t index = static_cast<std::uint32_t>(i);
        std::uint32_t* link = &T.heads[T.pool[index].key.w1 % TTsumeHashBuckets];
        while (*link != index) link = &T.pool[*link].next;
        if (!Decided(T.pool[index].result)) {
            *link = T.pool[index].next;
            continue;
        }
        if (free_slot != index) T.pool[free_slot] = T.pool[index];
        *link = free_slot++;
    }
    T.entry_count = static_cast<int>(free_slot);
    DebugPrint("(%d->%d)]\n", T.capacity, T.entry_count);
}
