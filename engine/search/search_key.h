// Search keys and the two repetition tables of the search.
//
// A SearchKey is the XOR of HashKeyTables words over the pieces on the board
// (by square, slot and owner) and over the hand counts of both sides (zero
// counts included).  The side to move is not part of the key.
//
// SearchPathTable: a stack of keys (the root, the positions one root move
// away, the position at ply 3 and its rook shuffles) with bucket chains, for
// repetition tests inside the search.  GameHistoryTable: the positions of the
// game so far with their occurrence counts, keyed with the side to move.
#pragma once

#include <cstdint>

#include "engine/board/kyokumen.h"
#include "engine/board/random.h"
#include "engine/board/sashite.h"

struct SearchKey {
    std::uint32_t w0;
    std::uint32_t w1;
};

inline bool operator==(const SearchKey& a, const SearchKey& b) { return a.w0 == b.w0 && a.w1 == b.w1; }

// Board word pair of a piece code on (x, y): slot = kind (+8 promoted),
// side from the owner bit.
const HashKeyWords& SearchKeyBoardWords(int x, int y, int code);
// Hand word pair of kind 1..7 with count n for side.
const HashKeyWords& SearchKeyHandWords(int kind, int n, int side);

void MakeSearchKey(const Kyokumen& pos, SearchKey* key);
// The key after the move; pos is the position after the move.
void NextSearchKey(const Kyokumen& pos, const SearchKey& key, const Sashite& move, SearchKey* out);
// The key after the move; pos is the position before the move (not made).
void NextSearchKeyRoot(const Kyokumen& pos, const SearchKey& key, const Sashite& move, SearchKey* out);

// ---------------------------------------------------------------------------
constexpr int PathTableSize = 600;

struct PathEntry {
    std::uint32_t w0;
    std::uint32_t w1;
    int ply;          // ply at which the key was pushed; 0 for the root
    int flag;         // 1 on the search path, 0 one move away from it
    PathEntry* prev;  // bucket chain; new entries first
    PathEntry* next;
};

struct SearchPathTableType {
    PathEntry* heads[PathTableSize];
    PathEntry entries[PathTableSize];
    int count;  // the stack height
};
extern SearchPathTableType SearchPathTable;

// PathLevel[ply] (1..4): the stack height to which the table returns before
// ply's keys are pushed.  Index 0 is not used.
extern int PathLevel[5];

constexpr int PathBucket(std::uint32_t w0, std::uint32_t w1) { return int((w0 + w1) % PathTableSize); }

void ClearPathTable();
// 1 when the table is full (nothing stored), else 0.
int PushPathKey(const SearchKey& key, int ply, int flag);
// Unlinks the entries from index level up to the top; count := level.
void PopPathKeys(int level);
PathEntry* FindPathKey(const SearchKey& key);
// The root key (flag 1) and the keys one root move away (flag 0); sets
// PathLevel[1..4] to the count.
void InitPathTable(const Kyokumen& root, const SearchKey& root_key);
// Re-bases the table at ply with pos (the position after the ply's move) and
// pushes the rook shuffles of the side to move.
void FillPathTablePly(const Kyokumen& pos, const SearchKey& key, int ply);

// ---------------------------------------------------------------------------
constexpr int HistoryTableSize = 1500;

struct HistoryEntry {
    std::uint32_t w0;  // key w0 XOR side to move
    std::uint32_t w1;
    int count;
    HistoryEntry* next;
};

struct GameHistoryTableType {
    HistoryEntry* heads[HistoryTableSize];
    HistoryEntry entries[HistoryTableSize];
    int count;
};
extern GameHistoryTableType GameHistoryTable;

constexpr int HistoryBucket(std::uint32_t w0_side, std::uint32_t w1) { return int((w0_side + w1) % HistoryTableSize); }

void ClearHistoryTable();
void AddHistoryKey(const Kyokumen& pos);
HistoryEntry* FindHistoryKey(const SearchKey& key, int side);
