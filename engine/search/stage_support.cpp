// The support stage: GenSemeSashite.
#include "engine/search/stage_support.h"

#include <algorithm>
#include <cstdlib>

#include "engine/search/evaluate.h"
#include "engine/search/stage_moves.h"

using stage::MoveOut;

namespace {

// Offsets and steps as (file change, forward steps), turned for gote.
struct Step {
    int df;
    int fs;
};

// For a gold-mover or an unpromoted silver at an offset from the target,
// the steps that take it to a cell from which it attacks the target.
struct SupportRow {
    // The piece's offset from the target, in the same turned units as its steps. A step added to
    // it gives the new offset: a gold at {0, 2} taking {0, -1} arrives at {0, 1}, directly ahead
    // of the target, and attacks it backward.
    Step at;
    int gold_count;
    Step gold[3];
    int silver_count;
    Step silver[3];
    int promoting_count;
    Step promoting[3];  // silver steps after which the promoted silver attacks
};

// The three offsets {-1, -1}, {0, -1} and {1, -1} have no row, because golds and silvers there
// already attack the target. A zero count means the piece attacks already or no single step helps:
// a gold at {1, 0} attacks sideways, while a silver there has to move. Each count must match the
// number of filled steps, since the loops trust it.
constexpr SupportRow SupportStepTable[] = {
    {{0, 1}, 0, {}, 0, {}, 2, {{1, -1}, {-1, -1}}},
    {{1, 1}, 2, {{0, -1}, {-1, 0}}, 0, {}, 0, {}},
    {{1, 0}, 0, {}, 2, {{0, 1}, {-1, -1}}, 2, {{-1, 1}, {-1, -1}}},
    {{-1, 0}, 0, {}, 2, {{0, 1}, {1, -1}}, 2, {{1, 1}, {1, -1}}},
    {{-1, 1}, 2, {{1, 0}, {0, -1}}, 0, {}, 0, {}},
    {{0, 2}, 1, {{0, -1}}, 2, {{1, -1}, {-1, -1}}, 0, {}},
    {{1, 2}, 0, {}, 0, {}, 1, {{-1, -1}}},
    {{2, 2}, 0, {}, 1, {{-1, -1}}, 0, {}},
    {{2, 1}, 0, {}, 0, {}, 1, {{-1, -1}}},
    {{2, 0}, 1, {{-1, 0}}, 2, {{-1, 1}, {-1, -1}}, 1, {{-1, -1}}},
    {{2, -1}, 2, {{-1, 0}, {-1, 1}}, 0, {}, 1, {{-1, 1}}},
    {{2, -2}, 1, {{-1, 1}}, 1, {{-1, 1}}, 1, {{-1, 1}}},
    {{1, -2}, 2, {{0, 1}, {-1, 1}}, 2, {{0, 1}, {-1, 1}}, 2, {{0, 1}, {-1, 1}}},
    {{0, -2}, 3, {{-1, 1}, {0, 1}, {1, 1}}, 3, {{-1, 1}, {0, 1}, {1, 1}}, 3, {{-1, 1}, {0, 1}, {1, 1}}},
    {{-1, -2}, 2, {{0, 1}, {1, 1}}, 2, {{0, 1}, {1, 1}}, 2, {{0, 1}, {1, 1}}},
    {{-2, -2}, 1, {{1, 1}}, 1, {{1, 1}}, 1, {{1, 1}}},
    {{-2, -1}, 2, {{1, 1}, {1, 0}}, 0, {}, 1, {{1, 1}}},
    {{-2, 0}, 1, {{1, 0}}, 2, {{1, 1}, {1, -1}}, 1, {{1, -1}}},
    {{-2, 1}, 0, {}, 0, {}, 1, {{1, -1}}},
    {{-2, 2}, 0, {}, 1, {{1, -1}}, 0, {}},
    {{-1, 2}, 0, {}, 0, {}, 1, {{1, -1}}},
};

// Returns null for an offset without a row, which callers must test before use.
const SupportRow* SupportRowAt(int df, int fs) {
    for (const SupportRow& row : SupportStepTable)
        if (row.at.df == df && row.at.fs == fs) return &row;
    return nullptr;
}

constexpr Direction BishopDropLines[4] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
constexpr Direction RookDropLines[4] = {{-1, 0}, {0, 1}, {1, 0}, {0, -1}};
// Cells around the target from which the dropped piece attacks it, turned by StepDrop. A negative
// second number is a cell behind the target; the one straight behind comes first, and in a
// first-only call it wins if accepted.
constexpr Step GoldDropSteps[6] = {{0, -1}, {-1, -1}, {-1, 0}, {0, 1}, {1, 0}, {1, -1}};
constexpr Step SilverDropSteps[5] = {{0, -1}, {-1, -1}, {-1, 1}, {1, 1}, {1, -1}};

int Sign(int v) { return (v > 0) - (v < 0); }

// Holds the target, called T below, and the stop flags shared by all steps of GenSemeSashite.
// board_done silences only Board, so after a satisfying board move the Plain moves and the drops
// still come. call_done silences everything. The step methods may go on looping after a flag is
// set, as the emitting methods then do nothing.
struct Support {
    const Kyokumen& pos;
    int side;
    int fwd;
    int turn;  // file orientation of s: +1 sente, -1 gote
    int x;
    int y;
    int r;
    bool first_only;
    MoveOut* out;
    bool board_done = false;  // first-only: the board moves are over
    bool call_done = false;   // first-only: a drop ended the call, or the list is full

