// The incremental update of the effect record: attacker lists, slider lines,
// the line table and the per-ply record of changed squares.
#include "engine/board/effect_update.h"

#include <cassert>

#include "engine/board/domove.h"
#include "engine/board/square_rules.h"

namespace {

using squares::SideOf;

// Attack data is kept current by changing only what a moved piece affects. Each square has an
// attacker list per side, direct attackers first and then those reaching through other pieces, and
// the line table gives for each cell and direction the next piece or the frame. UpdateKomaEffect
// adds or removes all attacks of one piece, FindSlidersThrough collects the lines crossing a
// square, and UpdateSliderEffect reworks such a line from its old state to its new one. These
// walks trust ban, koma and the line table to agree along the line, so callers must keep to a
// strict order of updates.
inline int CellStep(int dir) { return DirectionTable[dir].dx * 16 + DirectionTable[dir].dy; }
inline bool IsFrame(int entry) { return entry >= FrameFirst; }
// Movement of code toward board direction dir, read in the owner's orientation.
inline int DirKind(int code, int dir) { return KomaDirTable[KomaTableRow(code)][SideOf(code) ? dir ^ 2 : dir]; }

// New state of a slider line of `side` beyond a cell holding `occupant`
// (0 empty) on which the line arrives in state `arriving`.
int BlockerState(int side, int occupant, int dir, int arriving) {
    if (occupant == 0) return arriving;
    if (IsKomaOf(occupant, side)) {
        const int m = DirKind(occupant, dir);
        if (m == 1) return SliderOneMore;
        if (m == 2) return SliderXray;
        return SliderNone;
    }
    if (KomaKind(occupant) == KomaOU) return SliderOneMore;
    return SliderNone;
}

}  // namespace

// Keeps a square on the ply's list exactly while its net change is not zero. Removing number 4 and
// adding it again sums to -5 + 5 = 0 and takes the square off.
void RecordChangedSquare(int x, int y, int side, int number, int delta) {
    if (ChangedSquarePly < 0 || ChangedSquarePly >= ChangedSquarePlies) {
        assert(!"changed-square record beyond its plies");
        return;
    }
    ChangedSquare& r = ChangedSquareList.squares[ChangedSquarePly][KikiIndex(x, y)];
    ChangedSquarePlyList& list = ChangedSquareList.ply[ChangedSquarePly];
    const bool was_zero =
        r.count_change[0] == 0 && r.count_change[1] == 0 && r.index_change[0] == 0 && r.index_change[1] == 0;
    r.count_change[side] = static_cast<std::int8_t>(r.count_change[side] + delta);
    // number + 1 makes a piece numbered 0 count in the sum as well.
    r.index_change[side] = static_cast<std::int16_t>(r.index_change[side] + (number + 1) * delta);
    const bool is_zero =
        r.count_change[0] == 0 && r.count_change[1] == 0 && r.index_change[0] == 0 && r.index_change[1] == 0;
    if (was_zero && !is_zero) {
        r.prev = nullptr;
        r.next = list.head;
        if (list.head) list.head->prev = &r;
        list.head = &r;
        ++list.count;
    } else if (!was_zero && is_zero) {
        if (r.prev)
            r.prev->next = r.next;
        else
            list.head = r.next;
        if (r.next) r.next->prev = r.prev;
        r.next = r.prev = nullptr;
        --list.count;
    }
}

namespace {

// The bodies of InsertAttacker and RemoveAttacker, inlined into the step
// loop of UpdateKomaEffect, which makes most of the calls.
[[gnu::always_inline]] inline void InsertAttackerInline(Kyokumen* k, int x, int y, int side, int number, bool direct,
                                                        int record) {
    // The list is two sorted runs, direct attackers in [0, direct) and the rest up to total. The
    // insertion point is sought only in the run the piece belongs to.
    EffectEntry& e = k->kiki[KikiIndex(x, y)];
    int* a = e.attackers[side];
    assert(e.total[side] < MaxAttackers);
    if (e.total[side] >= MaxAttackers) return;
    // The key depends on the piece number, not its code, so a promotion does not change the order;
    // equal keys are ordered by number.
    const int key = AttackerSortKey[number];
    int pos = direct ? 0 : e.direct[side];
    const int end = direct ? e.direct[side] : e.total[side];
    while (pos < end) {
        const int other = a[pos];
        const int okey = AttackerSortKey[other];
        if (okey > key || (okey == key && other >= number)) break;
        ++pos;
    }
    // Shifting up to total also moves the x-ray run. With 2 direct of 3 in all, a direct insert at
    // 1 moves entries 1 and 2 to 2 and 3.
    for (int i = e.total[side]; i > pos; --i) a[i] = a[i - 1];
    a[pos] = number;
    ++e.total[side];
    if (direct) ++e.direct[side];
    if (record) RecordChangedSquare(x, y, side, number, +1);
}

[[gnu::always_inline]] inline void RemoveAttackerInline(Kyokumen* k, int x, int y, int side, int number, bool direct,
                                                        int record) {
    EffectEntry& e = k->kiki[KikiIndex(x, y)];
    int* a = e.attackers[side];
    // Only one run is searched, so direct must match the state in which the attacker was inserted;
    // a number found only in the other run counts as missing.
    int pos = direct ? 0 : e.direct[side];
    const int end = direct ? e.direct[side] : e.total[side];
    while (pos < end && a[pos] != number) ++pos;
    assert(pos < end);
    if (pos >= end) return;
    for (int i = pos; i + 1 < e.total[side]; ++i) a[i] = a[i + 1];
    --e.total[side];
    if (direct) --e.direct[side];
    if (record) RecordChangedSquare(x, y, side, number, -1);
}

}  // namespace

