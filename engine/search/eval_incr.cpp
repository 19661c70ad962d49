// Incremental evaluation and the king-relative stage tables.
#include "engine/search/eval_incr.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// ---------------------------------------------------------------------------
// KingDistanceTables.
//
// Each block [half][stage][class] falls off from its largest value M at
// (dy0, dx0) toward its smallest value m at (dy1, dx1):
//   value = m + (M - m) * (1 - t)^p,  t = min(1, dist / dist(dy1, dx1)),
//   dist  = Euclidean distance from (dy0, dx0) in (dy, |dx|),
// rounded to the nearest integer.  A few rows are set as they were measured
// (the rows below), and every entry stays within [m, M].

struct BlockShape {
    int max_value, max_dy, max_dx;
    int min_value, min_dy, min_dx;
    double power;
};

// [half][stage - 1][class]: gold, silver, knight, lance, pawn, horse.
constexpr BlockShape BlockShapes[2][2][KingDistanceClassCount] = {
    {
        // own king
        {{775, 0, 0, 392, -8, 8, 1.3},
         {680, -1, 0, 510, 8, 8, 1.2},
         {350, 0, 0, 112, -8, 8, 1.4},
         {380, 8, 0, 100, -8, 0, 1.0},
         {98, -1, 0, 3, -8, 0, 2.2},
         {1230, -2, 2, 1130, -8, 0, 1.5}},
        {{770, -1, 1, 55, -8, 8, 1.6},
         {683, -1, 0, 74, 8, 8, 1.6},
         {420, 1, 0, 10, -8, 8, 1.7},
         {270, 0, 0, 20, -8, 0, 2.5},
         {128, -1, 0, 2, -8, 0, 2.2},
         {1230, -2, 2, 1070, -8, 7, 1.5}},
    },
    {
        // enemy king
        {{770, -2, 0, 430, 6, 1, 1.3},
         {680, -1, 0, 508, 8, 8, 1.2},
         {380, -3, 0, 108, 8, 8, 1.4},
         {20, 0, 0, 20, 0, 0, 1.0},
         {152, -1, 0, 1, -8, 8, 2.2},
         {1230, -2, 2, 1130, -8, 0, 1.5}},
        {{1100, -2, 0, 89, 8, 8, 2.2},
         {960, -2, 0, 167, 8, 8, 1.8},
         {550, -3, 0, 6, 8, 8, 1.8},
         {27, -8, 0, 0, -8, 3, 1.0},
         {182, -1, 0, 2, -8, 0, 2.2},
         {1290, -1, 0, 1070, -8, 0, 1.5}},
    },
};

struct SetRow {
    int half, stage, cls, dy;
    int values[9];
};

constexpr SetRow MeasuredRows[] = {
    {0, 1, 0, 0, {775, 775, 772, 770, 750, 690, 640, 580, 562}},
    {0, 1, 0, -8, {400, 399, 398, 397, 396, 395, 394, 393, 392}},
    {0, 1, 4, -2, {96, 96, 88, 68, 37, 14, 3, 3, 3}},
    {0, 2, 3, 0, {270, 260, 200, 100, 20, 20, 20, 20, 20}},
    {1, 2, 0, -2, {1100, 1030, 880, 670, 377, 140, 100, 99, 98}},
    {1, 2, 0, 8, {97, 96, 95, 94, 93, 92, 91, 90, 89}},
};

struct Tables {
    int t[2][2][KingDistanceClassCount][17][9];
};

// Makes the block fall off from its largest entry (row r0, column d0): one
// row or one column further from it never gains.  Along each column, the rows
// between the largest entry and a measured row are first raised to that row,
// then every row is held to its nearer neighbour; along each row, every
// column is held to its nearer neighbour.  Measured rows keep their values
// (they fall off along the row already).
void FallOffFromLargest(int (&v)[17][9], int r0, int d0, const bool (&measured)[17]) {
    for (int d = 0; d < 9; ++d)
        for (const int dir : {-1, 1}) {
            int floor = std::numeric_limits<int>::min();
            for (int r = dir < 0 ? 0 : 16; r != r0 - dir; r -= dir) {
                if (measured[r]) {
                    floor = std::max(floor, v[r][d]);
                } else {
                    v[r][d] = std::max(v[r][d], floor);
                }
            }
            for (int r = r0 + dir; r >= 0 && r <= 16; r += dir)
                if (!measured[r]) v[r][d] = std::min(v[r][d], v[r - dir][d]);
        }
    for (auto& row : v)
        for (const int dir : {-1, 1})
            for (int d = d0 + dir; d >= 0 && d <= 8; d += dir) row[d] = std::min(row[d], row[d - dir]);
}

