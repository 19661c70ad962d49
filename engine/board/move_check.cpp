// CheckSashite and SetSashiteNumbers.
#include "engine/board/move_check.h"

#include "engine/board/debug.h"
#include "engine/board/domove.h"
#include "engine/board/escape.h"
#include "engine/board/in_check.h"
#include "engine/board/square_rules.h"

namespace {

using squares::FarRank;

bool ValidMoverCode(int c) { return (c >= 1 && c <= 8) || c == 17 || c == 18 || (c >= 20 && c <= 23); }
bool ValidCapturedCode(int c) { return (c >= 0 && c <= 7) || c == 17 || c == 18 || (c >= 20 && c <= 23); }
inline bool InRange(int v) { return v >= 1 && v <= 9; }

// Prints the position and the move after the caller's own message and returns 1, so that a failed
// test can end CheckSashite in one statement.
int Fail(const Kyokumen& k, const Sashite& s) {
    PrintKyokumenTagged(k);
    PrintSashiteLine(s);
    return 1;
}

}  // namespace

// A drop takes the top of its kind's hand stack, a board move whatever ban holds on the from
// square. When the from square is neither a drop nor on the board, my_number keeps its old value.
void SetSashiteNumbers(const Kyokumen& k, Sashite* s) {
    if (s->from_x == 0) {
        s->my_number = MochiTop(k, KomaKind(s->my_koma));
    } else if (InRange(s->from_x) && InRange(s->from_y)) {
        s->my_number = k.BanAt(s->from_x, s->from_y);
    }
    // The claimed his_koma decides, not the board: with his_koma 0 the number is NumberNASHI even
    // if a piece stands on the target. CheckSashite has compared his_koma with the board by the
    // time it calls this.
    s->his_number =
        (s->his_koma != 0 && InRange(s->to_x) && InRange(s->to_y)) ? k.BanAt(s->to_x, s->to_y) : NumberNASHI;
}

