// The long-mate solver's table: buckets and a pool sized from the memory
// setting, lookups and stores with hand superiority, the eviction of the
// least advanced undecided entry, and the proving move of a position.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/tsume/ktsume_internal.h"

namespace {

constexpr std::uint32_t SideBits = 0xFFE00000u;  // w2 bits 21..31: board, side to move, attacker

KTsumeState& T = KTsumeData;

// Indexes are one-based, so the zeroed heads left by KTsumeClearTable read as empty chains.
// KTsumeNoEntry must never be passed here.
KTsumeHashEntry& Entry(std::uint32_t index) { return T.pool[index - 1]; }
// Only w1 picks the bucket, so entries that differ just in w2 share a chain. The hand comparisons
// in KTsumeLookup and KTsumeProvedMove rely on this, since they walk a single chain.
std::uint32_t& Head(const HashKey& key) { return T.heads[key.w1 % T.buckets]; }
bool SameBoard(const HashKey& a, const HashKey& b) { return a.w0 == b.w0 && a.w1 == b.w1; }
bool SameSideBits(const HashKey& a, const HashKey& b) { return SameBoard(a, b) && !((a.w2 ^ b.w2) & SideBits); }

// Both numbers are narrowed to 16 bits, so callers must keep them within that range. A null move
// is stored as code 0, which readers take as "no move", and the pawn flag shares the word with the
// move.
void Fill(KTsumeHashEntry* e, int pn, int dn, const Sashite* move, int flag) {
    e->pn = static_cast<std::uint16_t>(pn);
    e->dn = static_cast<std::uint16_t>(dn);
    const int code = move ? KTsumeEncodeMove(move) & KTsumeCodeMoveMask : 0;
    e->code = static_cast<std::uint16_t>(code | (flag ? KTsumeCodePawnFlag : 0));
}

}  // namespace

std::uint64_t KTsumeBucketCount(std::uint64_t kb) {
    return std::max(kb * 1024 / KTsumeBytesPerBucket, KTsumeMinBuckets);
}

// Up to a quarter of the physical memory is allowed: 8000000 KB reported gives a ceiling of
// 2000000 KB, if KTsumeTableMaxKB is not lower. Raising a small quarter to KTsumeTableMinKB keeps
// the upper bound from falling below the lower one, which std::clamp requires.
std::uint64_t KTsumeClampTableKB(std::uint64_t kb, std::uint64_t physical_kb) {
    const std::uint64_t machine = physical_kb ? std::max(physical_kb / 4, KTsumeTableMinKB) : KTsumeTableMaxUnknownKB;
    return std::clamp(kb, KTsumeTableMinKB, std::min(machine, KTsumeTableMaxKB));
}

bool KTsumeAllocTable(std::uint64_t buckets) {
    KTsumeFreeTable();
    buckets = std::max(buckets, KTsumeMinBuckets);
    const std::uint64_t entries = buckets * KTsumeEntriesPerBucket;
    // Entry links are 32-bit pool indexes.
    if (entries >= 0xFFFFFFFFull) return false;
    T.pool = new (std::nothrow) KTsumeHashEntry[entries];
    T.heads = new (std::nothrow) std::uint32_t[buckets];
    // One of the two arrays may have been obtained, so the failure path frees both; deleting a
    // null pointer does nothing.
    if (!T.pool || !T.heads) {
        KTsumeFreeTable();
        return false;
    }
    T.buckets = buckets;
    T.capacity = entries;
    return true;
}

// May be called repeatedly. Afterwards the bucket count is 0, so lookups and stores, which take a
// remainder by it, need a new allocation first.
void KTsumeFreeTable() {
    delete[] T.pool;
    delete[] T.heads;
    T.pool = nullptr;
    T.heads = nullptr;
    T.buckets = T.capacity = T.count = 0;
}

void KTsumeClearTable() {
    std::memset(T.heads, 0, T.buckets * sizeof *T.heads);
    std::memset(static_cast<void*>(T.pool), 0, T.capacity * sizeof *T.pool);
    T.count = 0;
}

// An unknown position yields 1 and 1. A superior hit alone does not mean a decision: an undecided
// entry with a comparable hand also gives NTsumeHitSuperior but leaves the numbers as they were.
int KTsumeLookup(const HashKey& key, int* pn_out, int* dn_out, int* noMove, int* flag) {
    int pn = 1, dn = 1, result = NTsumeHitNone;
    *noMove = 0;
    *flag = 0;
    for (std::uint32_t i = Head(key); i != KTsumeNoEntry; i = Entry(i).next) {
        const KTsumeHashEntry& e = Entry(i);
        if (!SameBoard(e.key, key)) continue;
        if (e.key.w2 == key.w2) {
            // A zero already taken from an entry with another hand is kept, because that decision
            // outranks undecided numbers stored under the exact key.
            if (pn != 0) pn = e.pn;
            if (dn != 0) dn = e.dn;
            if (pn == 0 && !(e.code & KTsumeCodeMoveMask)) *noMove = 1;
            if (e.code & KTsumeCodePawnFlag) *flag = 1;
            result = NTsumeHitExact;
            if (pn == 0 || dn == 0) break;
            // An undecided exact entry does not end the walk, as a later entry in the chain may
            // still decide the position through its hand.
            continue;
        }
        if ((e.key.w2 ^ key.w2) & SideBits) continue;
        const int order = KTsumeCompareMochi(key, e.key);
        // A proof found with fewer pieces also holds for the larger hand asked about; in the
        // branch below, a disproof found with more pieces holds for the smaller one.
        if (order == NTsumeHandMore) {
            const bool open = pn != 0;
            if (open && e.pn == 0) {
                if (!(e.code & KTsumeCodeMoveMask)) *noMove = 1;
                pn = 0;
                dn = KTsumeInfinite;
            }
            if (open && result != NTsumeHitExact) result = NTsumeHitSuperior;
        } else if (order == NTsumeHandFewer) {
            if (dn != 0 && e.dn == 0) {
                if (e.code & KTsumeCodePawnFlag) *flag = 1;
                dn = 0;
                pn = KTsumeInfinite;
            }
            if (result != NTsumeHitExact) result = NTsumeHitSuperior;
        }
    }
    // An exact entry may have overwritten one half of a decision taken earlier. A proof by hand
    // followed by an exact 5 and 3 stands at 0 and 3 here, and becomes 0 and KTsumeInfinite again.
    if (result == NTsumeHitExact) {
        if (pn == 0)
            dn = KTsumeInfinite;
        else if (dn == 0)
            pn = KTsumeInfinite;
    }
    *pn_out = pn;
    *dn_out = dn;
    return result;
}

