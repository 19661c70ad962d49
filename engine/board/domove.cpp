// Making and unmaking moves with incremental effect records.
#include "engine/board/domove.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/board/effect_update.h"
#include "engine/board/sfen.h"

// Moves are made and taken back in place on a Kyokumen, changing only the attacker lists, line
// entries, hands and pawn files that the move touches. MakeSashite lifts the moving piece off its
// square, puts it down on the target and corrects the sliders passing through both squares;
// UnmakeSashite runs the same updates backwards with the occupants swapped. Both get the geometry
// from ShapeOf, so a move must be undone with the same Sashite and in last-made-first-undone
// order. A recorded move also fills one ply of ChangedSquareList, and its undo needs the same
// record value to keep ChangedSquarePly in step.
ChangedSquareListType ChangedSquareList;
int ChangedSquarePly = 0;

// Must run before the first recorded move: later code clears only the change counts of a record
// and relies on the coordinates written here.
void InitChangedSquareLists() {
    for (int p = 0; p < ChangedSquarePlies; ++p) {
        for (int x = 1; x <= 9; ++x)
            for (int y = 1; y <= 9; ++y) {
                ChangedSquare& r = ChangedSquareList.squares[p][KikiIndex(x, y)];
                r = ChangedSquare{};
                r.x = static_cast<std::uint8_t>(x);
                r.y = static_cast<std::uint8_t>(y);
            }
        ChangedSquareList.ply[p] = ChangedSquarePlyList{nullptr, 0};
    }
    ChangedSquarePly = 0;
}