    int O() const { return side ^ 1; }
    int ODirect(int cx, int cy) const { return stage::Direct(pos, O(), cx, cy); }
    bool Has(int kind) const { return pos.mochigoma[side][kind] > 0; }

    // A board move of steps 1 to 6.
    void Board(int fx, int fy, int tx, int ty, bool promote, bool king = false) {
        if (board_done || call_done) return;
        if (!stage::AddMove(out, pos, fx, fy, tx, ty, promote)) {
            call_done = true;
            return;
        }
        // A move to a cell o attacks directly stays in the list but does not satisfy first-only,
        // so later board moves are still collected.
        if (first_only && (king || ODirect(tx, ty) == 0)) board_done = true;
    }
    // A move of steps 7 and 9, not cut by first-only.
    void Plain(int fx, int fy, int tx, int ty, bool promote) {
        if (!call_done && !stage::AddMove(out, pos, fx, fy, tx, ty, promote)) call_done = true;
    }
    // A drop; ends_call for the drops that end a first-only call.
    void Drop(int kind, int tx, int ty, bool ends_call) {
        if (call_done) return;
        // Bishop and rook drops pass ends_call as false, so they leave a first-only call running;
        // pawn, lance, knight, gold and silver drops end it.
        if (!stage::AddDrop(out, pos, side, kind, tx, ty) || (first_only && ends_call)) call_done = true;
    }

    // A dropped piece may stand on an attacked cell only if an own piece guards it directly; only
    // direct attacks of o count against it.
    bool DropTest(int cx, int cy) const { return stage::Direct(pos, side, cx, cy) > 0 || ODirect(cx, cy) == 0; }
    // The cells between (fx, fy) and (tx, ty) on one line, both ends
    // excluded, are empty.
    bool ClearBetween(int fx, int fy, int tx, int ty) const {
        // Both cells must share a rank, file or diagonal, or the steps would miss the end cell.
        // From (2,8) to (5,8) it tests (3,8) and (4,8); neighbouring or equal cells test nothing
        // and give true.
        const int sx = Sign(tx - fx), sy = Sign(ty - fy);
        for (int cx = fx + sx, cy = fy + sy; cx != tx || cy != ty; cx += sx, cy += sy)
            if (!stage::IsEmpty(pos, cx, cy)) return false;
        return true;
    }
    // A slider on (a, b) reaches the empty cell P on one of its lines.
    bool Reaches(int a, int b, int px, int py) const {
        return stage::IsEmpty(pos, px, py) && ClearBetween(a, b, px, py);
    }
    // From the empty cell P the first occupied cell toward T is T or beyond.
    bool SeesTarget(int px, int py) const { return ClearBetween(px, py, x, y); }

    void PawnStep() {
        // With fwd -1 and T on (5,5), a pawn on (5,7) steps to (5,6) and attacks T from there.
        // Steps into the zone are left out, so this pawn move is never a promotion.
        const int sy = y - fwd;
        if (stage::IsEmpty(pos, x, sy) && !stage::InZone(side, sy) && stage::Holds(pos, side, x, sy - fwd, KomaFU))
            Board(x, sy - fwd, x, sy, false);
    }

