// Leaf evaluation and the strategy-dependent silver tables.
#include "engine/search/leaf_eval.h"

#include <cstdlib>

#include "engine/search/eval_incr.h"
#include "engine/search/evaluate.h"
#include "engine/search/senkei.h"

int SilverPlacementTable[2][10][10];
int SilverAheadOfPawnTable[2][10];

namespace {

// ---------------------------------------------------------------------------
// Constant tables (stage = EvalStage).

const int RookOpenFileTable[3][9] = {
    {10, 9, 6, 4, 3, 2, 1, 0, 0},
    {30, 26, 18, 15, 12, 8, 3, 0, 0},
    {120, 113, 99, 82, 58, 18, -7, -18, -19},
};
const int RookBlockerDistanceTable[3][10] = {
    {0, 0, 1, 2, 3, 4, 5, 6, 7, 7},
    {0, 0, 2, 5, 9, 12, 14, 15, 16, 16},
    {0, 0, 2, 5, 9, 14, 16, 18, 20, 20},
};
// By kind index; index 19 (which no piece has) as stored.
const int RookFacingPieceTable[3][KindIndexCount] = {
    {0, 0, 5, 3, 2, 4, 0, 1, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 2, 2, 1, 1, 0},
    {0, 0, 30, 15, 12, 40, 0, 6, 15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 20, 12, 10, 9, 5, 0},
    {0, 0, 50, 35, 23, 45, 0, 10, 35, 0, 0, 0, 0, 0, 0, 0, 0, 0, 45, 23, 16, 12, 8, 0},
};
const int RookMobilityTable[3][14] = {
    {0, 1, 2, 3, 4, 5, 5, 5, 5, 5, 5, 5, 5, 5},
    {0, 3, 6, 8, 9, 10, 10, 10, 10, 10, 10, 10, 10, 10},
    {0, 3, 6, 8, 9, 10, 10, 10, 10, 10, 10, 10, 10, 10},
};
const int RookAheadOfPawnTable[3] = {115, 150, 70};
// By base kind 0..9 (the frame is 9).
const int RookLineKindTable[10] = {0, 0, 88, 95, 63, 33, 33, 15, 0, 0};
const double RookLineDistanceFactor[6] = {0.0, 1.0, 0.72, 0.4, 0.2, 0.1};

const int BishopDiagonalTable[3][9] = {
    {6, 6, 4, 3, 2, 1, 1, 0, 0},
    {14, 12, 12, 9, 7, 5, 3, 1, 0},
    {16, 15, 14, 10, 7, 5, 3, 1, 0},
};
const int BishopTargetKindTable[3][KindIndexCount] = {
    {0, 10, 6, 6, 5, 5, 3, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 3, 2, 2, 0},
    {0, 25, 18, 18, 12, 12, 7, 0, 25, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 5, 5, 5, 0},
    {0, 45, 40, 40, 18, 18, 10, 0, 50, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 9, 8, 8, 0},
};
const double BishopPawnFactor[3] = {0.9, 0.7, 0.5};

// Sente's rows [stage][case][rank 0..9]; gote reads rank 10 - r.
const int PawnStructureTable[2][4][10] = {
    {{0, 0, 0, 16, 25, 4, 0, -1, -38, -44},
     {0, 0, 0, 58, 65, 15, 0, -1, -38, -44},
     {0, 0, 0, 13, 20, 2, 0, -1, -38, -44},
     {0, 0, 0, 28, 33, 3, 0, -1, -38, -44}},
    {{0, 0, 0, 40, 54, 7, 3, 1, -49, -57},
     {0, 0, 0, 120, 148, 35, 5, 1, -49, -57},
     {0, 0, 0, 28, 37, 4, 3, 1, -49, -57},
     {0, 0, 0, 47, 62, 10, 5, 1, -49, -57}},
};
const int KnightPawnTable[2][5] = {{5, 0, 2, -2, -2}, {12, 9, 10, 1, 0}};
const int PawnHandBonusTable[19] = {0, 0, 5, 29, 60, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90};

// [stage - 1][file offset + 1][rank step: behind, level, ahead]
const int KingZoneTable[2][3][3] = {
    {{1, 1, 2}, {1, 1, 2}, {1, 1, 2}},
    {{3, 5, 7}, {3, 5, 9}, {3, 5, 7}},
};
const int KingZoneFactorTable[4] = {15, 11, 7, 3};
const int KingZoneDivisorTable[2][2] = {{25, 40}, {15, 30}};

// [stage][file 1..9][rank index 0..8]; rank index 0 is gote's back rank.
const int SilverPlacementBase[2][10][9] = {
    {{0},
     {-68, -51, -47, -52, -38, -33, -40, -55, -65},
     {-66, -45, -38, -32, -17, -5, -27, -37, -51},
     {-52, -43, -34, -23, -10, -1, -21, -29, -46},
     {-50, -39, -29, -20, -7, 4, -10, -22, -37},
     {-50, -38, -30, -19, -5, 8, -3, -19, -35},
     {-50, -39, -29, -20, -7, 4, -10, -22, -37},
     {-52, -44, -34, -23, -10, -1, -21, -29, -46},
     {-56, -45, -38, -32, -17, -5, -27, -37, -51},
     {-68, -51, -47, -52, -38, -33, -40, -55, -65}},
    {{0},
     {-179, -164, -125, -90, -62, -40, -43, -57, -78},
     {-150, -132, -97, -65, -29, 4, -14, -23, -48},
     {-134, -117, -80, -46, -9, 23, 5, -7, -30},
     {-131, -112, -75, -42, -5, 28, 18, 8, -18},
     {-129, -109, -72, -39, -2, 33, 26, 14, -13},
     {-131, -112, -75, -42, -5, 28, 18, 8, -18},
     {-134, -117, -80, -46, -9, 23, 5, -7, -30},
     {-150, -132, -97, -65, -29, 4, -14, -23, -48},
     {-179, -164, -125, -90, -62, -40, -43, -57, -78}},
};
const int SilverAheadOfPawnStored[9] = {0, 0, 4, 6, 40, 13, 9, 3, 0};

// Castle shape penalties of stage 2, for sente (gote mirrors the rank).
struct CastlePenalty {
    int king_x, king_y;
    struct Part {
        int x1, y1, x2, y2;  // x2 == 0: a single square
        int cost;
    } parts[3];
};
const CastlePenalty CastlePenaltyTable[] = {
    {2, 8, {{1, 7, 0, 0, 90}, {1, 8, 0, 0, 150}, {0, 0, 0, 0, 0}}},
    {3, 8, {{2, 8, 0, 0, 140}, {1, 7, 0, 0, 70}, {1, 8, 0, 0, 100}}},
    {4, 8, {{2, 8, 0, 0, 110}, {3, 8, 3, 9, 120}, {0, 0, 0, 0, 0}}},
    {6, 8, {{8, 8, 0, 0, 110}, {7, 8, 7, 9, 120}, {0, 0, 0, 0, 0}}},
    {7, 8, {{8, 8, 0, 0, 140}, {9, 7, 0, 0, 70}, {9, 8, 0, 0, 100}}},
    {8, 8, {{9, 7, 0, 0, 90}, {9, 8, 0, 0, 150}, {0, 0, 0, 0, 0}}},
    {2, 9, {{1, 7, 0, 0, 100}, {1, 8, 0, 0, 160}, {0, 0, 0, 0, 0}}},
    {3, 9, {{2, 8, 0, 0, 160}, {1, 7, 0, 0, 80}, {1, 8, 0, 0, 120}}},
    {4, 9, {{2, 8, 0, 0, 120}, {3, 8, 3, 9, 140}, {0, 0, 0, 0, 0}}},
    {6, 9, {{8, 8, 0, 0, 120}, {7, 8, 7, 9, 140}, {0, 0, 0, 0, 0}}},
    {7, 9, {{8, 8, 0, 0, 160}, {9, 7, 0, 0, 80}, {9, 8, 0, 0, 120}}},
    {8, 9, {{9, 7, 0, 0, 100}, {9, 8, 0, 0, 160}, {0, 0, 0, 0, 0}}},
};

inline bool OnBoard(int x, int y) { return x >= 1 && x <= 9 && y >= 1 && y <= 9; }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline bool InEnemyCamp(int side, int y) { return side == 0 ? y <= 3 : y >= 7; }
inline bool InOwnCamp(int side, int y) { return side == 0 ? y >= 7 : y <= 3; }
inline int Mirror(int side, int r) { return side == 0 ? r : 10 - r; }
// Board direction of a sente direction for side (reversed for gote).
inline int Dir(int side, int d) { return side == 0 ? d : d ^ 2; }

// The frame is nobody's opponent.
bool IsOpponentPiece(int code, int o) { return code != KomaWAKU && code != KomaNASHI && IsKomaOf(code, o); }

// ---------------------------------------------------------------------------
// Silver tables by strategy.

void AdjustSilver(const Kyokumen& k, int s, int strategy, int stage) {
    auto X = [s](int f) { return s == 0 ? f : 10 - f; };
    auto Y = [s](int r) { return s == 0 ? r : 10 - r; };
    auto at = [&](int f, int r) -> int& { return SilverPlacementTable[s][X(f)][Y(r)]; };
    auto own = [&](int kind, int f, int r) { return k.CodeAt(X(f), Y(r)) == (kind | KomaOwnerBit(s)); };
    auto add_area = [&](int f1, int f2, int r1, int r2, int v) {
        for (int f = f1; f <= f2; ++f)
            for (int r = r1; r <= r2; ++r) at(f, r) += v;
    };
    auto add_ranks = [&](std::initializer_list<int> by_rank) {
        int r = 1;
        for (int v : by_rank) {
            for (int f = 1; f <= 9; ++f) at(f, r) += v;
            ++r;
        }
    };
    auto set_all = [&](int v) {
        for (int f = 1; f <= 9; ++f)
            for (int r = 1; r <= 9; ++r) at(f, r) = v;
    };
    switch (strategy) {
    case SenkeiIyagura:
        add_area(6, 9, 2, 9, -10);
        add_area(1, 4, 2, 9, 4);
        at(3, 7) -= 4;
        break;
    case SenkeiKakugawari:
        add_area(6, 9, 2, 9, -10);
        add_area(1, 4, 2, 9, 4);
        break;
    case SenkeiShikenMino:
        if (own(KomaHISHA, 4, 8) || own(KomaHISHA, 3, 8) || own(KomaHISHA, 2, 8) || own(KomaHISHA, 1, 8) ||
            own(KomaOU, 5, 9) || (own(KomaKIN, 6, 9) && k.CodeAt(X(4), Y(9)) != KomaNASHI))
            set_all(-30);
        break;
    case SenkeiFunagakoiKyusen:
        add_area(6, 9, 2, 9, -8);
        add_area(1, 4, 2, 9, 4);
        break;
    case SenkeiHidariMino:
        if (stage == 0 && (own(KomaOU, 5, 9) || own(KomaOU, 5, 8) || (own(KomaOU, 6, 8) && own(KomaKIN, 4, 9)))) {
            add_ranks({-6, -7, -8, -9, -10, -10, -4});
            at(5, 7) += 4;
        } else {
            add_area(5, 9, 2, 9, -7);
            at(5, 7) += 7;
            add_area(1, 4, 2, 9, 4);
            at(4, 6) += 5;
        }
        break;
    case SenkeiIbiana:
        if (stage == 0 && (!own(KomaOU, 9, 9) || k.CodeAt(X(8), Y(8)) == KomaNASHI)) {
            add_ranks({-6, -7, -8, -9, -10, -10, -4});
            at(5, 7) += 4;
        }
        break;
    case SenkeiNakazumai:
        if (own(KomaOU, 5, 9)) add_ranks({-6, -7, -8, -9, -10, -10, -6, -6});
        break;
    case SenkeiNimaiochiUwate:
        if (own(KomaOU, 5, 9))
            set_all(0);
        else
            add_ranks({-5, -5, -5, -5, -2, 1, 4, 7, 10});
        break;
    case SenkeiRikisenNakabisha:
        at(7, 5) -= 6;
        at(7, 6) -= 6;
        at(7, 7) -= 6;
        at(8, 7) -= 4;
        break;
    default: break;
    }
}

// The cell index (piece or frame) of the first occupied cell from (x, y) in
// board direction d, and that cell's square.
int LineTarget(const Kyokumen& k, int x, int y, int d, int* tx, int* ty) {
    const int q = k.line[BanCell(x, y)][d];
    *tx = k.koma[q].x;
    *ty = k.koma[q].y;
    return q;
}

// ---------------------------------------------------------------------------
// The terms of EvaluateLeaf.  Each term adds to the scored side's placement
// p[s] or king safety ks[s]; the result is sente's sum minus gote's.

struct LeafTerms {
    explicit LeafTerms(const Kyokumen& pos) : k(pos), stage(Clamp(EvalStage, 0, 2)) { KingSquares(k, kx, ky); }

