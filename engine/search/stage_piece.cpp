// The piece stages: escapes of one piece, a bishop's step off an attacked
// diagonal, sliders backing up an attacker, and the moves of guarded pieces.
#include "engine/search/stage_piece.h"

#include <initializer_list>
#include <utility>

#include "engine/board/movegen.h"
#include "engine/search/stage_moves.h"

using stage::MoveOut;

namespace {

// The four orthogonal and the four diagonal steps as the escape rules try
// them (file change, rank change; not turned for gote).
constexpr Direction RookLines[4] = {{-1, 0}, {0, 1}, {1, 0}, {0, -1}};
constexpr Direction DiagonalSteps[4] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};

// Works out the escapes of one piece for GenKomaNigeSashite, which fills it once and calls the
// method for the piece's kind. The methods are const because results go only through out, whose
// count carries over from one direction to the next. Add returns false once the list takes no
// more, and callers stop on that.
struct Escape {
    const Kyokumen& pos;
    int side;
    int fwd;
    int x;
    int y;
    int avoid_x;
    int avoid_y;
    bool first_only;
    MoveOut* out;

    bool Avoided(int tx, int ty) const { return tx == avoid_x && ty == avoid_y; }
    int ODirect(int tx, int ty) const { return stage::Direct(pos, side ^ 1, tx, ty); }
    bool Add(int tx, int ty, int promote) const { return stage::AddMove(out, pos, x, y, tx, ty, promote); }

    // The slider's walk in direction (dx, dy): empty cells, nearest first,
    // skipping the avoid cell, cells failing the slide test and cells with
    // an o pawn in front.  With first_only a cell o does not attack ends it.
    void Slide(int dx, int dy, bool promotes_anywhere, bool promotes_in_zone) const {
        // A rejected cell is passed over, not treated as a blocker, so cells beyond it are still
        // tried; only an occupied cell or the board edge ends the walk. Captures are therefore
        // never produced here.
        for (int tx = x + dx, ty = y + dy; stage::IsEmpty(pos, tx, ty); tx += dx, ty += dy) {
            if (Avoided(tx, ty) || !stage::PassesSlide(pos, side, tx, ty) || stage::OPawnInFront(pos, side, tx, ty))
                continue;
            // A slider that starts in the zone promotes on any cell it reaches; one that starts
            // outside promotes only on cells inside the zone.
            const bool promote = promotes_anywhere || (promotes_in_zone && stage::InZone(side, ty));
            if (!Add(tx, ty, promote)) return;
            // This ends the current direction only: Rook and Bishop still walk their remaining
            // directions. Cells o attacks but which pass the slide test stay in the list, and the
            // walk goes on past them.
            if (first_only && ODirect(tx, ty) == 0) return;
        }
    }

    // One step; true when first_only ends the whole piece here.
    bool Step(int tx, int ty, bool pawn_test, bool promote) const {
        // Emptiness is not tested here, so whether an occupied cell may be entered is left to
        // IsSafe.
        if (Avoided(tx, ty) || !stage::IsSafe(pos, side, tx, ty)) return false;
        if (pawn_test && stage::OPawnInFront(pos, side, tx, ty)) return false;
        // A full list also returns true, so the caller's loop over the steps stops in both cases.
        if (!Add(tx, ty, promote)) return true;
        return first_only && ODirect(tx, ty) == 0;
    }

    // The rook's single fully safe retreat of the first-only mode, or
    // false when there is none.
    bool RookFirstSafe(bool unpromoted) const {
        // Looking at the starting rank is enough: the moves below go sideways or backward, and
        // neither can enter the zone from outside.
        const bool promote = unpromoted && stage::InZone(side, y);
        const bool pawn_rule = unpromoted && !stage::InZone(side, y);
        for (int dx : {-1, 1}) {
            for (int tx = x + dx; stage::IsEmpty(pos, tx, y); tx += dx) {
                if (Avoided(tx, y) || ODirect(tx, y) != 0) continue;
                if (pawn_rule) {
                    // Looks backward from the candidate cell to the first occupied one. If that is
                    // an own pawn the rook would stand in front of it on its file, and the cell is
                    // passed over. The border is not empty, so the walk ends there at the latest.
                    int by = y - fwd;
                    while (stage::IsEmpty(pos, tx, by)) by -= fwd;
                    if (stage::Holds(pos, side, tx, by, KomaFU)) continue;
                }
                Add(tx, y, promote);
                return true;
            }
        }
        // Finds the first occupied cell behind the rook, then tries the cells from there back
        // toward it, so the longest retreat wins. With fwd -1, a rook on rank 5 and the blocker on
        // rank 9, the order is 8, 7, 6. A blocker directly behind leaves nothing to try.
        int far = y - fwd;
        while (stage::IsEmpty(pos, x, far)) far -= fwd;
        for (int ty = far + fwd; ty != y; ty += fwd) {
            if (Avoided(x, ty) || ODirect(x, ty) != 0) continue;
            Add(x, ty, promote);
            return true;
        }
        return false;
    }