    void GoldsAndSilvers() {
        // One step can bring a gold or silver next to T only from within two files and two ranks,
        // so this window misses none.
        for (int px = x - 2; px <= x + 2; ++px) {
            for (int py = y - 2; py <= y + 2; ++py) {
                if (!squares::OnBoard(px, py) || (px == x && py == y)) continue;
                const int c = pos.CodeAt(px, py);
                if (pos.BanAt(px, py) >= KomaCount || !IsKomaOf(c, side)) continue;
                const int kind = KomaNoOwner(c);
                const bool silver = kind == KomaGIN;
                // The range test relies on the promoted small pieces having consecutive codes from
                // KomaNARIGIN to KomaTOKIN.
                const bool gold = kind == KomaKIN || (kind >= KomaNARIGIN && kind <= KomaTOKIN);
                if (!silver && !gold) continue;
                // Multiplying by turn and fwd brings both sides into the table's orientation, and
                // the same factors turn the steps back. For gote a piece two files up is looked up
                // at -2, and its step of +1 becomes -1 on the board, toward T.
                const SupportRow* row = SupportRowAt((px - x) * turn, (py - y) * fwd);
                if (!row) continue;
                auto try_step = [&](const Step& s, bool promote_step) {
                    const int tx = px + s.df * turn, ty = py + s.fs * fwd;
                    // A promoting step needs the zone at its start or its end; otherwise this
                    // entry gives nothing.
                    if (promote_step && !stage::InZone(side, py) && !stage::InZone(side, ty)) return;
                    if (!stage::IsSafe(pos, side, tx, ty) || stage::OPawnInFront(pos, side, tx, ty)) return;
                    Board(px, py, tx, ty, promote_step);
                };
                if (silver) {
                    // Promoting steps go first. A step present in both lists, such as {0, 1} from
                    // {1, -2}, can be given twice, once promoting and once not.
                    for (int i = 0; i < row->promoting_count; ++i) try_step(row->promoting[i], true);
                    for (int i = 0; i < row->silver_count; ++i) try_step(row->silver[i], false);
                } else {
                    for (int i = 0; i < row->gold_count; ++i) try_step(row->gold[i], false);
                }
            }
        }
    }

    void Rooks() {
        for (int slot = 2; slot <= 3; ++slot) {
            const KomaEntry& e = pos.koma[slot];
            // Slots 2 and 3 are the rooks whoever owns them now, so owner and place are tested
            // each time. A rook already on T's file or rank is left out, which also guarantees two
            // real turning cells below.
            if (!squares::OnBoard(e.x, e.y) || !IsKomaOf(e.code, side) || e.x == x || e.y == y) continue;
            // A rook on (2,8) with T on (5,3) has two turning cells, (5,8) along its rank and
            // (2,3) along its file. On the first the rook is itself one of the own attackers
            // counted, so more than one means another piece supports the cell. The rank does not
            // change on that move, so only the starting rank decides promotion.
            const int a = e.x, b = e.y;
            const bool unpromoted = !IsKomaPromoted(e.code);
            // Along the rank onto T's file.
            if (Reaches(a, b, x, b) && !stage::OPawnInFront(pos, side, x, b) &&
                (stage::Total(pos, side, x, b) > 1 || stage::Total(pos, O(), x, b) == 0) && SeesTarget(x, b))
                Board(a, b, x, b, unpromoted && stage::InZone(side, b));
            // Along the file onto T's rank.
            if (Reaches(a, b, a, y) && !stage::OPawnInFront(pos, side, a, y) && stage::IsSafe(pos, side, a, y) &&
                SeesTarget(a, y))
                Board(a, b, a, y, unpromoted && (stage::InZone(side, b) || stage::InZone(side, y)));
        }
    }

    // A bishop or horse on (a, b) sliding to P, from which it sees T along a
    // diagonal.
    void BishopTo(int a, int b, int px, int py, bool unpromoted) {
        // A crossing point can lie several cells outside the board: nothing
        // is read there.
        if (!squares::OnBoard(px, py)) return;
        if (!Reaches(a, b, px, py) || !SeesTarget(px, py) || stage::OPawnInFront(pos, side, px, py) ||
            !stage::IsSafe(pos, side, px, py))
            return;
        Board(a, b, px, py, unpromoted && (stage::InZone(side, b) || stage::InZone(side, py)));
    }

