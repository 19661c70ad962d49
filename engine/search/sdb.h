// The evaluation table file (piece-square blocks by strategy and stage) and
// its two-slot cache per side.
//
// File, little-endian: "SDB" (3 bytes, no zero), then blocks of 729 signed
// 32-bit ints one after another; block b = strategy * 3 + stage starts at
// 3 + b * 2916.  A block is 9 classes (SdbClassTable order) of 81 values,
// row by row as a diagram seen by sente: row i is rank i + 1, column j is
// file 9 - j.  Values are good for the owner of the piece.
#pragma once

#include "engine/search/evaluate.h"
#include "engine/search/read_refusal.h"
#include "engine/search/senkei.h"

constexpr int SdbBlockInts = 729;
constexpr int SdbBlockBytes = SdbBlockInts * 4;
constexpr int SdbPathMax = 8192;

struct SdbCacheSlot {
    int stage;                         // -1 empty
    int strategy;                      // -1 empty
    int table[SdbClassCount][10][10];  // in the side's memory order
};
// [side][slot]
extern SdbCacheSlot SdbCache[2][2];

// The file the tables are read from (a setting of the game, which
// SearchResetAll leaves); false (path unchanged) when longer than SdbPathMax
// characters or null.
bool SetSdbFilePath(const char* path);
const char* GetSdbFilePath();

// Empties every cache slot (as at program start).
void ResetSdbCache();

// Copies each side's block from a slot keyed (stage, strategy[side]) into
// SdbTable[side]; returns the sides without a match as bits (1 sente, 2 gote).
int FindSdbCache(int stage, const int strategy[2]);
// Chooses the slot of side to fill, records the key in it, returns 0 or 1.
int UpdateSdbCache(int side, int stage, int strategy);
// Fills SdbTable for both sides: 0 done, 1 when the file is needed and
// cannot be opened, lacks the magic or ends before a needed block (or a
// stage or strategy is out of range).  On 1, *why (when not null) says what
// was wrong and where.
int LoadSdbTables(int stage, const int strategy[2], ReadRefusal* why = nullptr);

// Count of file reads LoadSdbTables has started (opened files); for tests.
extern int SdbFileOpenCount;
