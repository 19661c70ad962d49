// Game stage and full evaluation.
#include "engine/search/evaluate.h"

#include <cstdlib>

#include "engine/search/senkei.h"

const int StageBySrateTable[16] = {0, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
const char* const StageNameTable[StageCount] = {"序盤", "中盤", "終盤"};

int StageOfSrate(int s) {
    if (s < 0) s = 0;
    if (s > 45) s = 45;
    return StageBySrateTable[s / 3];
}

// Kind index:       0  R    B    G    S    N    L   P   K        9..15    D     H  19  +S   +N   +L   +P
const int KomaValueTable[KindIndexCount] = {0, 830,  825,  690, 620, 470, 420, 78,  1000000, 0, 0, 0, 0, 0, 0, 0,
                                            0, 1280, 1130, 0,   690, 690, 690, 690, 0,       0, 0, 0, 0, 0, 0, 0};

const int KingDistanceClassTable[KindIndexCount] = {-1, -1, -1, 0,  1, 2, 3, 4, -1, -1, -1, -1, -1, -1, -1, -1,
                                                    -1, -1, 5,  -1, 0, 0, 0, 0, -1, -1, -1, -1, -1, -1, -1, -1};

const int SdbClassTable[KindIndexCount] = {-1, 0, 1, 2,  3, 4, 5, 6, 7,  -1, -1, -1, -1, -1, -1, -1,
                                           -1, 8, 8, -1, 2, 2, 2, 2, -1, -1, -1, -1, -1, -1, -1, -1};

const int MochiValueTable[8][MochiCountMax] = {
    {0},
    {1270, 1140},
    {1090, 890},
    {765, 750, 740, 730},
    {680, 670, 660, 650},
    {440, 330, 320, 310},
    {400, 300, 290, 285},
    {91, 81, 58, 20, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
};

const int MochiCountPenaltyTable[MochiPenaltyCount] = {0,   5,   130, 160, 180, 180, 180, 180, 180, 180,
                                                       180, 180, 180, 180, 180, 180, 180, 180, 180, 180};

int SdbTable[2][SdbClassCount][10][10];
int OwnKingTable[2][KingDistanceClassCount][17][9];
int EnemyKingTable[2][KingDistanceClassCount][17][9];

int MochiValueSum(int kind, int n) {
    if (kind < 1 || kind > 7) return 0;
    if (n > MochiCountMax) n = MochiCountMax;
    int v = 0;
    for (int i = 0; i < n; ++i) v += MochiValueTable[kind][i];
    return v;
}

int MochiPenaltySum(int m) {
    if (m > MochiPenaltyCount) m = MochiPenaltyCount;
    int v = 0;
    for (int i = 0; i < m; ++i) v += MochiCountPenaltyTable[i];
    return v;
}

namespace {

inline bool OnBoard(int x, int y) { return x >= 1 && x <= 9 && y >= 1 && y <= 9; }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
// Enemy camp of side: sente ranks 1..3, gote 7..9.
inline bool InEnemyCamp(int side, int y) { return side == 0 ? y <= 3 : y >= 7; }

}  // namespace

int OwnKingValue(int side, int cls, int dy, int adx) {
    return OwnKingTable[side & 1][cls][Clamp(dy, -8, 8) + 8][Clamp(adx, 0, 8)];
}

int EnemyKingValue(int side, int cls, int dy, int adx) {
    return EnemyKingTable[side & 1][cls][Clamp(dy, -8, 8) + 8][Clamp(adx, 0, 8)];
}

void KingSquares(const Kyokumen& k, int kx[2], int ky[2]) {
    for (int s = 0; s < 2; ++s) {
        const KomaEntry& e = k.koma[s];
        if (OnBoard(e.x, e.y)) {
            kx[s] = e.x;
            ky[s] = e.y;
        } else {
            kx[s] = 0;
            ky[s] = 0;
        }
    }
}

int PieceValueWithKings(int side, int kind, int x, int y, const int kx[2], const int ky[2]) {
    kind = KindIndex(kind);
    const int c = KingDistanceClassTable[kind];
    if (c < 0 || EvalStage == 0) return KomaValueTable[kind];
    const int o = side ^ 1;
    const int own = OwnKingValue(side, c, y - ky[side], std::abs(x - kx[side]));
    const int enemy = EnemyKingValue(side, c, ky[o] - y, std::abs(x - kx[o]));
    return own > enemy ? own : enemy;
}

int PieceValueAt(const Kyokumen& k, int side, int kind, int x, int y) {
    int kx[2], ky[2];
    KingSquares(k, kx, ky);
    return PieceValueWithKings(side, kind, x, y, kx, ky);
}

int SdbValue(int side, int kind, int x, int y) {
    const int c = SdbClassTable[KindIndex(kind)];
    if (c < 0 || !OnBoard(x, y)) return 0;
    return SdbTable[side & 1][c][x][y];
}

int GetShinkoudo(const Kyokumen& k, const int strategy[2]) {
    // Steps 1 to 3. Pieces in hand: 3 for every rook, gold, silver, knight and
    // lance, the bishops and pawns counted apart.
    int major = 0, bishops = 0, pawns = 0;
    for (int s = 0; s < 2; ++s) {
        major += 3 * (k.mochigoma[s][KomaHISHA] + k.mochigoma[s][KomaKIN] + k.mochigoma[s][KomaGIN] +
                      k.mochigoma[s][KomaKEI] + k.mochigoma[s][KomaKYOU]);
        bishops += k.mochigoma[s][KomaKAKU];
        pawns += k.mochigoma[s][KomaFU];
    }
    // Step 3. Unpromoted pawns in the enemy camp or facing a pawn.
    for (int i = 0; i < KomaCount; ++i) {
        const KomaEntry& e = k.koma[i];
        if (!OnBoard(e.x, e.y) || KomaNoOwner(e.code) != KomaFU) continue;
        const int s = IsKomaOf(e.code, 0) ? 0 : 1;
        if (InEnemyCamp(s, e.y)) {
            ++pawns;
            continue;
        }
        const int ay = e.y + TebanForward[s];
        if (ay >= 1 && ay <= 9 && KomaNoOwner(k.CodeAt(e.x, ay)) == KomaFU) ++pawns;
    }
    // Step 4. Bishops in hand count unless the side to move plays 角換わり or
    // 中住まい.
    const int st = strategy[k.teban & 1];
    if (st != SenkeiKakugawari && st != SenkeiNakazumai) major += bishops;
    // Step 5. Half a point a pawn, truncated (both parts are non-negative).
    int value = pawns / 2 + major;
    // Step 6. Promoted pieces anywhere, unpromoted ones in the enemy camp.
    for (int i = 0; i < KomaCount; ++i) {
        const KomaEntry& e = k.koma[i];
        if (!OnBoard(e.x, e.y)) continue;
        const int s = IsKomaOf(e.code, 0) ? 0 : 1;
        if (IsKomaPromoted(e.code)) {
            value += 3;
        } else if (InEnemyCamp(s, e.y)) {
            value += KomaKind(e.code) == KomaFU ? 1 : 3;
        }
    }
    // Step 7. The cap.
    return value > 45 ? 45 : value;
}

int EvaluateFull(const Kyokumen& k) {
    // Step 1. The kings' squares.
    int kx[2], ky[2];
    KingSquares(k, kx, ky);
    // Step 2. The pieces on the board: material or king-relative value, plus
    // the piece-square value.
    int total[2] = {0, 0};
    for (int i = 0; i < KomaCount; ++i) {
        const KomaEntry& e = k.koma[i];
        if (!OnBoard(e.x, e.y)) continue;
        const int s = IsKomaOf(e.code, 0) ? 0 : 1;
        const int kind = KindIndex(e.code);
        total[s] += PieceValueWithKings(s, kind, e.x, e.y, kx, ky) + SdbValue(s, kind, e.x, e.y);
    }
    // Steps 3 and 4. The hands, less the penalty of many non-pawn pieces.
    for (int s = 0; s < 2; ++s) {
        for (int kind = 1; kind <= 7; ++kind) total[s] += MochiValueSum(kind, k.mochigoma[s][kind]);
        total[s] -= MochiPenaltySum(k.mochi_nonpawn[s]);
    }
    // Step 5.
    return total[0] - total[1];
}