    const Kyokumen& k;
    const int stage;
    int kx[2], ky[2];    // the kings' squares (0 when off the board)
    int p[2] = {0, 0};   // placement
    int ks[2] = {0, 0};  // king safety
};

// The last line term of a promoted rook (or one in its enemy camp), counted
// once more when the two rooks face each other.
struct RookLineState {
    int last_term = 0;
    int last_side = -1;
    bool facing = false;
};

// Rooks, on their file: the open file ahead, the distance to the blocker,
// the piece it faces, mobility, and a rook ahead of its own pawn.
void RookFileTerm(LeafTerms& t, int slot, int s, int o) {
    const Kyokumen& k = t.k;
    const int stage = t.stage;
    const KomaEntry& e = k.koma[slot];
    const int x = e.x, y = e.y;
    int fx, fy;
    const int q = LineTarget(k, x, y, Dir(s, 3), &fx, &fy);
    const int qcode = k.koma[q].code;
    const int d = Clamp(std::abs(fy - y), 0, 9);
    const int rp = Clamp(Mirror(s, fy), 0, 8);
    if (stage == 0 && InOwnCamp(s, y) &&
        (Gsenkei[s] == SenkeiShikenMino || Gsenkei[s] == SenkeiSemeMukaibisha || Gsenkei[o] == SenkeiFunagakoiKyusen ||
         Gsenkei[o] == SenkeiHidariMino)) {
        const KomaSlots rooks = SlotsOf(KomaHISHA);
        const KomaEntry& other = k.koma[rooks.first + rooks.last - slot];  // the other rook slot
        if (OnBoard(other.x, other.y) && other.code == (KomaRYU | KomaOwnerBit(o)) && InEnemyCamp(o, other.y))
            t.p[s] -= k.KikiAt(x, y).direct[s] == 0 ? 190 : 90;
    }
    t.p[s] += RookOpenFileTable[stage][rp] + RookBlockerDistanceTable[stage][d];
    if (IsOpponentPiece(qcode, o)) {
        t.p[s] += RookFacingPieceTable[stage][KindIndex(qcode)];
    } else if (stage == 0 && q < KomaCount &&
               (qcode == (KomaKAKU | KomaOwnerBit(s)) || qcode == (KomaGIN | KomaOwnerBit(s)))) {
        int gx, gy;
        LineTarget(k, fx, fy, Dir(s, 3), &gx, &gy);
        t.p[s] += RookOpenFileTable[0][Clamp(Mirror(s, gy), 0, 8)] - RookOpenFileTable[0][rp];
    }
    int hx, hy, lx, ly, bx, by;
    LineTarget(k, x, y, 2, &hx, &hy);  // toward higher files
    LineTarget(k, x, y, 0, &lx, &ly);  // toward lower files
    LineTarget(k, x, y, Dir(s, 1), &bx, &by);
    const int m = Clamp(hx - lx + std::abs(by - y) - 3, 0, 13);
    t.p[s] += RookMobilityTable[stage][m];
    const int pawn_rank = k.fu_file[s][x];
    if (pawn_rank != 0 && (s == 0 ? y < pawn_rank : y > pawn_rank)) t.p[s] -= RookAheadOfPawnTable[stage];
}

// Rooks, promoted or in the enemy camp: the first piece along the rank
// toward the enemy king's file, by its kind and its distance from that king.
void RookLineTerm(LeafTerms& t, int slot, int s, int o, RookLineState* line) {
    const Kyokumen& k = t.k;
    const KomaEntry& e = k.koma[slot];
    const int x = e.x, y = e.y;
    if (t.kx[o] == 0 || x == t.kx[o]) return;
    const int d = t.kx[o] > x ? 2 : 0;
    int tx, ty;
    const int q = LineTarget(k, x, y, d, &tx, &ty);
    const int qcode = k.koma[q].code;
    if (IsOpponentPiece(qcode, o)) {
        const int dist = std::max(std::abs(tx - t.kx[o]), std::abs(ty - t.ky[o]));
        if (dist <= 5) {
            const int term = static_cast<int>(RookLineKindTable[KomaKind(qcode) & 0x0f] * RookLineDistanceFactor[dist]);
            t.p[s] += term;
            line->last_term = term;
            line->last_side = s;
        }
    } else if (q < KomaCount && (qcode == (KomaHISHA | KomaOwnerBit(s)) || qcode == (KomaRYU | KomaOwnerBit(s)))) {
        line->facing = true;
    }
}

void RookTerms(LeafTerms& t) {
    RookLineState line;
    for (int slot = SlotsOf(KomaHISHA).first; slot <= SlotsOf(KomaHISHA).last; ++slot) {
        const KomaEntry& e = t.k.koma[slot];
        if (!OnBoard(e.x, e.y)) continue;
        const int s = IsKomaOf(e.code, 0) ? 0 : 1, o = s ^ 1;
        if (!IsKomaPromoted(e.code) && !InEnemyCamp(s, e.y))
            RookFileTerm(t, slot, s, o);
        else
            RookLineTerm(t, slot, s, o, &line);
    }
    if (line.facing && line.last_side >= 0) t.p[line.last_side] += line.last_term;
}

// Bishops: the better of the two forward diagonals (how far it reaches, the
// piece at its end or behind a pawn on it), less a pawn behind the bishop.
void BishopTerms(LeafTerms& t) {
    const Kyokumen& k = t.k;
    const int stage = t.stage;
    for (int slot = SlotsOf(KomaKAKU).first; slot <= SlotsOf(KomaKAKU).last; ++slot) {
        const KomaEntry& e = k.koma[slot];
        if (!OnBoard(e.x, e.y)) continue;
        const int s = IsKomaOf(e.code, 0) ? 0 : 1, o = s ^ 1;
        int best = -10000;
        for (int sd : {6, 7}) {
            const int d = Dir(s, sd);
            int cx, cy;
            const int q = LineTarget(k, e.x, e.y, d, &cx, &cy);
            const int c = k.koma[q].code;
            int index = (s == 0 ? cy - 1 : 9 - cy) + (c == KomaWAKU ? 1 : 0);
            int v = BishopDiagonalTable[stage][Clamp(index, 0, 8)];
            if (KomaNoOwner(c) == KomaFU) {
                int nx, ny;
                int n = LineTarget(k, cx, cy, d, &nx, &ny);
                if (k.koma[n].code == KomaWAKU) n = q;
                const int ncode = k.koma[n].code;
                if (!IsKomaOf(ncode, s))
                    v = static_cast<int>(BishopTargetKindTable[stage][KindIndex(ncode)] * BishopPawnFactor[stage] + v);
            }
            if (IsOpponentPiece(c, o)) v += BishopTargetKindTable[stage][KindIndex(c)];
            if (v > best) best = v;
        }
        if (stage <= 1) {
            const int pawn_rank = k.fu_file[s][e.x];
            if (pawn_rank != 0 && (s == 0 ? pawn_rank > e.y : pawn_rank < e.y)) best -= 8;
        }
        t.p[s] += best;
    }
}

// Pawns on files 2..8 (stages 0 and 1): blocked or facing a pawn, defended.
void PawnStructureTerms(LeafTerms& t) {
    const Kyokumen& k = t.k;
    for (int s = 0; s < 2; ++s) {
        const int fwd = TebanForward[s];
        for (int x = 2; x <= 8; ++x) {
            const int y = k.fu_file[s][x];
            if (y < 1 || y > 9) continue;
            int cs = 0;
            const int y1 = y + fwd, y2 = y + 2 * fwd;
            if (!OnBoard(x, y1) || k.CodeAt(x, y1) != KomaNASHI) {
                cs = 2;
            } else if (OnBoard(x, y2) && KomaNoOwner(k.CodeAt(x, y2)) == KomaFU) {
                cs = 2;
            }
            if (k.KikiAt(x, y).total[s] > 0) cs += 1;
            t.p[s] += PawnStructureTable[t.stage][cs][Mirror(s, y)];
        }
    }
}

// Silver placement (stages 0 and 1): one silver per side, the one on the
// rook's side of the king farthest from the king, by the strategy's table.
void SilverPlacementTerms(LeafTerms& t) {
    const Kyokumen& k = t.k;
    for (int s = 0; s < 2; ++s) {
        if (t.kx[s] == 0) continue;
        const int kx = t.kx[s], ky = t.ky[s];
        int rook_file = 0;
        for (int slot = SlotsOf(KomaHISHA).first; slot <= SlotsOf(KomaHISHA).last; ++slot) {
            const KomaEntry& r = k.koma[slot];
            if (OnBoard(r.x, r.y) && IsKomaOf(r.code, s)) rook_file = r.x;
        }
        int silvers = 0, best = -1, best_class = -1, best_dist = -1, best_back = -100;
        for (int slot = SlotsOf(KomaGIN).first; slot <= SlotsOf(KomaGIN).last; ++slot) {
            const KomaEntry& g = k.koma[slot];
            if (!OnBoard(g.x, g.y) || g.code != (KomaGIN | KomaOwnerBit(s))) continue;
            ++silvers;
            int cls = 0;
            if (rook_file != 0) {
                if (g.x == kx)
                    cls = 1;
                else if (rook_file > kx)
                    cls = g.x >= rook_file ? 2 : (g.x > kx ? 1 : 0);
                else if (rook_file < kx)
                    cls = g.x <= rook_file ? 2 : (g.x < kx ? 1 : 0);
            }
            const int dist = std::abs(g.x - kx) + std::abs(g.y - ky);
            const int back = Mirror(s, g.y);  // larger: less advanced
            if (cls > best_class ||
                (cls == best_class && (dist > best_dist || (dist == best_dist && back > best_back)))) {
                best = slot;
                best_class = cls;
                best_dist = dist;
                best_back = back;
            }
        }
        if (silvers >= 2 && best >= 0 && best_dist > 0) {
            const KomaEntry& g = k.koma[best];
            t.p[s] += SilverPlacementTable[s][g.x][g.y];
            const int pawn_rank = k.fu_file[s][g.x];
            if (pawn_rank != 0 && (s == 0 ? g.y < pawn_rank : g.y > pawn_rank))
                t.p[s] -= SilverAheadOfPawnTable[s][g.y];
        }
    }
}

// Knights on rank 5 or on their third rank (stages 0 and 1): the pawns on
// the files beside them.
void KnightTerms(LeafTerms& t) {
    const Kyokumen& k = t.k;
    for (int slot = SlotsOf(KomaKEI).first; slot <= SlotsOf(KomaKEI).last; ++slot) {
        const KomaEntry& n = k.koma[slot];
        if (!OnBoard(n.x, n.y) || KomaNoOwner(n.code) != KomaKEI) continue;
        const int s = IsKomaOf(n.code, 0) ? 0 : 1;
        if (n.y != 5 && n.y != (s == 0 ? 7 : 3)) continue;
        for (int fx : {n.x - 1, n.x + 1}) {
            if (fx < 1 || fx > 9) continue;
            const int pawn_rank = k.fu_file[s][fx];
            const int index = pawn_rank == 0 ? 0 : Clamp(TebanForward[s] * (n.y - pawn_rank) + 3, 0, 4);
            t.p[s] += KnightPawnTable[t.stage][index];
        }
    }
}

// Pawns in hand (stage 0), sente's bonus minus gote's.
int PawnHandTerm(const Kyokumen& k) {
    return PawnHandBonusTable[Clamp(k.mochigoma[0][KomaFU], 0, 18)] -
           PawnHandBonusTable[Clamp(k.mochigoma[1][KomaFU], 0, 18)];
}

// The king zone (stages 1 and 2): the eight squares around each king that
// the opponent attacks, empty or holding the opponent's piece.
void KingZoneTerms(LeafTerms& t) {
    const Kyokumen& k = t.k;
    for (int s = 0; s < 2; ++s) {
        if (t.kx[s] == 0) continue;
        const int o = s ^ 1;
        const int fwd = TebanForward[s];
        const bool o_holds =
            k.mochigoma[o][KomaKIN] || k.mochigoma[o][KomaGIN] || k.mochigoma[o][KomaKEI] || k.mochigoma[o][KomaKYOU];
        for (int dx = -1; dx <= 1; ++dx)
            for (int step = -1; step <= 1; ++step) {
                if (dx == 0 && step == 0) continue;
                const int x = t.kx[s] + dx, y = t.ky[s] + step * fwd;
                if (!OnBoard(x, y)) continue;
                const int code = k.CodeAt(x, y);
                if (code != KomaNASHI && IsKomaOf(code, s)) continue;
                const EffectEntry& e = k.KikiAt(x, y);
                const int a = e.total[o], d = e.total[s];
                if (a <= 0) continue;
                if (code == KomaNASHI) {
                    const int cs = d < a ? 0 : (d == a ? (o_holds ? 1 : 2) : 3);
                    t.ks[s] -= KingZoneTable[t.stage - 1][dx + 1][step + 1] * KingZoneFactorTable[cs];
                } else {
                    t.ks[s] -= KomaValueTable[KindIndex(code)] / KingZoneDivisorTable[t.stage - 1][a < d ? 1 : 0];
                }
            }
    }
}

// The castle's shape (stage 2): own golds, silvers, knights and lances on
// the squares that wall in a king on its back two ranks.
void CastleShapeTerms(LeafTerms& t) {
    const Kyokumen& k = t.k;
    for (int s = 0; s < 2; ++s) {
        if (t.kx[s] == 0) continue;
        auto castle_piece = [&](int x, int y) {
            const int code = k.CodeAt(x, Mirror(s, y));
            const int kind = code & 0x0f;
            return IsKomaOf(code, s) && code != KomaWAKU && !IsKomaPromoted(code) &&
                   (kind == KomaKIN || kind == KomaGIN || kind == KomaKEI || kind == KomaKYOU);
        };
        for (const CastlePenalty& c : CastlePenaltyTable) {
            if (t.kx[s] != c.king_x || t.ky[s] != Mirror(s, c.king_y)) continue;
            for (const auto& part : c.parts) {
                if (part.cost == 0) continue;
                if (castle_piece(part.x1, part.y1) && (part.x2 == 0 || castle_piece(part.x2, part.y2)))
                    t.ks[s] -= part.cost;
            }
        }
    }
}

}  // namespace

