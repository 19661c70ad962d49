#include "engine/search/stage_list.h"

#include "engine/board/square_rules.h"

namespace {
constexpr int E = StageEnd;
}  // namespace

// Row by the stage of m: a pass walks the short pass row; escapes,
// interpositions and threat replies skip the escape and interposition stages.
const int StageSequenceTable[StageSequenceRows][StageSequenceLength] = {
    {1, 0, 5, 6, 9, E, E, E, E, E, E},  // 0 pass
    {1, 2, 3, 4, 0, 5, 6, 7, 8, 9, E},  // 1 hash
    {1, 2, 3, 4, 0, 5, 6, 7, 8, 9, E},  // 2 capture
    {1, 2, 4, 0, 5, 6, 8, 9, E, E, E},  // 3 escape
    {1, 2, 3, 4, 0, 5, 6, 7, 8, 9, E},  // 4 killer
    {1, 2, 3, 4, 0, 5, 6, 7, 8, 9, E},  // 5 attack (and the root)
    {1, 2, 3, 4, 0, 5, 6, 7, 8, 9, E},  // 6 discovered
    {1, 2, 4, 0, 5, 6, 8, 9, E, E, E},  // 7 interpose
    {1, 2, 4, 0, 5, 6, 8, 9, E, E, E},  // 8 threat reply
    {1, 2, 3, 4, 0, 5, 6, 7, 8, 9, E},  // 9 opening
};

const int* StageSequence(int code) {
    if (code < 0 || code >= StageSequenceRows) code = RootStageCode;
    return StageSequenceTable[code];
}

int StageRuns(int code, const StageRunState& s) {
    const bool quiet = !s.in_check && s.exchange_key == 0;
    const bool unpruned = s.futility == -1;
    const bool escapes_wanted = s.futility == -1 || s.grand_futility != -1;
    const bool replies_open = !s.reply_found && !s.escape_futile;
    switch (code) {
    case StagePass: return quiet && unpruned && !s.tried_begins_with_pass;
    case StageHash: return s.hash_move_valid != 0;
    case StageCapture: return 1;
    case StageEscape: return quiet && escapes_wanted;
    case StageKiller: return quiet && unpruned && s.killers_present;
    case StageAttack: return !s.in_check;
    case StageDiscovered: return !s.in_check && s.remaining > 1;
    case StageInterpose: return quiet && escapes_wanted && replies_open;
    case StageThreatReply: return quiet && unpruned && replies_open;
    case StageOpening: return s.ply <= 3;
    default: return 0;
    }
}

int AttackStageDepth(int remaining, int futility) { return futility >= 0 && remaining > 0 ? remaining - 1 : remaining; }

const int LateMoveTable[LateMoveRows][4] = {
    {10, 593, 593, 593},  // r = 1
    {10, 10, 593, 593},   // r = 2
    {15, 25, 25, 593},    // r = 3
    {20, 30, 593, 593},   // r = 4
    {25, 35, 45, 593},    // r = 5 and more
};

const int* LateMoveThresholds(int r) {
    if (r < 1) r = 1;
    if (r > LateMoveRows) r = LateMoveRows;
    return LateMoveTable[r - 1];
}

// ---------------------------------------------------------------------------
// Back-and-forth rules.

namespace {

bool Exists(const Sashite& m) { return m.from_x != -1; }
bool IsBoardMove(const Sashite& m) { return m.from_x >= 1; }
bool IsDrop(const Sashite& m) { return m.from_x == 0; }
// Whether m is a board move from (x, y); a drop's from_y is never read.
bool StartsOn(const Sashite& m, int x, int y) { return IsBoardMove(m) && m.from_x == x && m.from_y == y; }
bool SameDestination(const Sashite& a, const Sashite& b) { return a.to_x == b.to_x && a.to_y == b.to_y; }

// Whether a board move a could be undone by moving the piece straight back.
bool IsReversible(const Sashite& a) {
    if (!IsBoardMove(a)) return false;
    switch (KomaNoOwner(a.my_koma)) {
    case KomaHISHA:
    case KomaKAKU:
    case KomaOU:
    case KomaRYU:
    case KomaUMA: return true;
    case KomaKIN:
    case KomaNARIGIN:
    case KomaNARIKEI:
    case KomaNARIKYOU:
    case KomaTOKIN: return a.from_x == a.to_x || a.from_y == a.to_y;
    case KomaGIN: return a.from_x != a.to_x;
    default: return false;
    }
}

}  // namespace