void InsertAttacker(Kyokumen* k, int x, int y, int side, int number, bool direct, int record) {
    InsertAttackerInline(k, x, y, side, number, direct, record);
}

void RemoveAttacker(Kyokumen* k, int x, int y, int side, int number, bool direct, int record) {
    RemoveAttackerInline(k, x, y, side, number, direct, record);
}

// Walks outward from the cell where something changed, carrying the state of the line before and
// after. When a pawn in front of its own rook advances, the old state is SliderOneMore and the new
// one SliderDirect: the next square turns from x-ray to direct, and the squares after it gain a
// direct attack up to the first piece.
void UpdateSliderEffect(Kyokumen* k, const SliderLine& L, int record) {
    const int side = SideOf(L.code);
    const int dir = L.dir;
    const int step = CellStep(dir);
    int cell;
    int old_s, new_s;
    // Start 0 is no board cell and means the line begins at the slider itself; the occupant fields
    // then say whether the slider is absent or present.
    if (L.start == 0) {
        cell = BanCell(L.x, L.y);
        old_s = L.old_occupant == SliderAbsent ? SliderNone : SliderDirect;
        new_s = L.new_occupant == SliderAbsent ? SliderNone : SliderDirect;
    } else {
        cell = L.start;
        old_s = BlockerState(side, L.old_occupant, dir, L.arriving);
        new_s = BlockerState(side, L.new_occupant, dir, L.arriving);
    }
    if (old_s == SliderNone && new_s == SliderNone) return;
    for (;;) {
        const int stop = k->line[cell][dir];
        // Once both states agree, nothing further out can differ.
        if (old_s == new_s) return;
        int c = cell + step;
        while (!IsFrame(k->ban[c])) {
            const int x = c >> 4, y = c & 15;
            if (old_s != SliderNone) {
                // Every state other than SliderDirect is filed in the x-ray run, SliderOneMore
                // included.
                RemoveAttacker(k, x, y, side, L.number, old_s == SliderDirect, record);
                // One more square has now been used up, so this state ends after a single cell.
                if (old_s == SliderOneMore) {
                    old_s = SliderNone;
                    if (new_s == SliderNone) return;
                }
            }
            if (new_s != SliderNone) {
                InsertAttacker(k, x, y, side, L.number, new_s == SliderDirect, record);
                if (new_s == SliderOneMore) {
                    new_s = SliderNone;
                    if (old_s == SliderNone) return;
                }
            }
            // The test follows the update because the blocking piece's own square is attacked too.
            if (k->ban[c] == stop) break;
            c += step;
        }
        if (old_s == new_s || IsFrame(stop)) return;
        // Neither state can be SliderOneMore here, since at least the blocker's square was walked.
        // What lies beyond depends on that piece, by the same rules as in BlockerState.
        const int p = k->koma[stop].code;
        if (IsKomaOf(p, side)) {
            const int m = DirKind(p, dir);
            if (m == 1) {
                if (old_s != SliderNone) old_s = SliderOneMore;
                if (new_s != SliderNone) new_s = SliderOneMore;
            } else if (m == 2) {
                // Direct and x-ray both leave an own slider as x-ray, so a line that differed only
                // in that ends at the next test.
                if (old_s == SliderDirect) old_s = SliderXray;
                if (new_s == SliderDirect) new_s = SliderXray;
            } else {
                return;
            }
        } else if (KomaKind(p) == KomaOU) {
            if (old_s != SliderNone) old_s = SliderOneMore;
            if (new_s != SliderNone) new_s = SliderOneMore;
        } else {
            return;
        }
        cell = c;
    }
}