void PrepareStageTables(const Kyokumen& k, int stage, const int strategy[2]) {
    CopyStageTables(k, stage);
    const int base = stage >= 1 ? 1 : 0;
    for (int x = 1; x <= 9; ++x)
        for (int y = 1; y <= 9; ++y) {
            SilverPlacementTable[1][x][y] = SilverPlacementBase[base][x][y - 1];
            SilverPlacementTable[0][x][y] = SilverPlacementBase[base][x][9 - y];
        }
    for (int r = 1; r <= 9; ++r) {
        SilverAheadOfPawnTable[1][r] = SilverAheadOfPawnStored[r - 1];
        SilverAheadOfPawnTable[0][r] = SilverAheadOfPawnStored[9 - r];
    }
    for (int s = 0; s < 2; ++s) AdjustSilver(k, s, strategy[s], stage);
}

int EvaluateLeaf(const Kyokumen& k) {
    LeafTerms t(k);
    // Step 1. Rooks.
    RookTerms(t);
    // Step 2. Bishops.
    BishopTerms(t);
    // Step 3. Stages 0 and 1: pawns, one silver per side, knights.
    if (t.stage <= 1) {
        PawnStructureTerms(t);
        SilverPlacementTerms(t);
        KnightTerms(t);
    }
    // Step 4. Stage 0 ends with the pawns in hand.
    if (t.stage == 0) return t.p[0] - t.p[1] + PawnHandTerm(k);
    // Step 5. The king zone.
    KingZoneTerms(t);
    // Step 6. The castle's shape in the end stage.
    if (t.stage == 2) CastleShapeTerms(t);
    // Step 7.
    return t.ks[0] - t.ks[1] + t.p[0] - t.p[1];
}