int IsBackAndForthMove(const Sashite& q, const Sashite& a, const Sashite& b, bool reverse_rule) {
    if (!Exists(a) || !Exists(b) || q.from_x == SashitePassX || !IsReversible(a)) return 0;
    // q takes the piece b dropped to the square a left.
    if (StartsOn(a, q.to_x, q.to_y) && IsDrop(b) && StartsOn(q, b.to_x, b.to_y) && a.his_koma == KomaNASHI) return 1;
    // a took the piece b dropped; q drops onto the square a left.
    if (IsDrop(b) && SameDestination(a, b) && IsDrop(q) && StartsOn(a, q.to_x, q.to_y)) return 1;
    // a took the piece b moved; q drops the same piece where b came from.
    if (IsDrop(q) && q.my_koma == b.my_koma && b.his_koma == KomaNASHI && StartsOn(b, q.to_x, q.to_y) &&
        SameDestination(a, b))
        return 1;
    // q undoes b while a could be undone too.
    if (reverse_rule && StartsOn(q, b.to_x, b.to_y) && StartsOn(b, q.to_x, q.to_y) && b.his_koma == KomaNASHI &&
        q.his_koma == KomaNASHI && a.his_koma == KomaNASHI && !b.promote && !q.promote && !a.promote)
        return 1;
    return 0;
}

// ---------------------------------------------------------------------------
// Stamps and the append filter.

namespace {
constexpr int PassStampSlot = 14 + 15;  // a packed pass's from_x and from_y
constexpr int DropStampSlot = 0;
}  // namespace

int StageStampSlot(const Sashite& m) {
    if (m.from_x == SashitePassX) return PassStampSlot;
    if (!IsBoardMove(m)) return DropStampSlot;
    return m.from_x + m.from_y;
}

int StageStampSlot(PackedMove p) {
    if (p == PackedMovePass) return PassStampSlot;
    if (PackedFromX(p) == 0) return DropStampSlot;
    return PackedFromX(p) + PackedFromY(p);
}

int StageByteStampSlot(const Sashite& m) {
    int sum;
    if (m.from_x == SashitePassX) {
        sum = 0;
    } else if (IsDrop(m)) {
        sum = 17 * m.my_koma + 33 * m.to_y - 125 * m.to_x;
    } else {
        sum = 17 * m.from_x + 11 * m.from_y - 119 * m.to_x + 33 * m.to_y + m.my_koma + m.promote;
    }
    return sum & (StageByteStampSlots - 1);  // the residue modulo 256, also for a negative sum
}

int AppendStageMoves(RootEntry* entries, const Sashite* moves, int code, const PackedMove* tried, int tried_count,
                     const Sashite& a, const Sashite& b) {
    // Never cleared: a slot holding another call's stamp only costs a scan.
    static int stamps[StageStampSlots];
    const int stamp = SearchNodeCount + 75;
    for (int i = 0; i < tried_count; ++i) stamps[StageStampSlot(tried[i])] = stamp;

    const bool reverse_rule = SearchPly >= 2;
    int n = 0;
    for (const Sashite* q = moves; q && n < StageListCapacity; q = q->next) {
        if (IsBackAndForthMove(*q, a, b, reverse_rule)) continue;
        if (stamps[StageStampSlot(*q)] == stamp) {
            const PackedMove p = PackSashite(*q);
            bool seen = false;
            for (int i = 0; i < tried_count && !seen; ++i) seen = tried[i] == p;
            if (seen) continue;
        }
        RootEntry& e = entries[n];
        e = RootEntry{const_cast<Sashite*>(q), 0, 0, code, 0, nullptr, n > 0 ? &entries[n - 1] : nullptr};
        if (n > 0) entries[n - 1].next = &e;
        ++n;
    }
    return n;
}

void ReduceLateMoves(RootEntry* list, int ply, int new_depth, int code) {
    const int* threshold = LateMoveThresholds(new_depth - ply);
    const int* last = threshold + 3;
    const bool gain = (code == StageCapture && ply <= new_depth / 2) || (code == StageEscape && ply <= 4);
    int n = 0;
    int i = 0;
    for (RootEntry* e = list; e; e = e->next, ++i) {
        if (i >= *threshold) {
            ++n;
            if (threshold < last) ++threshold;
        }
        e->depth_adjust -= n;
        if (gain) e->depth_adjust += 1;
    }
}

int GenPawnPushCapture(const Kyokumen& pos, const Sashite& b, Sashite* out) {
    const int side = pos.teban;  // O, who made b
    const KomaCode pawn = KomaCode(KomaFU | KomaOwnerBit(side));
    if (b.from_x < 0 || b.my_koma != pawn || b.promote) return 0;
    if (!squares::OnBoard(b.to_x, b.to_y) || pos.CodeAt(b.to_x, b.to_y) != pawn) return 0;
    const int y = b.to_y + TebanForward[side];
    if (!squares::OnBoard(b.to_x, y)) return 0;
    const KomaCode target = pos.CodeAt(b.to_x, y);
    if (target == KomaNASHI || !IsKomaOf(target, 1 - side)) return 0;
    *out = Sashite{};
    out->from_x = b.to_x;
    out->from_y = b.to_y;
    out->to_x = b.to_x;
    out->to_y = y;
    out->my_number = pos.BanAt(b.to_x, b.to_y);
    out->his_number = pos.BanAt(b.to_x, y);
    out->my_koma = pawn;
    out->his_koma = target;
    out->promote = squares::InCamp(side, y) ? 1 : 0;
    return 1;
}
