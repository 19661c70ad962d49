/*
 * Builds position keys by XOR of table words and keeps two chained tables of them, one a stack for
 * the search path and one a count of game positions. XOR is its own inverse, so the same word both
 * adds and removes a piece or hand count, and a key can follow a move without a rescan of the
 * board. InitPathTable sets the PathLevel heights, and FillPathTablePly pops to its ply's height
 * before it pushes and then raises the deeper ones. A full table drops new keys, and lookups for
 * them simply miss.
 */
#include "engine/search/search_key.h"

#include "engine/board/movegen.h"

SearchPathTableType SearchPathTable;
int PathLevel[5];
GameHistoryTableType GameHistoryTable;

namespace {

constexpr int HashSlotCount = 17;
// 81 * 17 = 1377 word pairs per side; hand words wrap within this range.
constexpr int HashFlatCount = 81 * HashSlotCount;

// Slot of a piece code in HashKeyTables: kind 1..8, +8 when promoted.
int KeySlot(int code) { return (code & 0x0f) + (IsKomaPromoted(code) ? 8 : 0); }
int KeySide(int code) { return (code & KomaSENTE) ? 0 : 1; }

void XorWords(SearchKey* key, const HashKeyWords& w) {
    key->w0 ^= w.w0;
    key->w1 ^= w.w1;
}

const HashKeyWords& BoardWords(int x, int y, int slot, int side) { return HashKeyTables[KikiIndex(x, y)][slot][side]; }

// Side 0 advances towards smaller y, so its zone is rows 1 to 3 and that of side 1 is rows 7 to 9.
bool InPromotionZone(int side, int y) { return side == 0 ? y <= 3 : y >= 7; }

}  // namespace

const HashKeyWords& SearchKeyBoardWords(int x, int y, int code) {
    return BoardWords(x, y, KeySlot(code), KeySide(code));
}

const HashKeyWords& SearchKeyHandWords(int kind, int n, int side) {
    // Hand counts take the flat slot 153 * kind + n (square 9 * kind, slot n;
    // counts of 17 and more run on into the next square's slots).
    int flat = 153 * kind + n;
    // The second modulo keeps the index non-negative, as % can give a negative result in C++. Kind
    // 3 with count 2 gives 461, which is square 27, slot 2.
    flat = ((flat % HashFlatCount) + HashFlatCount) % HashFlatCount;
    return HashKeyTables[flat / HashSlotCount][flat % HashSlotCount][side];
}

void MakeSearchKey(const Kyokumen& pos, SearchKey* key) {
    SearchKey k{0, 0};
    for (int x = 1; x <= 9; ++x)
        for (int y = 1; y <= 9; ++y) {
            const int code = pos.CodeAt(x, y);
            if (code != 0) XorWords(&k, SearchKeyBoardWords(x, y, code));
        }
    // Words for zero counts go in as well, so that a step from 0 to 1 can take out the word for 0
    // like any other.
    for (int side = 0; side < 2; ++side)
        for (int kind = 1; kind <= 7; ++kind) XorWords(&k, SearchKeyHandWords(kind, pos.mochigoma[side][kind], side));
    *key = k;
}

namespace {

// Shared body of the two key updates; hand_after tells whether pos's hand
// counts are those after the move.
void StepSearchKey(const Kyokumen& pos, const SearchKey& key, const Sashite& m, bool hand_after, SearchKey* out) {
    // Works on a copy and does not read key again, so out may point at key itself.
    SearchKey k = key;
    // The side to move is not in the key, so a pass leaves it unchanged.
    if (m.from_x == SashitePassX) {
        *out = k;
        return;
    }
    // The mover is taken from the piece code, not from pos.teban, so the result does not depend on
    // whose turn pos shows.
    const int s = KeySide(m.my_koma);
    if (m.from_x == 0) {
        const int kind = KomaKind(m.my_koma);
        const int n = pos.mochigoma[s][kind];
        // Hand count goes from before to after = before - 1.
        const int before = hand_after ? n + 1 : n;
        // With 2 pawns in hand before a drop, the word for 2 goes out and the word for 1 comes in.
        XorWords(&k, SearchKeyHandWords(kind, before, s));
        XorWords(&k, SearchKeyHandWords(kind, before - 1, s));
        XorWords(&k, BoardWords(m.to_x, m.to_y, kind, s));
        *out = k;
        return;
    }
    const int p = KeySlot(m.my_koma);
    XorWords(&k, BoardWords(m.from_x, m.from_y, p, s));
    if (KomaNoOwner(m.his_koma) != 0) {
        const int kind = KomaKind(m.his_koma);
        // The captured piece leaves the board under its promoted slot, if it has one, but enters
        // the hand under its basic kind.
        XorWords(&k, BoardWords(m.to_x, m.to_y, KeySlot(m.his_koma), s ^ 1));
        // A captured king leaves the game instead of going to a hand.
        if (kind >= 1 && kind <= 7) {
            const int n = pos.mochigoma[s][kind];
            const int after = hand_after ? n : n + 1;
            XorWords(&k, SearchKeyHandWords(kind, after - 1, s));
            XorWords(&k, SearchKeyHandWords(kind, after, s));
        }
    }
    // Without a promotion on this move the slot stays p, so a piece promoted earlier keeps its +8.
    const int p2 = m.promote ? KomaKind(m.my_koma) + 8 : p;
    XorWords(&k, BoardWords(m.to_x, m.to_y, p2, s));
    *out = k;
}

}  // namespace