int KTsumeStore(const HashKey& key, int pn, int dn, const Sashite* move, int flag) {
    std::uint32_t& head = Head(key);
    for (std::uint32_t i = head; i != KTsumeNoEntry; i = Entry(i).next) {
        KTsumeHashEntry& e = Entry(i);
        if (!(e.key == key)) continue;
        if (e.pn == 0) return 1;  // a proof stands
        if (pn != 0 && dn != 0) {
            // The proof number of an undecided entry never falls: 7 stored and 4 arriving keeps 7,
            // while the disproof number is replaced. Once the proof number is KTsumeInfinite, a
            // disproof number of 0 is written, so an entry holding that pair is not reopened.
            e.pn = static_cast<std::uint16_t>(std::max<int>(e.pn, pn));
            if (flag) e.code |= KTsumeCodePawnFlag;
            e.dn = static_cast<std::uint16_t>(e.pn == KTsumeInfinite ? 0 : dn);
        } else {
            Fill(&e, pn, dn, move, flag);
        }
        return 1;
    }
    std::uint32_t index;
    if (T.count < T.capacity) {
        index = static_cast<std::uint32_t>(++T.count);
    } else {
        // A full pool reuses a slot and leaves the count at capacity. A return of 0 tells the
        // caller that nothing was stored.
        index = KTsumeTakeVictim(key.w1 % T.buckets);
        if (index == KTsumeNoEntry) return 0;
    }
    KTsumeHashEntry& e = Entry(index);
    e.key = key;
    Fill(&e, pn, dn, move, flag);
    // The head is read only now, through the reference, because the eviction may have unlinked the
    // first entry of this same bucket. A copy taken earlier could link the reused slot to itself.
    e.next = head;
    head = index;
    return 1;
}

// The entry whose larger number is smallest goes: 5 and 4 count as 5 and are evicted before 3 and
// 8, which count as 8. Entries with either number at KTsumeInfinite are never picked, so the
// result can be KTsumeNoEntry. The scan limit is tested between buckets, so a chain once begun is
// finished.
std::uint32_t KTsumeTakeVictim(std::uint64_t bucket) {
    std::uint64_t scanned = 0;
    std::uint32_t victim = KTsumeNoEntry;
    std::uint64_t victim_bucket = 0;
    int best = KTsumeInfinite;
    // At most one round of the buckets, whatever the pool holds.
    for (std::uint64_t b = bucket % T.buckets, round = 0; round < T.buckets && scanned < KTsumeVictimScan;
         b = (b + 1) % T.buckets, ++round) {
        for (std::uint32_t i = T.heads[b]; i != KTsumeNoEntry; i = Entry(i).next) {
            ++scanned;
            const KTsumeHashEntry& e = Entry(i);
            const int value = std::max<int>(e.pn, e.dn);
            if (value < best) {
                best = value;
                victim = i;
                victim_bucket = b;
            }
        }
    }
    if (victim == KTsumeNoEntry) return KTsumeNoEntry;
    // Walking the links rather than the entries lets the head and an inner link be patched alike.
    // The victim must leave its old chain before its slot joins another.
    for (std::uint32_t* link = &T.heads[victim_bucket]; *link != KTsumeNoEntry; link = &Entry(*link).next)
        if (*link == victim) {
            *link = Entry(victim).next;
            break;
        }
    Entry(victim).next = KTsumeNoEntry;
    return victim;
}

// An exact proof with a move ends the walk at once. Otherwise the last move from a proof with a
// smaller hand remains, and without any such proof the move is left untouched.
int KTsumeProvedMove(const Kyokumen* k, const HashKey& key, Sashite* move) {
    int result = NTsumeHitNone;
    for (std::uint32_t i = Head(key); i != KTsumeNoEntry; i = Entry(i).next) {
        const KTsumeHashEntry& e = Entry(i);
        if (!SameSideBits(e.key, key) || e.pn != 0) continue;
        const int code = e.code & KTsumeCodeMoveMask;
        if (e.key.w2 == key.w2) {
            if (!code) continue;  // a mate without a move
            KTsumeDecodeMove(k, move, code);
            return NTsumeHitExact;
        }
        if (code && KTsumeCompareMochi(key, e.key) == NTsumeHandMore) {
            KTsumeDecodeMove(k, move, code);
            result = NTsumeHitSuperior;
        }
    }
    return result;
}
