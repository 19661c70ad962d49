// Making and unmaking moves, and the per-ply record of squares whose
// attackers a recorded move changed (ChangedSquareList).
#pragma once

#include <cstdint>

#include "engine/board/kyokumen.h"
#include "engine/board/sashite.h"

constexpr int ChangedSquarePlies = 64;

struct ChangedSquare {
    std::int8_t count_change[2];   // per side, attackers added minus removed
    std::int16_t index_change[2];  // per side, sum of (index+1) added minus removed
    std::uint8_t x;
    std::uint8_t y;
    ChangedSquare* next;  // next record of the same ply's list
    ChangedSquare* prev;
};

struct ChangedSquarePlyList {
    ChangedSquare* head;
    int count;
};

struct ChangedSquareListType {
    ChangedSquare squares[ChangedSquarePlies][81];  // [ply][KikiIndex]
    ChangedSquarePlyList ply[ChangedSquarePlies];
};

extern ChangedSquareListType ChangedSquareList;
// The ply whose records the next recorded move fills.
extern int ChangedSquarePly;

// Writes x and y into every record and sets ChangedSquarePly to 0.
void InitChangedSquareLists();

// Makes the move; with record 1 fills ply ChangedSquarePly's list and
// advances ChangedSquarePly.  Trusts the move (see CheckSashite).
void DoSashite(Kyokumen* k, const Sashite& s, int record);
// Takes back the move last made, with the same Sashite; with record 1 steps
// ChangedSquarePly back first.
void UndoSashite(Kyokumen* k, const Sashite& s, int record);
