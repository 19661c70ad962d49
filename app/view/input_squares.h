// The squares of the board view's move input: which square or stand slot a
// point of the view hits, where a square lies, the keyboard cursor's walk
// over the board and both stands, and the movable-square marks of a lifted
// piece.  None of it draws; the view's input handlers use it.
//
// A square is (file, rank) with file and rank 1..9; a stand slot is file 11
// (sente's stand) or 12 (gote's) with the piece kind 1..7 as rank (0 for the
// stand between its slots), the hand cells of Banmen.
#pragma once

#include "app/design_data.h"
#include "app/view_pictures.h"
#include "records/banmen.h"

// The layout the input reads: the design's current (centred) copy, the stand
// rectangles of the view and its orientation.
struct InputLayout {
    const DesignLayout* current = nullptr;
    const StandRect* stands = nullptr;  // 16 rectangles, index side * 8
    bool normal = true;

    int SquareWidth() const { return current->Value(7); }
    int SquareHeight() const { return current->Value(8); }
    int OriginX() const { return current->Value(9); }
    int OriginY() const { return current->Value(10); }
};

// The square or stand slot under (x, y); false for no square.
bool HitSquare(const InputLayout& layout, int x, int y, int& file, int& rank);
// Whether (x, y) lies on the board or on either whole stand.
bool OnBoardOrStand(const InputLayout& layout, int x, int y);
// The rectangle of a square, of a stand slot, or (rank 0) of a whole stand;
// false for anything else.
bool SquareRect(const InputLayout& layout, int file, int rank, StandRect& rect);

// Direction bits by GuiKoma kind 0..15, for the marks only: 0x1 knight
// jumps, 0x2 forward, 0x4 diagonal forward, 0x8 sideways, 0x10 back, 0x20
// diagonal back, 0x40 forward ray, 0x80 back ray, 0x100 sideways rays, 0x200
// diagonal rays.
inline constexpr int PickUpMoveBits[16] = {
    0, 0x2, 0x40, 0x1, 0x26, 0x1e, 0x200, 0x1c0, 0x3e, 0x1e, 0x1e, 0x1e, 0x1e, 0, 0x21a, 0x1e4,
};

// Marks the squares a piece of code standing on (file, rank) reaches by the
// geometry of its moves (no check, pin or drop rules): each step and jump,
// and each ray up to and including its first occupied square, when the
// square is empty or holds a piece of the other colour.  marks[file][rank],
// indexes 1..9; returns the number marked.
int MovableSquares(const Banmen& position, int code, int file, int rank, bool marks[10][10]);

// The keyboard cursor's step by (file_step, rank_step) from (file, rank), as
// the normal orientation sees it: over the board and into and through both
// stands (sente's right of file 1 at ranks 5..9, gote's left of file 9 at
// ranks 1..5).
void StepCursor(int& file, int& rank, int file_step, int rank_step);