Tables BuildKingDistanceTables() {
    Tables out{};
    for (int h = 0; h < 2; ++h)
        for (int s = 0; s < 2; ++s)
            for (int c = 0; c < KingDistanceClassCount; ++c) {
                const BlockShape& b = BlockShapes[h][s][c];
                const double reach = std::hypot(b.min_dy - b.max_dy, b.min_dx - b.max_dx);
                for (int r = 0; r < 17; ++r)
                    for (int d = 0; d < 9; ++d) {
                        int v = b.max_value;
                        if (reach > 0) {
                            double t = std::hypot(r - 8 - b.max_dy, d - b.max_dx) / reach;
                            if (t > 1) t = 1;
                            v = static_cast<int>(
                                std::lround(b.min_value + (b.max_value - b.min_value) * std::pow(1 - t, b.power)));
                        }
                        out.t[h][s][c][r][d] = v;
                    }
            }
    // Measured rows, blended into their neighbours: the difference between a
    // measured row and the curve is carried half to the next row and a
    // quarter to the one after (from the nearest measured row).
    const Tables curve = out;
    for (int h = 0; h < 2; ++h)
        for (int s = 0; s < 2; ++s)
            for (int c = 0; c < KingDistanceClassCount; ++c)
                for (int r = 0; r < 17; ++r) {
                    const SetRow* nearest = nullptr;
                    int gap = 99;
                    for (const SetRow& row : MeasuredRows) {
                        if (row.half != h || row.stage != s + 1 || row.cls != c) continue;
                        const int g = std::abs(row.dy + 8 - r);
                        if (g < gap) {
                            gap = g;
                            nearest = &row;
                        }
                    }
                    if (!nearest || gap > 2) continue;
                    const int share = gap == 0 ? 4 : (gap == 1 ? 2 : 1);
                    for (int d = 0; d < 9; ++d) {
                        const int diff = nearest->values[d] - curve.t[h][s][c][nearest->dy + 8][d];
                        out.t[h][s][c][r][d] = curve.t[h][s][c][r][d] + diff * share / 4;
                    }
                }
    for (int h = 0; h < 2; ++h)
        for (int s = 0; s < 2; ++s)
            for (int c = 0; c < KingDistanceClassCount; ++c) {
                const BlockShape& b = BlockShapes[h][s][c];
                for (auto& row : out.t[h][s][c])
                    for (int& v : row) v = v < b.min_value ? b.min_value : (v > b.max_value ? b.max_value : v);
                out.t[h][s][c][b.max_dy + 8][b.max_dx] = b.max_value;
                out.t[h][s][c][b.min_dy + 8][b.min_dx] = b.min_value;
            }
    // Far from the king a pawn keeps 3 (stage 1) and a lance 20 (stage 2).
    for (int d = 0; d < 9; ++d) {
        out.t[0][0][4][0][d] = out.t[0][0][4][16][d] = 3;
        out.t[0][1][3][0][d] = out.t[0][1][3][16][d] = 20;
    }
    for (int h = 0; h < 2; ++h)
        for (int s = 0; s < 2; ++s)
            for (int c = 0; c < KingDistanceClassCount; ++c) {
                bool measured[17] = {};
                for (const SetRow& row : MeasuredRows)
                    if (row.half == h && row.stage == s + 1 && row.cls == c) measured[row.dy + 8] = true;
                const BlockShape& b = BlockShapes[h][s][c];
                FallOffFromLargest(out.t[h][s][c], b.max_dy + 8, b.max_dx, measured);
            }
    return out;
}

// Built on first use and constant afterwards (the first call comes from the
// static initialisation of KingDistanceTables below).
const Tables& KingDistance() {
    static const Tables tables = BuildKingDistanceTables();
    return tables;
}

inline bool OnBoard(int x, int y) { return x >= 1 && x <= 9 && y >= 1 && y <= 9; }
inline int SideOf(int code) { return IsKomaOf(code, 0) ? 0 : 1; }

}  // namespace

const int (&KingDistanceTables)[2][2][KingDistanceClassCount][17][9] = KingDistance().t;

const double KingShelterWeightTable[7][3] = {
    {0.5, 0.5, 0.5}, {0.8, 0.8, 0.7},    {1.0, 0.9, 0.8},   {1.0, 1.0, 0.85},
    {0.8, 0.8, 0.7}, {0.75, 0.72, 0.65}, {0.68, 0.65, 0.6},
};

const int KingShelterKindTable[KindIndexCount] = {0, 1, 1, 3, 3, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0,
                                                  0, 2, 3, 0, 3, 3, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0};