    void Bishops() {
        for (int slot = 4; slot <= 5; ++slot) {
            const KomaEntry& e = pos.koma[slot];
            if (!squares::OnBoard(e.x, e.y) || !IsKomaOf(e.code, side)) continue;
            const int a = e.x, b = e.y;
            const bool unpromoted = !IsKomaPromoted(e.code);
            // An even difference means the piece and T stand on the same colour, so their
            // diagonals cross on real cells and the halvings below are exact.
            if (((x - y) - (a - b)) % 2 == 0) {
                // The first point keeps the piece's a + b and T's x - y, the second the piece's a
                // - b and T's x + y. For a bishop on (8,8) and T on (5,3) they are (9,7) and
                // (4,4), each on a diagonal of both.
                const int p1x = (a + b + x - y) / 2, p1y = (a + b - x + y) / 2;
                const int p2x = (a - b + x + y) / 2, p2y = (b - a + x + y) / 2;
                // p1x equals a when both have the same file-minus-rank value, and equals x when
                // both have the same sum.
                if (p1x == a || p1x == x) continue;  // the piece and T share a diagonal
                BishopTo(a, b, p1x, p1y, unpromoted);
                BishopTo(a, b, p2x, p2y, unpromoted);
                continue;
            }
            // An unpromoted bishop never changes colour, so only a horse, with its orthogonal
            // step, can still help from here.
            if (unpromoted) continue;
            HorseSideways(a, b);
        }
    }

    // A horse off T's colour one diagonal away from it: to a cell beside T
    // along its diagonal, or one orthogonal step onto a diagonal of T.
    void HorseSideways(int a, int b) {
        // These say how far T lies off each of the horse's two diagonals; 0 would mean on it.
        const int d1 = (x - y) - (a - b), d2 = (x + y) - (a + b);
        // A horse orthogonally next to T attacks it already. That case is also the only one where
        // both distances are 1, so past this test exactly one of them is and the branch below is
        // clear.
        if ((std::abs(d1) != 1 && std::abs(d2) != 1) || std::abs(a - x) + std::abs(b - y) == 1) return;
        int diag[2][2], orth[2][2];
        if (std::abs(d1) == 1) {
            // For a horse on (8,8) and T on (5,4), d1 is 1. The cells beside T on the horse's
            // diagonal are (4,4) and (5,5); the single steps onto T's diagonal are (9,8) and
            // (8,7).
            const int e = d1;
            diag[0][0] = x - e, diag[0][1] = y, diag[1][0] = x, diag[1][1] = y + e;
            orth[0][0] = a + e, orth[0][1] = b, orth[1][0] = a, orth[1][1] = b - e;
        } else {
            const int e = d2;
            diag[0][0] = x - e, diag[0][1] = y, diag[1][0] = x, diag[1][1] = y - e;
            orth[0][0] = a + e, orth[0][1] = b, orth[1][0] = a, orth[1][1] = b + e;
        }
        for (const auto& p : diag) {
            if (!squares::OnBoard(p[0], p[1]) || !Reaches(a, b, p[0], p[1])) continue;
            if (stage::OPawnInFront(pos, side, p[0], p[1]) || !stage::IsSafe(pos, side, p[0], p[1])) continue;
            Board(a, b, p[0], p[1], false);
        }
        for (const auto& p : orth) {
            // These cells are one step from the horse, so the way there needs no test, but the
            // diagonal from there to T must be open. For the cells beside T it is the other way
            // round.
            if (!stage::IsEmpty(pos, p[0], p[1]) || !SeesTarget(p[0], p[1])) continue;
            if (stage::OPawnInFront(pos, side, p[0], p[1]) || !stage::IsSafe(pos, side, p[0], p[1])) continue;
            Board(a, b, p[0], p[1], false);
        }
    }

    void Knights() {
        // The knight needs two jumps to reach T, so it starts four ranks behind and lands two
        // behind. With fwd -1 and T on (5,3), a knight on (5,7) can go to (4,5) or (6,5).
        const int oy = y - 4 * fwd, ty = y - 2 * fwd;
        if (oy < 1 || oy > 9) return;
        const int jumps[4][2] = {{x - 2, x - 1}, {x + 2, x + 1}, {x, x - 1}, {x, x + 1}};
        for (const auto& j : jumps) {
            const int ox = j[0], tx = j[1];
            if (!squares::OnBoard(ox, oy) || !stage::Holds(pos, side, ox, oy, KomaKEI)) continue;
            if (!stage::IsEmpty(pos, tx, ty) || stage::OPawnInFront(pos, side, tx, ty) ||
                !stage::IsSafe(pos, side, tx, ty))
                continue;
            // Never promoting, even on a landing cell in the zone: the promoted piece moves like a
            // gold and could not reach T two ranks away.
            Board(ox, oy, tx, ty, false);
        }
    }