// The tests build on one another: codes and target range come first, because the later ones index
// mochigoma, fu_file and the board with them. The piece numbers are compared last, when the piece
// and both squares are known to match the position.
int CheckSashite(const Kyokumen& k, const Sashite& s) {
    if (s.from_x == SashitePassX) return 0;
    const int side = k.teban;
    const int my = s.my_koma, his = s.his_koma;
    if (!ValidMoverCode(KomaNoOwner(my))) {
        DebugPrint(" ***** Error: Undefined koma (my_koma = %d) found.\n", my);
        return Fail(k, s);
    }
    if (!(my & (KomaSENTE | KomaGOTE))) {
        DebugPrint(" ***** Error: My_koma (my_koma = %d) needs mask of sente or gote.\n", my);
        return Fail(k, s);
    }
    if ((my & KomaSENTE) && (my & KomaGOTE)) {
        DebugPrint(" ***** Error: My_koma (my_koma = %d) has both sente mask and gote mask.\n", my);
        return Fail(k, s);
    }
    if (!IsKomaOf(my, side)) {
        DebugPrint(" ***** Error: Teban's koma must be moved. (my_koma = %d)\n", my);
        return Fail(k, s);
    }
    if (!ValidCapturedCode(KomaNoOwner(his))) {
        DebugPrint(" ***** Error: Undefined koma (his_koma = %d) found.\n", his);
        return Fail(k, s);
    }
    if (!InRange(s.to_x)) {
        DebugPrint(" ***** Error: To_x is out of range. (to_x = %d)\n", s.to_x);
        return Fail(k, s);
    }
    if (!InRange(s.to_y)) {
        DebugPrint(" ***** Error: To_y is out of range. (to_y = %d)\n", s.to_y);
        return Fail(k, s);
    }
    const int plain = KomaNoOwner(my);
    if (s.from_x == 0) {
        if (my & KomaNARI) {
            DebugPrint(" ***** Error: Mochigoma must be narazu. (my_koma = %d)\n", my);
            return Fail(k, s);
        }
        const int kind = KomaKind(my);
        // A king is never in a hand (mochigoma holds kinds 1..7 only).
        if (kind < 1 || kind > 7 || k.mochigoma[side][kind] == 0) {
            DebugPrint(" ***** Error: There's no such mochigoma as %d(= my_koma).\n", kind);
            return Fail(k, s);
        }
        if (k.CodeAt(s.to_x, s.to_y) != 0) {
            DebugPrint(" ***** Error: There's a koma at (to_x, to_y) = (%d, %d).\n", s.to_x, s.to_y);
            return Fail(k, s);
        }
        if (his != 0) {
            DebugPrint(" ***** Error: His_koma must be KomaNASHI. (his_koma = %d)\n", his);
            return Fail(k, s);
        }
        // fu_file holds 0 for a file without an unpromoted pawn of that side, so a promoted pawn
        // there does not forbid the drop.
        if (kind == KomaFU && k.fu_file[side][s.to_x] != 0) {
            DebugPrint(" ***** Error: 2fu found. ->(%d,%d)\n", s.to_x, s.to_y);
            return Fail(k, s);
        }
        // far counts ranks from the mover's far edge: a knight on 1 or 2, or a lance or pawn on 1,
        // would have no move left.
        const int far = FarRank(side, s.to_y);
        if ((kind == KomaKEI && far <= 2) || ((kind == KomaKYOU || kind == KomaFU) && far <= 1)) {
            DebugPrint(" ***** Error: 行き場のない駒を打つ手\n");
            return Fail(k, s);
        }
    } else {
        if (!InRange(s.from_x)) {
            DebugPrint(" ***** Error: From_x is out of range. (from_x = %d)\n", s.from_x);
            return Fail(k, s);
        }
        if (!InRange(s.from_y)) {
            DebugPrint(" ***** Error: From_y is out of range. (from_y = %d)\n", s.from_y);
            return Fail(k, s);
        }
        if (k.CodeAt(s.from_x, s.from_y) != my) {
            DebugPrint(" ***** Error: There's no my_koma at (from_x, from_y) = (%d, %d).\n", s.from_x, s.from_y);
            return Fail(k, s);
        }
        const int target = k.CodeAt(s.to_x, s.to_y);
        if (target != 0 && IsKomaOf(target, side)) {
            DebugPrint(" ***** Error: There's teban's own koma at (to_x, to_y) = (%d, %d).\n", s.to_x, s.to_y);
            return Fail(k, s);
        }
        if (target != his) {
            DebugPrint(" ***** Error: His_koma is wrong. (his_koma = %d)\n", his);
            return Fail(k, s);
        }
        // A piece already promoted passes too, since plain keeps the promotion and then equals
        // none of the three kinds.
        if (!s.promote) {
            const int far = FarRank(side, s.to_y);
            if ((plain == KomaKEI && far <= 2) || ((plain == KomaKYOU || plain == KomaFU) && far <= 1)) {
                DebugPrint(" ***** Error: 行き場のない手 \n");
                return Fail(k, s);
            }
        }
        // Geometry and blocking are read off the effect record: the piece must be among the side's
        // direct attackers of the target. The x-ray attackers listed after direct[side] are left
        // out, because a piece stands between them and the square.
        const EffectEntry& e = k.KikiAt(s.to_x, s.to_y);
        bool reaches = false;
        for (int i = 0; i < e.direct[side]; ++i) {
            const KomaEntry& p = k.koma[e.attackers[side][i]];
            if (p.x == s.from_x && p.y == s.from_y) reaches = true;
        }
        if (!reaches) {
            DebugPrint(" ***** Error: 行けない所に行こうとしている\n");
            return 1;
        }
    }
    Sashite t = s;
    SetSashiteNumbers(k, &t);
    if (t.my_number != s.my_number) {
        DebugPrint(" ***** Error: my_number is wrong.\n");
        DebugPrint("  wrong: %d,  correct: %d\n", s.my_number, t.my_number);
        return Fail(k, s);
    }
    if (t.his_number != s.his_number) {
        DebugPrint(" ***** Error: his_Number is wrong.\n");
        DebugPrint("  wrong: %d,  correct: %d\n", s.his_number, t.his_number);
        return Fail(k, s);
    }
    return 0;
}

// side is saved first because the tests after DoSashite are about the player who moved, whatever
// teban holds then. Both tests read the position with the move on it, and UndoSashite runs
// whatever their result.
int IsLegalSashite(Kyokumen* k, const Sashite& s) {
    const int side = k->teban;
    DoSashite(k, s, 0);
    int legal = IsOute(*k, side) ? 0 : 1;
    // A pawn drop that mates is a foul.
    if (legal && s.from_x == 0 && KomaKind(s.my_koma) == KomaFU && IsOute(*k, side ^ 1) && !HasOuteEscape(*k))
        legal = 0;
    UndoSashite(k, s, 0);
    return legal;
}