double KingShelter(const Kyokumen& k, int side) {
    const KomaEntry& king = k.koma[side];
    if (!OnBoard(king.x, king.y)) return 0;
    const int fwd = TebanForward[side];
    double f = 0;
    for (int step = -2; step <= 4; ++step) {
        for (int dx = -2; dx <= 2; ++dx) {
            const double w = KingShelterWeightTable[step + 2][std::abs(dx)];
            const int x = king.x + dx, y = king.y + step * fwd;
            if (!OnBoard(x, y)) {
                f += 0.5 * w;
                continue;
            }
            const int code = k.CodeAt(x, y);
            const EffectEntry& e = k.KikiAt(x, y);
            if (code != KomaNASHI && IsKomaOf(code, side)) {
                f += KingShelterKindTable[KindIndex(code)] * w;
            } else if (code == KomaNASHI && e.direct[side] > 0 && e.direct[side ^ 1] == 0) {
                f += 0.5 * w;
            }
            if (e.direct[side ^ 1] > 0) f -= w;
        }
    }
    const bool enemy_camp = side == 0 ? king.y <= 3 : king.y >= 7;
    const bool own_camp = side == 0 ? king.y >= 7 : king.y <= 3;
    if (enemy_camp) f += 5;
    if (own_camp) f -= 5;
    return f;
}

void CopyStageTables(const Kyokumen& k, int stage) {
    if (stage < 1 || stage > 2) return;
    // Step 1. The stage's halves for both sides, gote's rows reversed.
    const Tables& t = KingDistance();
    for (int c = 0; c < KingDistanceClassCount; ++c)
        for (int r = 0; r < 17; ++r)
            for (int d = 0; d < 9; ++d) {
                OwnKingTable[0][c][r][d] = t.t[0][stage - 1][c][r][d];
                EnemyKingTable[0][c][r][d] = t.t[1][stage - 1][c][r][d];
                OwnKingTable[1][c][r][d] = t.t[0][stage - 1][c][16 - r][d];
                EnemyKingTable[1][c][r][d] = t.t[1][stage - 1][c][16 - r][d];
            }
    // Steps 2 and 3. The side to move's king shelter.
    const int s = k.teban & 1;
    const double f = KingShelter(k, s);
    // Step 4. A sheltered king's own-king tables scaled down.
    int percent = 100;
    if (f > 20)
        percent = 75;
    else if (f > 16)
        percent = 85;
    else if (f > 14)
        percent = 90;
    if (percent != 100) {
        for (int c : {0, 1, 4, 5})
            for (auto& row : OwnKingTable[s][c])
                for (int& v : row) v = v * percent / 100;
    }
    // Step 5. In the end stage a sheltered king is kept from walking up.
    const KomaEntry& king = k.koma[s];
    if (stage == 2 && f > 16 && OnBoard(king.x, king.y)) {
        const int d = SdbTable[s][SdbKingClass][king.x][king.y];
        const int fwd = TebanForward[s];
        for (int w = king.y + fwd; w >= 1 && w <= 9; w += fwd) {
            const int bound = d + 70 * std::abs(w - king.y);
            for (int x = 1; x <= 9; ++x)
                if (SdbTable[s][SdbKingClass][x][w] > bound) SdbTable[s][SdbKingClass][x][w] = bound;
        }
    }
}

