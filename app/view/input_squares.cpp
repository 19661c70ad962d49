#include "app/view/input_squares.h"

#include <algorithm>

namespace {

bool Inside(const StandRect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// The stand rectangles of a side (0 sente, 1 gote).
const StandRect* StandOf(const InputLayout& layout, int side) { return layout.stands + side * 8; }

bool OnSquares(const InputLayout& layout, int x, int y) {
    const int w = layout.SquareWidth(), h = layout.SquareHeight();
    return w > 0 && h > 0 && x >= layout.OriginX() && x < layout.OriginX() + 9 * w && y >= layout.OriginY() &&
           y < layout.OriginY() + 9 * h;
}

// One step or ray of PickUpMoveBits; dr counts toward the owner's far side.
struct MarkStep {
    int bit, df, dr;
    bool ray;
};
constexpr MarkStep MarkSteps[] = {
    {0x1, -1, 2, false}, {0x1, 1, 2, false},    {0x2, 0, 1, false},   {0x4, -1, 1, false},   {0x4, 1, 1, false},
    {0x8, -1, 0, false}, {0x8, 1, 0, false},    {0x10, 0, -1, false}, {0x20, -1, -1, false}, {0x20, 1, -1, false},
    {0x40, 0, 1, true},  {0x80, 0, -1, true},   {0x100, -1, 0, true}, {0x100, 1, 0, true},   {0x200, -1, 1, true},
    {0x200, 1, 1, true}, {0x200, -1, -1, true}, {0x200, 1, -1, true},
};

}  // namespace

bool HitSquare(const InputLayout& layout, int x, int y, int& file, int& rank) {
    if (OnSquares(layout, x, y)) {
        const int i = (x - layout.OriginX()) / layout.SquareWidth();
        const int j = (y - layout.OriginY()) / layout.SquareHeight();
        file = layout.normal ? 9 - i : i + 1;
        rank = layout.normal ? j + 1 : 9 - j;
        return true;
    }
    for (int side = 0; side < 2; ++side) {
        const StandRect* stand = StandOf(layout, side);
        if (!Inside(stand[0], x, y)) continue;
        file = 11 + side;
        rank = 0;
        for (int kind = 1; kind <= 7; ++kind)
            if (Inside(stand[kind], x, y)) rank = kind;
        return true;
    }
    return false;
}

bool OnBoardOrStand(const InputLayout& layout, int x, int y) {
    int file, rank;
    return HitSquare(layout, x, y, file, rank);
}

bool SquareRect(const InputLayout& layout, int file, int rank, StandRect& rect) {
    if (OnBoard(file, rank)) {
        const int w = layout.SquareWidth(), h = layout.SquareHeight();
        const int left = layout.OriginX() + w * (layout.normal ? 9 - file : file - 1);
        const int top = layout.OriginY() + h * (layout.normal ? rank - 1 : 9 - rank);
        rect = StandRect{left, top, left + w, top + h};
        return true;
    }
    if ((file == 11 || file == 12) && rank >= 0 && rank <= 7) {
        rect = StandOf(layout, file - 11)[rank];
        return true;
    }
    return false;
}

int MovableSquares(const Banmen& position, int code, int file, int rank, bool marks[10][10]) {
    for (int f = 0; f < 10; ++f)
        for (int r = 0; r < 10; ++r) marks[f][r] = false;
    if (!IsPieceCode(code) || !OnBoard(file, rank)) return 0;
    const int side = OwnerOf(code);
    const int forward = side == 0 ? -1 : 1;  // a rank step toward the owner's far side
    int count = 0;
    // True when the walk may go on past (f, r).
    auto mark = [&](int f, int r) {
        if (!OnBoard(f, r)) return false;
        const int target = position.square(f, r);
        if (target != 0 && OwnerOf(target) == side) return false;
        if (!marks[f][r]) {
            marks[f][r] = true;
            ++count;
        }
        return target == 0;
    };
    auto ray = [&](int df, int dr) {
        for (int f = file + df, r = rank + dr; mark(f, r); f += df, r += dr) {}
    };
    const int bits = PickUpMoveBits[code & 0xf];
    for (const MarkStep& s : MarkSteps) {
        if (!(bits & s.bit)) continue;
        if (s.ray)
            ray(s.df, s.dr * forward);
        else
            mark(file + s.df, rank + s.dr * forward);
    }
    return count;
}

void StepCursor(int& file, int& rank, int file_step, int rank_step) {
    // A stand slot as a board-like position: sente's stand right of file 1
    // (file 0 the pawn and the odd kinds, -1 the even ones), gote's left of
    // file 9 (files 10 and 11).
    int f = file, r = rank;
    if (file == 11) {
        f = (rank & 1) ? 0 : -1;
        r = 9 - rank / 2;
    } else if (file == 12) {
        f = (rank & 1) ? 10 : 11;
        r = rank / 2 + 1;
    }
    f += file_step;
    r = std::clamp(r + rank_step, 1, 9);
    if (f < 1) {
        if (r >= 5) {
            const int column = std::max(f, -1);
            file = 11;
            rank = r == 9 ? 1 : r == 5 ? 7 + column : 19 - 2 * r + column;
            return;
        }
        f = 1;
    } else if (f > 9) {
        if (r <= 5) {
            const int column = std::min(f, 11);
            file = 12;
            rank = r == 1 ? 1 : r == 5 ? 17 - column : 2 * r - column + 9;
            return;
        }
        f = 9;
    }
    file = f;
    rank = r;
}