    void King() {
        // Slots 0 and 1 are the kings, indexed by side.
        const KomaEntry& k = pos.koma[side];
        if (!squares::OnBoard(k.x, k.y)) return;
        // At distance 1 the king already stands next to T, and from 3 or more one step does not
        // get there. Only distance exactly 2, counting the larger of file and rank change, is of
        // use.
        if (std::max(std::abs(k.x - x), std::abs(k.y - y)) != 2) return;
        for (const Direction& d : {Direction{0, 1}, Direction{1, 1}, Direction{1, 0}, Direction{1, -1},
                                   Direction{0, -1}, Direction{-1, -1}, Direction{-1, 0}, Direction{-1, 1}}) {
            const int tx = k.x + d.dx, ty = k.y + d.dy;
            if (std::abs(tx - x) > 1 || std::abs(ty - y) > 1) continue;
            // Stricter than the other steps: Total must be zero, not just the direct attacks, and
            // only empty cells are entered.
            if (!stage::IsEmpty(pos, tx, ty) || stage::Total(pos, O(), tx, ty) != 0) continue;
            Board(k.x, k.y, tx, ty, false, true);
        }
    }

    void PawnFile() {
        // Runs only while EvalStage is below 2 and for a T on the middle rank, so the fixed 5
        // below stands for T's rank.
        if (EvalStage >= 2 || y != 5) return;
        bool applies = stage::Holds(pos, side, x, 5, KomaFU);
        if (!applies && stage::IsEmpty(pos, x, 5) && stage::Holds(pos, side, x, 5 - fwd, KomaFU) &&
            stage::Holds(pos, O(), x, 5 + fwd, KomaFU)) {
            // The second case: T is empty between an own pawn behind and an o pawn ahead, and the
            // next piece beyond that pawn is o's rook. With fwd -1 and T on (2,5), the pawns are
            // on (2,6) and (2,4) and the search starts at (2,3).
            int cy = 5 + 2 * fwd;
            while (stage::IsEmpty(pos, x, cy)) cy += fwd;
            applies = stage::Holds(pos, O(), x, cy, KomaHISHA);
        }
        if (!applies) return;
        // Brings unpromoted silvers and golds to the three cells two ranks behind T, for fwd -1
        // the cells on rank 7. The effect entry of an empty cell already lists the pieces that can
        // move there.
        const int cy = 5 - 2 * fwd;
        for (int cx : {x - fwd, x, x + fwd}) {
            if (!stage::IsEmpty(pos, cx, cy)) continue;
            const EffectEntry& e = pos.KikiAt(cx, cy);
            for (int i = 0; i < e.direct[side]; ++i) {
                const KomaEntry& m = pos.koma[e.attackers[side][i]];
                const int kind = KomaNoOwner(m.code);
                if (kind == KomaGIN || kind == KomaKIN) Plain(m.x, m.y, cx, cy, false);
            }
        }
    }

    // The walk of the bishop and rook drops: from the cell just before the
    // first occupied cell back toward T, the first cell o does not attack.
    bool LineDrop(int kind, const Direction& d, bool skip_corner_cells) {
        // Runs out from T to the first occupied cell or the edge, then comes back, so the farthest
        // cell without any o attack is chosen and each line gives at most one drop. With T on
        // (5,5), direction (0, 1) and a blocker on (5,9), it tries ranks 8, 7 and 6. A blocked
        // neighbour of T gives false at once.
        int fx = x + d.dx, fy = y + d.dy;
        while (stage::IsEmpty(pos, fx, fy)) fx += d.dx, fy += d.dy;
        for (int cx = fx - d.dx, cy = fy - d.dy; cx != x || cy != y; cx -= d.dx, cy -= d.dy) {
            // Passes over the edge-file cells on the side's own second rank; Drops asks for this
            // only for bishops with r at most 2.
            if (skip_corner_cells && cy == (side == 0 ? 8 : 2) && (cx == 1 || cx == 9)) continue;
            if (stage::Total(pos, O(), cx, cy) != 0) continue;
            Drop(kind, cx, cy, false);
            return true;
        }
        return false;
    }