namespace {

struct MoveShape {
    int line_dir;  // line-table direction, LineNone for none
    int left_out;  // left-out line (own-line slide), LineNone for none
    int distance;
    int move_dir;
};

// Classifies the move for the shortcuts below. A rook going from 2,8 to 5,8 has distance 3 and its
// direction as left_out, and as line_dir too if nothing is captured. Drops and knight jumps keep
// the defaults, so everything around them is updated in full.
MoveShape ShapeOf(const Sashite& s) {
    MoveShape m{LineNone, LineNone, 0, LineNone};
    if (s.from_x < 1) return m;
    const int dx = s.to_x - s.from_x, dy = s.to_y - s.from_y;
    const int adx = std::abs(dx), ady = std::abs(dy);
    const bool straight = dx == 0 || dy == 0 || adx == ady;
    if (!straight) return m;  // a knight's jump
    m.move_dir = DirectionFromTo(s.from_x, s.from_y, s.to_x, s.to_y);
    m.distance = adx > ady ? adx : ady;
    if (s.his_number == NumberNASHI && KomaNoOwner(s.my_koma) != KomaKEI) m.line_dir = m.move_dir;
    const int kind = KomaKind(s.my_koma);
    // A promoted rook stepping diagonally, or a promoted bishop stepping straight, leaves its
    // sliding lines, so no line can be left out.
    if ((kind == KomaHISHA && !IsDiagonal(m.move_dir)) || (kind == KomaKAKU && IsDiagonal(m.move_dir)))
        m.left_out = m.move_dir;
    return m;
}

inline int Reverse(int dir) { return dir == LineNone ? LineNone : dir ^ 2; }

// The line of an own-line slide beyond the square it captured on: the
// captured piece blocked it before (or let one more x-ray square through,
// for a king); now the slider stands there and the line runs on.
void OpenLineBeyondCapture(Kyokumen* k, const Sashite& s, int dir, bool making, int record) {
    SliderLine L{};
    const int new_code = s.my_koma | (s.promote ? KomaNARI : 0);
    L.x = s.to_x;
    L.y = s.to_y;
    L.code = new_code;
    L.number = s.my_number;
    L.dir = dir;
    L.start = BanCell(s.to_x, s.to_y);
    L.arriving = SliderDirect;
    // Undoing swaps the two occupants, which closes the line again behind the restored piece.
    L.old_occupant = making ? s.his_koma : 0;
    L.new_occupant = making ? 0 : s.his_koma;
    UpdateSliderEffect(k, L, record);
}

void PushHand(Kyokumen* k, int side, int number, int code) {
    const int kind = KomaKind(code);
    if (kind < 1 || kind > 7) return;  // a king never goes to a hand
    ++k->mochigoma[side][kind];
    // The numbers in mochi_list are shared by both sides, so the slot follows from the combined
    // count: with three of a kind already in the hands, the next goes to first + 3.
    const int n = k->mochigoma[0][kind] + k->mochigoma[1][kind];
    assert(n <= KomaSlotTable.count[kind]);
    if (n <= KomaSlotTable.count[kind]) k->mochi_list[KomaSlotTable.first[kind] + n - 1] = number;
    if (kind != KomaFU) ++k->mochi_nonpawn[side];
}

void MakeSashite(Kyokumen* k, const Sashite& s, int record) {
    const int side = k->teban, other = side ^ 1;
    if (s.from_x == SashitePassX) {
        k->teban = static_cast<std::uint8_t>(other);
        return;
    }
    const int p = ChangedSquarePly;
    if (record) {
        if (p >= 0 && p < ChangedSquarePlies) {
            // An earlier move at this ply may have left its changes here, since undoing does not
            // clear them.
            for (ChangedSquare& r : ChangedSquareList.squares[p]) {
                r.count_change[0] = r.count_change[1] = 0;
                r.index_change[0] = r.index_change[1] = 0;
            }
            ChangedSquareList.ply[p] = ChangedSquarePlyList{nullptr, 0};
        } else {
            assert(!"more recorded plies than the changed-square record holds");
        }
    }
    const MoveShape m = ShapeOf(s);
    const bool capture = s.his_number != NumberNASHI;
    const bool drop = s.from_x == 0;
    const int new_code = s.my_koma | (s.promote ? KomaNARI : 0);
    SliderLine lines[2 * MaxAttackers];

    // The captured piece's attacks go first, while the board and its koma entry still describe the
    // position they were computed for.
    if (capture) UpdateKomaEffect(k, s.to_x, s.to_y, s.his_number, LineNone, -1, record);
    if (!drop) {
        // Sliders that ended at or shone through the mover now run on past its old square. They
        // are found while the mover is still on the board, because the search reads ban and koma.
        const int n = FindSlidersThrough(*k, s.from_x, s.from_y, s.his_number, lines);
        for (int i = 0; i < n; ++i) {
            lines[i].old_occupant = s.my_koma;
            lines[i].new_occupant = 0;
            UpdateSliderEffect(k, lines[i], record);
        }
        UpdateKomaEffect(k, s.from_x, s.from_y, s.my_number, m.left_out, -1, record);
        // On the left-out line the squares between and behind stay attacked. Only the ends differ:
        // the slider stops attacking the square it lands on and later starts attacking the one it
        // left.
        if (m.left_out != LineNone) RemoveAttacker(k, s.to_x, s.to_y, side, s.my_number, true, record);
        // Without a capture only the cells from the old square up to the target need new entries
        // looking back; cells further off still see the same piece number in its new place.
        UpdateLineTable(k, s.from_x, s.from_y, NumberNASHI, Reverse(m.line_dir), m.distance);
        k->ban[BanCell(s.from_x, s.from_y)] = NumberNASHI;
        if (capture) {
            KomaEntry& h = k->koma[s.his_number];
            if (KomaKind(s.his_koma) == KomaOU) {
                h.x = KomaNotInPlay;  // a captured king leaves the game, not to a hand
            } else {
                h.x = KomaInHand;
                PushHand(k, side, s.his_number, s.his_koma);
                // Only an unpromoted pawn occupies its file for the fu_file record, so capturing a
                // promoted one leaves it alone.
                if (KomaNoOwner(s.his_koma) == KomaFU) k->fu_file[other][s.to_x] = 0;
            }
        }
    } else {
        const int kind = KomaKind(s.my_koma);
        if (kind >= 1 && kind <= 7) {
            // Only the counts drop; mochi_list is not touched. The dropped number therefore has to
            // be the last one listed for its kind, or the list would keep naming a piece that is
            // on the board.
            --k->mochigoma[side][kind];
            if (kind != KomaFU) --k->mochi_nonpawn[side];
        }
    }
    // The new code has to be stored before UpdateKomaEffect runs, which reads it from here to give
    // a promoted piece its new moves.
    k->koma[s.my_number] = KomaEntry{static_cast<std::uint8_t>(s.to_x), static_cast<std::uint8_t>(s.to_y),
                                     static_cast<KomaCode>(new_code)};
    k->ban[BanCell(s.to_x, s.to_y)] = s.my_number;
    UpdateLineTable(k, s.to_x, s.to_y, s.my_number, m.line_dir, m.distance);
    UpdateKomaEffect(k, s.to_x, s.to_y, s.my_number, m.left_out, +1, record);
    if (m.left_out != LineNone) {
        InsertAttacker(k, s.from_x, s.from_y, side, s.my_number, true, record);
        if (capture) OpenLineBeyondCapture(k, s, m.move_dir, true, record);
    }
    {
        // Last, the sliders reaching the target meet the mover instead of the captured piece or
        // the empty cell.
        const int n = FindSlidersThrough(*k, s.to_x, s.to_y, s.my_number, lines);
        for (int i = 0; i < n; ++i) {
            lines[i].old_occupant = s.his_koma;
            lines[i].new_occupant = new_code;
            UpdateSliderEffect(k, lines[i], record);
        }
    }
    if (record) {
        if (p >= 0 && p < ChangedSquarePlies) {
            ChangedSquarePlyList& list = ChangedSquareList.ply[p];
            for (ChangedSquare* r = list.head; r;) {
                ChangedSquare* next = r->next;
                // Stays listed if the mover's side lost attackers there, the opponent gained some,
                // or the opponent's changed at an equal count: losing number 7 and gaining number
                // 5 sums to -8 + 6 = -2.
                const bool keep = r->count_change[side] < 0 || r->count_change[other] > 0 ||
                                  (r->count_change[other] == 0 && r->index_change[other] != 0);
                if (!keep) {
                    if (r->prev)
                        r->prev->next = r->next;
                    else
                        list.head = r->next;
                    if (r->next) r->next->prev = r->prev;
                    --list.count;
                }
                r = next;
            }
        }
        ChangedSquarePly = p + 1;
    }
    // A pawn move keeps its file, so this one entry is enough; promotion clears it and frees the
    // file for another pawn.
    if (KomaNoOwner(s.my_koma) == KomaFU) k->fu_file[side][s.to_x] = s.promote ? 0 : s.to_y;
    k->teban = static_cast<std::uint8_t>(other);
}

void UnmakeSashite(Kyokumen* k, const Sashite& s, int record) {
    const int side = k->teban ^ 1, other = k->teban;
    if (s.from_x == SashitePassX) {
        k->teban ^= 1;
        return;
    }
    // Only the ply steps back; the updates below pass 0, so the undo records no changes itself.
    if (record) --ChangedSquarePly;
    const MoveShape m = ShapeOf(s);
    const bool capture = s.his_number != NumberNASHI;
    const bool drop = s.from_x == 0;
    const int new_code = s.my_koma | (s.promote ? KomaNARI : 0);
    SliderLine lines[2 * MaxAttackers];

    {
        // The sliders are corrected first, while the mover still stands on the target, as the last
        // step of making left it.
        const int n = FindSlidersThrough(*k, s.to_x, s.to_y, s.my_number, lines);
        for (int i = 0; i < n; ++i) {
            lines[i].old_occupant = new_code;
            lines[i].new_occupant = s.his_koma;
            UpdateSliderEffect(k, lines[i], 0);
        }
    }
    if (m.left_out != LineNone) {
        RemoveAttacker(k, s.from_x, s.from_y, side, s.my_number, true, 0);
        if (capture) OpenLineBeyondCapture(k, s, m.move_dir, false, 0);
    }
    UpdateKomaEffect(k, s.to_x, s.to_y, s.my_number, m.left_out, -1, 0);
    // his_number refills the cell after a capture and empties it otherwise, so one call covers
    // both cases.
    UpdateLineTable(k, s.to_x, s.to_y, s.his_number, m.line_dir, m.distance);
    k->ban[BanCell(s.to_x, s.to_y)] = s.his_number;
    // A dropped piece goes back to the hand (x 0); its y is not meaningful there.
    k->koma[s.my_number] = KomaEntry{static_cast<std::uint8_t>(drop ? 0 : s.from_x),
                                     static_cast<std::uint8_t>(drop ? 0 : s.from_y), s.my_koma};
    if (!drop) {
        if (capture)
            k->koma[s.his_number] =
                KomaEntry{static_cast<std::uint8_t>(s.to_x), static_cast<std::uint8_t>(s.to_y), s.his_koma};
        k->ban[BanCell(s.from_x, s.from_y)] = s.my_number;
        UpdateLineTable(k, s.from_x, s.from_y, s.my_number, Reverse(m.line_dir), m.distance);
        if (m.left_out != LineNone) InsertAttacker(k, s.to_x, s.to_y, side, s.my_number, true, 0);
        UpdateKomaEffect(k, s.from_x, s.from_y, s.my_number, m.left_out, +1, 0);
        const int n = FindSlidersThrough(*k, s.from_x, s.from_y, s.my_number, lines);
        for (int i = 0; i < n; ++i) {
            lines[i].old_occupant = 0;
            lines[i].new_occupant = s.my_koma;
            UpdateSliderEffect(k, lines[i], 0);
        }
        if (capture) {
            // The captured piece attacks again only now, when both squares hold their old
            // occupants and its lines meet the right blockers.
            UpdateKomaEffect(k, s.to_x, s.to_y, s.his_number, LineNone, +1, 0);
            const int kind = KomaKind(s.his_koma);
            if (kind >= 1 && kind <= 7) {
                --k->mochigoma[side][kind];
                if (kind != KomaFU) --k->mochi_nonpawn[side];
                if (KomaNoOwner(s.his_koma) == KomaFU) k->fu_file[other][s.to_x] = s.to_y;
            }
        }
    } else {
        // Raising the count first makes PushHand write the number into the same list slot the drop
        // took it from.
        PushHand(k, side, s.my_number, s.my_koma);
    }
    if (KomaNoOwner(s.my_koma) == KomaFU) {
        // my_koma is the code before promotion, so undoing a promoting pawn move also puts the
        // pawn back on its file.
        if (drop)
            k->fu_file[side][s.to_x] = 0;
        else
            k->fu_file[side][s.from_x] = s.from_y;
    }
    k->teban = static_cast<std::uint8_t>(side);
}

#ifdef SR_SANITIZED
// The sanitizer build checks the whole position after every make and unmake.
void SelfCheck(const Kyokumen& k, const char* what, const Sashite& s) {
    std::string why;
    if (KyokumenIsOk(k, &why)) return;
    std::fprintf(stderr, "%s %s: position self-check failed: %s\n%s\n", what, SashiteToUsi(s).c_str(), why.c_str(),
                 KyokumenToSfen(k).c_str());
    std::abort();
}
#else
inline void SelfCheck(const Kyokumen&, const char*, const Sashite&) {}
#endif

}  // namespace

void DoSashite(Kyokumen* k, const Sashite& s, int record) {
    MakeSashite(k, s, record);
    SelfCheck(*k, "DoSashite", s);
}

void UndoSashite(Kyokumen* k, const Sashite& s, int record) {
    UnmakeSashite(k, s, record);
    SelfCheck(*k, "UndoSashite", s);
}
