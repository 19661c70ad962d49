// Game stage and the evaluation of a position from scratch.
//
// Values are absolute ints, positive good for sente, in the units of
// KomaValueTable (a pawn on the board is 78, a king 1000000).  Each side's
// total is built from its own point of view; the result is sente's total
// minus gote's.
//
// Kind index: a KomaCode without its owner bits (code & 0x9f): 1 rook,
// 2 bishop, 3 gold, 4 silver, 5 knight, 6 lance, 7 pawn, 8 king, 17 dragon,
// 18 horse, 20..23 promoted silver, knight, lance, pawn.  The tables below
// have 32 entries so that any code & 0x1f indexes them safely.
#pragma once

#include "engine/board/kyokumen.h"

constexpr int KindIndexCount = 32;
// Kind index of a code, always inside the kind tables.
constexpr int KindIndex(int code) { return code & 0x1f; }

// The piece slots of a kind (KomaSlotTable): first .. last.
struct KomaSlots {
    int first, last;
};
inline KomaSlots SlotsOf(int kind) {
    return {KomaSlotTable.first[kind], KomaSlotTable.first[kind] + KomaSlotTable.count[kind] - 1};
}

// Evaluation stages.
constexpr int StageCount = 3;
// srate 0..45 -> stage: StageBySrateTable[srate / 3].
extern const int StageBySrateTable[16];
// "序盤", "中盤", "終盤" (debug output only).
extern const char* const StageNameTable[StageCount];
// Stage of an srate value (clamped to 0..45).
int StageOfSrate(int srate_value);

extern const int KomaValueTable[KindIndexCount];
// King-distance class: 0 gold and promoted small pieces, 1 silver, 2 knight,
// 3 lance, 4 pawn, 5 horse; -1 for pieces always valued by KomaValueTable.
extern const int KingDistanceClassTable[KindIndexCount];
constexpr int KingDistanceClassCount = 6;
// Piece class of the piece-square tables: 0 rook, 1 bishop, 2 gold and
// promoted small pieces, 3 silver, 4 knight, 5 lance, 6 pawn, 7 king,
// 8 dragon and horse; -1 elsewhere.
extern const int SdbClassTable[KindIndexCount];
constexpr int SdbClassCount = 9;
constexpr int SdbKingClass = 7;

// Hand values: the n-th piece of kind k (1..7) in a hand adds
// MochiValueTable[k][n - 1].  Row 0 is all zero.
constexpr int MochiCountMax = 18;
extern const int MochiValueTable[8][MochiCountMax];
// A side holding m non-pawn pieces loses the sum of the first m entries.
constexpr int MochiPenaltyCount = 20;
extern const int MochiCountPenaltyTable[MochiPenaltyCount];

// Sum of the first n entries of kind k's hand row (n clamped to 0..18).
int MochiValueSum(int kind, int n);
// Sum of the first m penalty entries (m clamped to 0..20).
int MochiPenaltySum(int m);

// State of the current search, in the search's state block (search_shared.h;
// one search runs at a time).
extern int& srate;      // progress measure of the last request, 0..45
extern int& EvalStage;  // 0..2

// Working tables, filled before each search.
// SdbTable[side][class][file 1..9][rank 1..9], from that side's point of view.
extern int SdbTable[2][SdbClassCount][10][10];
// [side][class 0..5][dy + 8][|dx|]: king-relative piece values (stages 1, 2).
extern int OwnKingTable[2][KingDistanceClassCount][17][9];
extern int EnemyKingTable[2][KingDistanceClassCount][17][9];

// Progress of the game, 0..45.  strategy[] is indexed by side; only the side
// to move's entry is read (strategies 2 and 10 do not count bishops in hand).
int GetShinkoudo(const Kyokumen& k, const int strategy[2]);

// Value of a piece of kind index `kind` owned by `side` on (x, y) with the
// kings on (kx[s], ky[s]): KomaValueTable in stage 0 or for a class -1 kind,
// else the larger of the own-king and enemy-king lookups.  Offsets outside
// the tables (a king not on the board) are clamped into them.
int PieceValueWithKings(int side, int kind, int x, int y, const int kx[2], const int ky[2]);
// The same with the kings of the position.
int PieceValueAt(const Kyokumen& k, int side, int kind, int x, int y);
// Reads the king squares of the position into kx, ky (0 when off the board).
void KingSquares(const Kyokumen& k, int kx[2], int ky[2]);

// King-relative table lookups with the offset clamped into the table.
int OwnKingValue(int side, int cls, int dy, int adx);
int EnemyKingValue(int side, int cls, int dy, int adx);

// Piece-square entry of a kind index for side (0 for a kind without class).
int SdbValue(int side, int kind, int x, int y);

// The absolute evaluation of the position (reads EvalStage and the tables).
int EvaluateFull(const Kyokumen& k);