namespace {

// Change of the king-relative values of the pieces that a king move re-values.
// old_kx/old_ky and new_kx/new_ky are both kings' squares before and after;
// skip is a slot to leave out (the piece being captured), or -1.
void KingMoveChanges(const Kyokumen& k, int mover, const int old_kx[2], const int old_ky[2], const int new_kx[2],
                     const int new_ky[2], int skip, int change[2]) {
    for (int i = KomaSlotTable.first[KomaKIN]; i < KomaCount; ++i) {
        if (i == skip) continue;
        const KomaEntry& e = k.koma[i];
        if (!OnBoard(e.x, e.y)) continue;
        const int kind = KindIndex(e.code);
        const int owner = SideOf(e.code);
        const int cls = KingDistanceClassTable[kind];
        bool revalue = false;
        if (cls == 0) {
            revalue = true;
        } else if ((cls == 1 || cls == 2) && EvalStage == 2 && owner != mover) {
            const int gate = EnemyKingValue(mover, cls, old_ky[mover] - e.y, std::abs(old_kx[mover] - e.x));
            revalue = gate >= (cls == 1 ? 470 : 100);
        }
        if (!revalue) continue;
        change[owner] += PieceValueWithKings(owner, kind, e.x, e.y, new_kx, new_ky) -
                         PieceValueWithKings(owner, kind, e.x, e.y, old_kx, old_ky);
    }
}

// The changes of a move, given the hand counts after it and both kings'
// squares before and after it.  pos is the position the pieces are read from
// in the king-move step (either side of the move), skip as above.
int MoveValue(const Kyokumen& pos, const Sashite& s, int mover, int parent, int count_after, int nonpawn_after,
              const int before_kx[2], const int before_ky[2], const int after_kx[2], const int after_ky[2], int skip) {
    const int v = mover, u = mover ^ 1;
    int change[2] = {0, 0};
    const int kind = KindIndex(s.my_koma);
    if (s.from_x == 0) {
        // Step 1. Drop.
        const int base = kind & 0x0f;
        change[v] +=
            PieceValueWithKings(v, base, s.to_x, s.to_y, after_kx, after_ky) + SdbValue(v, base, s.to_x, s.to_y);
        if (base >= 1 && base <= 7 && count_after >= 0 && count_after < MochiCountMax)
            change[v] -= MochiValueTable[base][count_after];
        if (base != KomaFU && nonpawn_after >= 0 && nonpawn_after < MochiPenaltyCount)
            change[v] += MochiCountPenaltyTable[nonpawn_after];
        return parent + change[0] - change[1];
    }
    const int kind_after = s.promote ? (kind | KomaNARI) : kind;
    // Step 2. Square values.
    change[v] += SdbValue(v, kind_after, s.to_x, s.to_y) - SdbValue(v, kind, s.from_x, s.from_y);
    // Step 3. Capture.
    if (s.his_koma != KomaNASHI) {
        const int c = KindIndex(s.his_koma);
        const int base = c & 0x0f;
        change[u] -= PieceValueWithKings(u, c, s.to_x, s.to_y, before_kx, before_ky) + SdbValue(u, c, s.to_x, s.to_y);
        if (base >= 1 && base <= 7) {
            if (count_after >= 1 && count_after <= MochiCountMax) change[v] += MochiValueTable[base][count_after - 1];
            if (base != KomaFU && nonpawn_after >= 1 && nonpawn_after <= MochiPenaltyCount)
                change[v] -= MochiCountPenaltyTable[nonpawn_after - 1];
        }
    }
    if ((kind & 0x0f) != KomaOU) {
        // Step 4. The moving piece's own value.
        change[v] += PieceValueWithKings(v, kind_after, s.to_x, s.to_y, after_kx, after_ky) -
                     PieceValueWithKings(v, kind, s.from_x, s.from_y, after_kx, after_ky);
    } else if (EvalStage != 0) {
        // Step 5. A king move re-values some pieces around the kings.
        KingMoveChanges(pos, v, before_kx, before_ky, after_kx, after_ky, skip, change);
    }
    return parent + change[0] - change[1];
}

}  // namespace

int EvaluateAfterMove(const Sashite& s, const Kyokumen& after, int parent) {
    if (s.from_x == SashitePassX) return parent;
    const int v = (after.teban & 1) ^ 1;
    int akx[2], aky[2];
    KingSquares(after, akx, aky);
    int bkx[2] = {akx[0], akx[1]}, bky[2] = {aky[0], aky[1]};
    if (s.from_x != 0 && (s.my_koma & 0x0f) == KomaOU) {
        bkx[v] = s.from_x;
        bky[v] = s.from_y;
    }
    int count = 0;
    if (s.from_x == 0)
        count = after.mochigoma[v][KomaKind(s.my_koma) & 7];
    else if (s.his_koma != KomaNASHI)
        count = after.mochigoma[v][s.his_koma & 7];
    return MoveValue(after, s, v, parent, count, after.mochi_nonpawn[v], bkx, bky, akx, aky, -1);
}

int EvaluateBeforeMove(const Kyokumen& before, const Sashite& s, int parent) {
    if (s.from_x == SashitePassX) return parent;
    const int v = before.teban & 1;
    int bkx[2], bky[2];
    KingSquares(before, bkx, bky);
    int akx[2] = {bkx[0], bkx[1]}, aky[2] = {bky[0], bky[1]};
    if (s.from_x != 0 && (s.my_koma & 0x0f) == KomaOU) {
        akx[v] = s.to_x;
        aky[v] = s.to_y;
    }
    int count = 0, nonpawn = before.mochi_nonpawn[v];
    if (s.from_x == 0) {
        const int base = KomaKind(s.my_koma) & 7;
        count = before.mochigoma[v][base] - 1;
        if (base != KomaFU) --nonpawn;
    } else if (s.his_koma != KomaNASHI) {
        const int base = s.his_koma & 0x0f;
        if (base >= 1 && base <= 7) {
            count = before.mochigoma[v][base] + 1;
            if (base != KomaFU) ++nonpawn;
        }
    }
    return MoveValue(before, s, v, parent, count, nonpawn, bkx, bky, akx, aky,
                     s.his_koma != KomaNASHI ? s.his_number : -1);
}