    void Drops() {
        // Pawns and lances are dropped behind T and knights two ranks behind, and T is on the
        // board, so each has a cell ahead to move to and never breaks the dead-piece rule.
        const int by = y - fwd;  // the cell behind T
        // A second unpromoted pawn on a file is illegal, so an own pawn on T's file rules out the
        // pawn drop.
        const bool pawn_file_free = pos.fu_file[side][x] == 0;
        if (Has(KomaFU) && stage::IsEmpty(pos, x, by) && pawn_file_free && !stage::ShutsInBishop(pos, side, x, by, r))
            Drop(KomaFU, x, by, true);
        if (Has(KomaKYOU) && stage::IsEmpty(pos, x, by)) {
            // With a pawn in hand and the file free, the cell next to T is left to the pawn and
            // the lance starts one further back.
            const bool skip_first = Has(KomaFU) && pawn_file_free;
            for (int cy = by; stage::IsEmpty(pos, x, cy); cy -= fwd) {
                if (cy == by && skip_first) continue;
                const int behind = cy - fwd;
                // A lance cell counts only if the cell behind it is occupied, off the board or
                // attacked by o; otherwise the walk goes on to that cell. The occupied test comes
                // first, so Total is not read for a cell off the board.
                const bool held = !stage::IsEmpty(pos, x, behind) || stage::Total(pos, O(), x, behind) != 0;
                if (held && DropTest(x, cy)) Drop(KomaKYOU, x, cy, true);
            }
        }
        const int ny = y - 2 * fwd;
        if (Has(KomaKEI) && ny >= 1 && ny <= 9) {
            for (int cx : {x - 1, x + 1})
                if (stage::IsEmpty(pos, cx, ny) && !stage::OPawnInFront(pos, side, cx, ny) && DropTest(cx, ny))
                    Drop(KomaKEI, cx, ny, true);
        }
        if (Has(KomaKIN))
            for (const Step& s : GoldDropSteps) StepDrop(KomaKIN, s);
        if (Has(KomaGIN))
            for (const Step& s : SilverDropSteps) StepDrop(KomaGIN, s);
        // Each diagonal may give one bishop drop, whereas the rook loop below stops after the
        // first line that gives one.
        if (Has(KomaKAKU))
            for (const Direction& d : BishopDropLines) LineDrop(KomaKAKU, d, r <= 2);
        // A rook is spent as support only when neither a gold nor a silver is in hand.
        if (Has(KomaHISHA) && !Has(KomaKIN) && !Has(KomaGIN))
            for (const Direction& d : RookDropLines)
                if (LineDrop(KomaHISHA, d, false)) break;
    }

    void StepDrop(int kind, const Step& s) {
        const int cx = x + s.df * turn, cy = y + s.fs * fwd;
        if (stage::IsEmpty(pos, cx, cy) && !stage::OPawnInFront(pos, side, cx, cy) && DropTest(cx, cy))
            Drop(kind, cx, cy, true);
    }

    void Uncover() {
        // Searches backward from T for an own bishop that blocks the file, then behind it for an
        // own rook or lance whose line would open onto T.
        int c = y - fwd;
        while (stage::IsEmpty(pos, x, c)) c -= fwd;
        if (!stage::Holds(pos, side, x, c, KomaKAKU)) return;
        int behind = c - fwd;
        while (stage::IsEmpty(pos, x, behind)) behind -= fwd;
        if (!stage::Holds(pos, side, x, behind, KomaHISHA) && !stage::Holds(pos, side, x, behind, KomaKYOU)) return;
        // The bishop steps one cell diagonally backward, so it cannot enter the zone and only its
        // starting rank matters. With fwd -1, T on (2,4), the bishop on (2,6) and a rook on (2,8),
        // the moves go to (3,7) and (1,7).
        const bool promote = stage::InZone(side, c);
        for (int tx : {x - fwd, x + fwd})
            if (stage::IsEmpty(pos, tx, c - fwd)) Plain(x, c, tx, c - fwd, promote);
    }
};

}  // namespace

int GenSemeSashite(const Kyokumen& pos, int x, int y, int r, int /*selector*/, int first_only, Sashite* buf,
                   int capacity) {
    if (!squares::OnBoard(x, y)) return 0;
    MoveOut out{buf, capacity};
    const int side = pos.teban;
    // Filled by position in declaration order; the two stop flags start false. The calls below are
    // in order of preference, which also decides what is kept when the capacity runs out.
    Support s{pos, side, TebanForward[side], side == 0 ? 1 : -1, x, y, r, first_only != 0, &out};
    s.PawnStep();
    s.GoldsAndSilvers();
    s.Rooks();
    s.Bishops();
    s.Knights();
    s.King();
    s.PawnFile();
    // Tests call_done alone, so a first-only call that already has a satisfying board move still
    // looks for drops.
    if (!s.call_done) s.Drops();
    if (!s.call_done) s.Uncover();
    return out.count;
}