void NextSearchKey(const Kyokumen& pos, const SearchKey& key, const Sashite& move, SearchKey* out) {
    StepSearchKey(pos, key, move, true, out);
}

// Of pos only the hand counts are read. Taking the wrong one of the two functions therefore shows
// only on drops and captures, where the count is off by one.
void NextSearchKeyRoot(const Kyokumen& pos, const SearchKey& key, const Sashite& move, SearchKey* out) {
    StepSearchKey(pos, key, move, false, out);
}

// ---------------------------------------------------------------------------
void ClearPathTable() {
    for (auto& h : SearchPathTable.heads) h = nullptr;
    SearchPathTable.count = 0;
}

int PushPathKey(const SearchKey& key, int ply, int flag) {
    SearchPathTableType& t = SearchPathTable;
    if (t.count >= PathTableSize) return 1;
    PathEntry* e = &t.entries[t.count++];
    const int b = PathBucket(key.w0, key.w1);
    e->w0 = key.w0;
    e->w1 = key.w1;
    e->ply = ply;
    e->flag = flag;
    e->prev = nullptr;
    e->next = t.heads[b];
    if (e->next) e->next->prev = e;
    t.heads[b] = e;
    return 0;
}

void PopPathKeys(int level) {
    SearchPathTableType& t = SearchPathTable;
    if (level < 0) level = 0;
    // Newest first, so each entry is the head of its chain when it goes.
    for (int i = t.count - 1; i >= level; --i) {
        PathEntry* e = &t.entries[i];
        if (e->prev) {
            e->prev->next = e->next;
        } else {
            t.heads[PathBucket(e->w0, e->w1)] = e->next;
        }
        if (e->next) e->next->prev = e->prev;
    }
    // A level above the current height must not raise count, which would bring popped entries back
    // into use.
    if (level < t.count) t.count = level;
}

// Finds the newest match, because pushes go to the head of the chain. A key pushed again at a
// later ply hides the older entry until it is popped.
PathEntry* FindPathKey(const SearchKey& key) {
    for (PathEntry* e = SearchPathTable.heads[PathBucket(key.w0, key.w1)]; e; e = e->next)
        if (e->w0 == key.w0 && e->w1 == key.w1) return e;
    return nullptr;
}

// Pushes on top of what the table holds, so a new root needs ClearPathTable first.
void InitPathTable(const Kyokumen& root, const SearchKey& root_key) {
    PushPathKey(root_key, 0, 1);
    Sashite buf[SashiteBufferSize];
    int count = 0;
    for (Sashite* m = GenAllSashite(root, &count, buf); m; m = m->next) {
        SearchKey k;
        NextSearchKeyRoot(root, root_key, *m, &k);
        PushPathKey(k, 0, 0);
    }
    // No ply has keys of its own yet. From an empty table, 30 root moves give a height of 31 for
    // all four levels.
    for (int i = 1; i <= 4; ++i) PathLevel[i] = SearchPathTable.count;
}