    void Rook(bool dragon) const {
        const bool unpromoted = !dragon;
        // One retreat that o does not attack directly is the whole answer in this mode. The wider
        // walks run only when there is none, and may then give forward cells or attacked cells
        // that pass the slide test.
        if (first_only && RookFirstSafe(unpromoted)) return;
        const bool from_zone = stage::InZone(side, y);
        for (const Direction& d : RookLines) Slide(d.dx, d.dy, unpromoted && from_zone, unpromoted);
        if (!dragon) return;
        for (const Direction& d : DiagonalSteps)
            if (Step(x + d.dx, y + d.dy, true, false)) return;
    }

    void Bishop(bool horse) const {
        const bool unpromoted = !horse;
        const bool from_zone = stage::InZone(side, y);
        // (-1 file, backward), (+1 file, backward), (+1 file, forward),
        // (-1 file, forward).
        const Direction diagonals[4] = {{-1, -fwd}, {1, -fwd}, {1, fwd}, {-1, fwd}};
        // Retreating diagonals come before advancing ones, so when capacity is short the retreats
        // are the ones kept.
        for (const Direction& d : diagonals) Slide(d.dx, d.dy, unpromoted && from_zone, unpromoted);
        if (!horse) return;
        for (const Direction& d : RookLines)
            if (Step(x + d.dx, y + d.dy, true, false)) return;
    }

