// CProblemGridWnd: the 9 x 9 grid of problem buttons of the problem-selection
// dialog.  Cell = column + 9 * row; a cell's state is 0 not solved, 1 solved,
// 2 and above not selectable.  A press sinks the cell's button, the release
// raises it again and, on the same cell, chooses it and ends the dialog.
#pragma once

#include <cstdint>

#include "app/dialogs/dib_wnd.h"

class CProblemGridWnd : public CDibWnd {
public:
    static constexpr int Side = 9, CellCount = Side * Side;
    static constexpr int NotSolved = 0, Solved = 1;
    static constexpr const char* NotSelectableMessage = "その問題は選択できません";

    explicit CProblemGridWnd(QWidget* parent = nullptr);

    // Every cell's button raised on its state's face; 1.
    int Redraw() override;

    // The press at a grid point: a selectable cell is remembered and sunk.
    void OnMouseMove(int x, int y);
    // The release: the pressed cell raised; on the same cell it is chosen
    // (and the dialog ends with IDOK) unless it is solved while some cell is
    // not.
    void OnLButtonUp(int x, int y);

    // The cell of a grid point, column and row kept within 0..8; false when
    // the client size gives an empty cell.
    bool CellAt(int x, int y, int& column, int& row) const;

    int State(int cell) const { return m_nState[cell]; }
    void SetState(int cell, int state) { m_nState[cell] = state; }
    bool AnyNotSolved() const;
    bool Pressed() const { return m_bPressed != 0; }
    int PressedColumn() const { return m_nPressedColumn; }
    int PressedRow() const { return m_nPressedRow; }
    // The chosen cell, -1 none.
    int ChosenCell() const { return m_nChosenCell; }

    // Palette slots of the buttons' edges.
    static constexpr uint8_t DarkSlot = 15, LightSlot = 255;

private:
    void CellSize(int& w, int& h) const;
    // The top and left edges two pixels wide in one slot, the right and
    // bottom ones in the other, those starting inset pixels further in.
    void DrawEdges(int column, int row, uint8_t top_left, uint8_t bottom_right, int inset);
    void DrawSunken(int column, int row);
    void DrawRaised(int column, int row);

    int m_nState[CellCount] = {};
    int m_nPressedColumn = 0;
    int m_nPressedRow = 0;
    int m_bPressed = 0;
    int m_nChosenCell = -1;
};