namespace {

void PushRookMove(const Kyokumen& pos, const SearchKey& key, int ply, int slot, int to_x, int to_y) {
    const KomaEntry& r = pos.koma[slot];
    const int s = pos.teban;
    Sashite m{};
    m.from_x = r.x;
    m.from_y = r.y;
    m.to_x = to_x;
    m.to_y = to_y;
    m.my_number = slot;
    m.my_koma = r.code;
    m.his_number = pos.BanAt(to_x, to_y);
    m.his_koma = pos.CodeAt(to_x, to_y);
    // The rook promotes whenever it starts or ends in the zone, so the unpromoted form of such a
    // move gets no key.
    m.promote = (!IsKomaPromoted(r.code) && (InPromotionZone(s, r.y) || InPromotionZone(s, to_y))) ? 1 : 0;
    SearchKey k;
    NextSearchKeyRoot(pos, key, m, &k);
    PushPathKey(k, ply, 0);
}

}  // namespace

void FillPathTablePly(const Kyokumen& pos, const SearchKey& key, int ply) {
    if (ply < 1 || ply > 4) return;
    // Drops the keys left by the previous move at this ply and by deeper plies before the new
    // position goes in.
    PopPathKeys(PathLevel[ply]);
    PushPathKey(key, ply, 1);
    const int s = pos.teban;
    const int o = s ^ 1;
    const int fwd = s == 0 ? -1 : 1;
    for (int slot = KomaSlotTable.first[KomaHISHA];
         slot < KomaSlotTable.first[KomaHISHA] + KomaSlotTable.count[KomaHISHA]; ++slot) {
        const KomaEntry& r = pos.koma[slot];
        if (r.x < 1 || r.x > 9 || !IsKomaOf(r.code, s)) continue;
        if (pos.fu_file[s][r.x] != 0) continue;
        int qy = r.y + fwd;
        while (qy >= 1 && qy <= 9 && pos.CodeAt(r.x, qy) == 0) qy += fwd;
        if (qy < 1 || qy > 9) continue;
        // The first piece ahead must be an unpromoted enemy pawn, at least two squares away. For
        // side 0 with the rook on row 8 and the pawn on row 3, rows 7 to 3 are pushed, the last
        // one being the capture.
        if (pos.CodeAt(r.x, qy) != (KomaFU | KomaOwnerBit(o))) continue;
        const int dist = qy > r.y ? qy - r.y : r.y - qy;
        if (dist < 2) continue;
        for (int y = r.y + fwd;; y += fwd) {
            PushRookMove(pos, key, ply, slot, r.x, y);
            if (y == qy) break;
        }
        // Backwards the rook stops in front of an own piece, while the capture of the first enemy
        // piece is still pushed.
        for (int y = r.y - fwd; y >= 1 && y <= 9; y -= fwd) {
            const int code = pos.CodeAt(r.x, y);
            if (IsKomaOf(code, s)) break;
            PushRookMove(pos, key, ply, slot, r.x, y);
            if (code != 0) break;
        }
    }
    // Raises the deeper levels above this ply's keys, so that their pops leave these in place.
    for (int i = ply + 1; i <= 4; ++i) PathLevel[i] = SearchPathTable.count;
}

// ---------------------------------------------------------------------------
void ClearHistoryTable() {
    for (auto& h : GameHistoryTable.heads) h = nullptr;
    GameHistoryTable.count = 0;
}

void AddHistoryKey(const Kyokumen& pos) {
    SearchKey key;
    MakeSearchKey(pos, &key);
    if (HistoryEntry* e = FindHistoryKey(key, pos.teban)) {
        ++e->count;
        return;
    }
    GameHistoryTableType& t = GameHistoryTable;
    // Positions already stored are still counted when the table is full, as the lookup comes
    // first.
    if (t.count >= HistoryTableSize) return;
    HistoryEntry* e = &t.entries[t.count++];
    // Side 1 flips the lowest bit of w0, which makes the same board with the other side to move a
    // separate entry. FindHistoryKey has to apply the same XOR before it picks the bucket.
    e->w0 = key.w0 ^ std::uint32_t(pos.teban);
    e->w1 = key.w1;
    e->count = 1;
    const int b = HistoryBucket(e->w0, e->w1);
    e->next = t.heads[b];
    t.heads[b] = e;
}

HistoryEntry* FindHistoryKey(const SearchKey& key, int side) {
    const std::uint32_t w0 = key.w0 ^ std::uint32_t(side);
    for (HistoryEntry* e = GameHistoryTable.heads[HistoryBucket(w0, key.w1)]; e; e = e->next)
        if (e->w0 == w0 && e->w1 == key.w1) return e;
    return nullptr;
}