    void Silver() const {
        // Forward steps are multiplied by fwd below, while file changes are the same for both
        // sides. A silver that leaves or enters the zone is given only as promoting.
        const int steps[5][2] = {{0, 1}, {1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
        for (const auto& s : steps) {
            const int tx = x + s[0], ty = y + s[1] * fwd;
            const bool promote = stage::InZone(side, y) || stage::InZone(side, ty);
            if (Step(tx, ty, false, promote)) return;
        }
    }

    // Golds, the king and the promoted small pieces: no backward diagonal.
    void Gold() const {
        const int d = y < 5 ? 1 : -1;
        // The order decides the result under first_only, because the first accepted cell without a
        // direct o attack ends the piece: straight back, then sideways, then the three forward
        // cells.
        const int steps[6][2] = {{x, y - fwd}, {x + d, y},       {x - d, y},
                                 {x, y + fwd}, {x + d, y + fwd}, {x - d, y + fwd}};
        for (const auto& s : steps)
            if (Step(s[0], s[1], false, false)) return;
    }

    void Knight() const {
        // A knight that starts in the zone can only land further inside it, so testing the landing
        // rank alone settles promotion.
        const int ty = y + 2 * fwd;
        for (int tx : {x - 1, x + 1}) {
            if (!stage::IsSafe(pos, side, tx, ty)) continue;
            if (!Add(tx, ty, stage::InZone(side, ty))) return;
        }
    }

    void Lance(int r) const {
        // Looks at most two cells ahead. The second is reached only if the first is empty; an
        // occupied first cell may itself be entered if IsSafe accepts it, and then ends the walk.
        for (int step = 1; step <= 2; ++step) {
            const int ty = y + step * fwd;
            const bool empty = stage::IsEmpty(pos, x, ty);
            // The lance itself is one direct attacker of the cell ahead, so a count of 1 means no
            // other own piece guards it. With little depth left such an unguarded quiet step is
            // dropped, but the next cell is still looked at.
            if (r < 4 && empty && !stage::InZone(side, ty) && stage::Direct(pos, side, x, ty) == 1) continue;
            if (stage::IsSafe(pos, side, x, ty) && !Add(x, ty, stage::InZone(side, ty))) return;
            if (!empty) return;
        }
    }

    void Pawn() const {
        const int ty = y + fwd;
        // Only quiet pushes outside the zone count as escapes; captures and promoting pushes are
        // not made here.
        if (stage::IsEmpty(pos, x, ty) && !stage::InZone(side, ty) && stage::IsSafe(pos, side, x, ty)) Add(x, ty, 0);
    }
};

}  // namespace

int GenKomaNigeSashite(const Kyokumen& pos, int x, int y, int r, int first_only, int avoid_x, int avoid_y, Sashite* buf,
                       int capacity) {
    if (!squares::OnBoard(x, y)) return 0;
    const int side = pos.teban;
    const int code = pos.CodeAt(x, y);
    // BanAt gives an index into the piece list, and values from KomaCount up are no piece. The
    // board test has to come first, since CodeAt and BanAt are read with these coordinates.
    if (pos.BanAt(x, y) >= KomaCount || !IsKomaOf(code, side)) return 0;
    MoveOut out{buf, capacity};
    // The members are filled by position, so this order must match the declaration order in
    // Escape.
    const Escape e{pos, side, TebanForward[side], x, y, avoid_x, avoid_y, first_only != 0, &out};
    switch (KomaNoOwner(code)) {
    case KomaHISHA:
    case KomaRYU: e.Rook(KomaNoOwner(code) == KomaRYU); break;
    case KomaKAKU:
    case KomaUMA: e.Bishop(KomaNoOwner(code) == KomaUMA); break;
    case KomaGIN: e.Silver(); break;
    case KomaKIN:
    case KomaOU:
    case KomaNARIGIN:
    case KomaNARIKEI:
    case KomaNARIKYOU:
    case KomaTOKIN: e.Gold(); break;
    case KomaKEI: e.Knight(); break;
    case KomaKYOU: e.Lance(r); break;
    case KomaFU: e.Pawn(); break;
    default: break;
    }
    return out.count;
}

int GenKakuLineSashite(const Kyokumen& pos, int x, int y, int a, int b, int /*r*/, int first_only, Sashite* buf,
                       int capacity) {
    // (a, b) must lie on a diagonal of (x, y); on the same rank (or file)
    // there is no crossing diagonal to leave by.
    const int dx = a - x, dy = b - y;
    // The dy == 0 test also protects the division by -dy below, and rejects (a, b) equal to (x,
    // y).
    if (!squares::OnBoard(x, y) || dy == 0 || (dx != dy && dx != -dy)) return 0;
    const int side = pos.teban;
    const int code = pos.CodeAt(x, y);
    if (pos.BanAt(x, y) >= KomaCount || !IsKomaOf(code, side) || KomaKind(code) != KomaKAKU) return 0;
    const int fwd = TebanForward[side];
    // The forward diagonal crossing the attacker's: file change is the sign
    // of ((a - x) * fwd) / (y - b).
    const int q = (dx * fwd) / -dy;
    const int file = q > 0 ? 1 : -1;
    const bool unpromoted = !IsKomaPromoted(code);
    MoveOut out{buf, capacity};
    // Sign 1 walks the forward half and -1 the same diagonal backward, by negating both steps.
    for (int sign : {1, -1}) {
        const int sx = file * sign, sy = fwd * sign;
        for (int tx = x + sx, ty = y + sy; stage::IsEmpty(pos, tx, ty); tx += sx, ty += sy) {
            if (!stage::PassesSlide(pos, side, tx, ty) || stage::OPawnInFront(pos, side, tx, ty)) continue;
            const bool promote = unpromoted && (stage::InZone(side, y) || stage::InZone(side, ty));
            if (!stage::AddMove(&out, pos, x, y, tx, ty, promote)) return out.count;
            // Unlike the slides in Escape, the first cell without a direct o attack ends the whole
            // call, so the backward half may never be tried.
            if (first_only && stage::Direct(pos, side ^ 1, tx, ty) == 0) return out.count;
        }
    }
    return out.count;
}

int GenLineSlideSashite(const Kyokumen& pos, int x, int y, Sashite* buf, int capacity) {
    if (!squares::OnBoard(x, y)) return 0;
    const int side = pos.teban;
    MoveOut out{buf, capacity};
    const EffectEntry& target = pos.KikiAt(x, y);
    for (int i = 0; i < target.direct[side]; ++i) {
        const KomaEntry& a = pos.koma[target.attackers[side][i]];
        // A knight jumps, so there is no line behind it on which a slider could add its force.
        if (KomaNoOwner(a.code) == KomaKEI) continue;
        const int d = DirectionFromTo(x, y, a.x, a.y);
        if (d < 0) continue;
        const Direction step = DirectionTable[d];
        // d points from the target to the attacker, so stepping on from the attacker gives the
        // cells behind it. With the target on (5,5) and a lance on (5,7), these are (5,8) and
        // (5,9); a rook on (2,8) that attacks (5,8) is then offered the move there.
        for (int qx = a.x + step.dx, qy = a.y + step.dy; stage::IsEmpty(pos, qx, qy); qx += step.dx, qy += step.dy) {
            const EffectEntry& q = pos.KikiAt(qx, qy);
            for (int j = 0; j < q.direct[side]; ++j) {
                const KomaEntry& b = pos.koma[q.attackers[side][j]];
                const int kind = KomaNoOwner(b.code);
                const bool rook = kind == KomaHISHA || kind == KomaRYU;
                const bool bishop = kind == KomaKAKU || kind == KomaUMA;
                // The slider must be able to work along the line it joins: rooks and dragons for
                // ranks and files, bishops and horses for diagonals.
                if (!(rook && !IsDiagonal(d)) && !(bishop && IsDiagonal(d))) continue;
                const int toward_b = DirectionFromTo(qx, qy, b.x, b.y);
                // Leaves out a slider that already stands on this line, which covers the attacker
                // itself when it is a rook or bishop: it attacks the cell behind it too, but
                // moving there adds no support.
                if (toward_b == d || toward_b == (d ^ 2)) continue;
                const bool promote = !IsKomaPromoted(b.code) && (stage::InZone(side, b.y) || stage::InZone(side, qy));
                if (!stage::AddMove(&out, pos, b.x, b.y, qx, qy, promote)) return out.count;
            }
        }
    }
    return out.count;
}

int GenAttackedKomaSashite(const Kyokumen& pos, int x, int y, Sashite* buf, int capacity) {
    if (!squares::OnBoard(x, y) || pos.BanAt(x, y) >= KomaCount) return 0;
    const int side = pos.teban;
    const int fwd = TebanForward[side];
    const int kind = KomaNoOwner(pos.CodeAt(x, y));
    // Target cells: the first occupied cell of each line, or the steps.
    int targets[6][2];
    // Six rows are enough: the gold movers use all six, the sliders four, the silver five and the
    // knight two.
    int n = 0;
    auto line_ends = [&](const Direction(&dirs)[4]) {
        for (const Direction& d : dirs) {
            // The line table gives the index of the first piece met in a direction, so no walk is
            // needed. The index turns the signs into 0 to 8: (-1, 0) gives 1 and (1, 1) gives 8.
            const KomaEntry& e = pos.koma[pos.line[BanCell(x, y)][DirectionBySign[3 * d.dx + d.dy + 4]]];
            targets[n][0] = e.x;
            targets[n][1] = e.y;
            ++n;
        }
    };
    auto steps = [&](std::initializer_list<std::pair<int, int>> list) {
        for (const auto& s : list) {
            targets[n][0] = x + s.first;
            // fwd belongs to the side to move, whoever owns the piece on (x, y); this is what
            // reads the piece as s's.
            targets[n][1] = y + s.second * fwd;
            ++n;
        }
    };
    switch (kind) {
    case KomaHISHA:
    case KomaRYU: line_ends(RookLines); break;
    case KomaKAKU:
    case KomaUMA: line_ends(DiagonalSteps); break;
    case KomaKIN:
    case KomaNARIGIN:
    case KomaNARIKEI:
    case KomaNARIKYOU:
    case KomaTOKIN: steps({{0, 1}, {1, 1}, {1, 0}, {0, -1}, {-1, 0}, {-1, 1}}); break;
    case KomaGIN: steps({{0, 1}, {1, 1}, {1, -1}, {-1, -1}, {-1, 1}}); break;
    case KomaKEI: steps({{-1, 2}, {1, 2}}); break;
    default: return 0;
    }
    MoveOut out{buf, capacity};
    // GenKomaSashite takes no capacity, so it writes into this local buffer first and the copy
    // below enforces the caller's limit.
    Sashite piece[KomaSashiteBufferSize];
    for (int t = 0; t < n; ++t) {
        const int tx = targets[t][0], ty = targets[t][1];
        // Steps can leave the board, so CodeOf is used and border cells are dropped by the
        // KomaWAKU test.
        const int c = stage::CodeOf(pos, tx, ty);
        if (c == KomaWAKU || !IsKomaOf(c, side)) continue;
        const int m = GenKomaSashite(pos, tx, ty, piece);
        for (int i = 0; i < m; ++i) {
            if (out.Full()) return out.count;
            out.buf[out.count++] = piece[i];
        }
    }
    return out.count;
}