// Takes the piece's code from koma, so that entry must hold the old code when removing and the new
// one when adding.
void UpdateKomaEffect(Kyokumen* k, int x, int y, int number, int left_out, int sign, int record) {
    const int code = k->koma[number].code;
    const int side = SideOf(code);
    const int m = side ? -1 : 1;
    const KomaMove& row = KomaMoveTable[KomaTableRow(code)];
    for (int i = row.step_count - 1; i >= 0; --i) {
        const int tx = x + m * row.steps[i][0];
        const int ty = y + m * row.steps[i][1];
        if (tx < 1 || tx > 9 || ty < 1 || ty > 9) continue;
        if (sign > 0)
            InsertAttackerInline(k, tx, ty, side, number, true, record);
        else
            RemoveAttackerInline(k, tx, ty, side, number, true, record);
    }
    for (int i = row.slide_count - 1; i >= 0; --i) {
        const int d = row.slides[i];
        // Opposite directions differ only in bit 2, so this skips both halves of the left-out
        // line. That also holds for gote, whose directions are reversed only below.
        if (left_out != LineNone && (d | 2) == (left_out | 2)) continue;
        SliderLine L{};
        L.x = x;
        L.y = y;
        L.code = code;
        L.number = number;
        L.dir = side ? d ^ 2 : d;
        L.start = 0;
        L.old_occupant = sign > 0 ? SliderAbsent : SliderPresent;
        L.new_occupant = sign > 0 ? SliderPresent : SliderAbsent;
        L.arriving = SliderDirect;
        UpdateSliderEffect(k, L, record);
    }
}

// Returns at most the attackers of both sides, so out needs room for 2 * MaxAttackers. The caller
// fills in the occupants before passing a line on.
int FindSlidersThrough(const Kyokumen& k, int x, int y, int excluded, SliderLine* out) {
    int n = 0;
    const EffectEntry& e = k.kiki[KikiIndex(x, y)];
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < e.total[side]; ++i) {
            const int num = e.attackers[side][i];
            if (num == excluded) continue;
            const int code = k.koma[num].code;
            const int kind = KomaKind(code);
            const bool lance = KomaNoOwner(code) == KomaKYOU;
            if (kind != KomaHISHA && kind != KomaKAKU && !lance) continue;
            const int sx = k.koma[num].x, sy = k.koma[num].y;
            const int dir = DirectionFromTo(sx, sy, x, y);
            if (dir < 0) continue;
            // A promoted rook attacks diagonally by a single step, and a promoted bishop likewise
            // straight ahead or sideways, so no line runs on from there.
            if (kind == KomaHISHA && IsDiagonal(dir)) continue;
            if (kind == KomaKAKU && !IsDiagonal(dir)) continue;
            const bool direct = i < e.direct[side];
            if (!direct) {
                // An x-ray attack may be just the one extra square granted by a blocker. The cell
                // before tells: if it holds a piece that does not slide this way, the line ends
                // here and a change of occupant does not matter.
                const int before = k.ban[BanCell(x, y) - CellStep(dir)];
                if (before != NumberNASHI && DirKind(k.koma[before].code, dir) != 2) continue;
            }
            SliderLine& L = out[n++];
            L.x = sx;
            L.y = sy;
            L.code = code;
            L.number = num;
            L.dir = dir;
            L.start = BanCell(x, y);
            L.old_occupant = 0;
            L.new_occupant = 0;
            L.arriving = direct ? SliderDirect : SliderXray;
        }
    }
    return n;
}

// Emptying a cell makes the cells on each side see what lies beyond it; filling makes them see the
// new piece. For a rook leaving 2,8 for 5,8 with t pointing back and n = 3, the walk along that
// line covers just 3,8, 4,8 and 5,8.
void UpdateLineTable(Kyokumen* k, int x, int y, int entry, int t, int n) {
    const int c0 = BanCell(x, y);
    const bool filling = entry != NumberNASHI;
    // Cells to walk per direction: up to the first occupied cell, n in
    // direction t, none in its reverse (that block keeps its entries).
    int limit[8] = {BanCellCount, BanCellCount, BanCellCount, BanCellCount,
                    BanCellCount, BanCellCount, BanCellCount, BanCellCount};
    if (t != LineNone) {
        limit[t] = n;
        limit[t ^ 2] = 0;
    }
    // Both walks start one step away from the cell, so these entries stay valid throughout.
    const int* const here = k->line[c0];
    // One line (a direction and its reverse) at a time, reading its two ends
    // once: the cells toward one end learn the other end (or the new piece).
    for (const int d : {0, 1, 4, 5}) {
        const int back = d ^ 2;
        const int end_d = here[d], end_back = here[back];
        const int step = CellStep(back);
        const int value_d = filling ? entry : end_d;
        const int value_back = filling ? entry : end_back;
        int c = c0;
        // Entries for direction d lie on the opposite side of the cell, hence the step backwards.
        // Writing before the test updates the occupied end cell as well, since it also looks
        // toward this one.
        for (int i = 0; i < limit[d]; ++i) {
            c += step;
            k->line[c][d] = value_d;
            if (k->ban[c] == end_back) break;
        }
        c = c0;
        for (int i = 0; i < limit[back]; ++i) {
            c -= step;
            k->line[c][back] = value_back;
            if (k->ban[c] == end_d) break;
        }
    }
}
