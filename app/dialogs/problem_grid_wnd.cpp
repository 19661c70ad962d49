#include "app/dialogs/problem_grid_wnd.h"

#include <QDialog>
#include <algorithm>

#include "platform/dialogs.h"
#include "platform/profile.h"

namespace {

// The button faces: grey for a problem not solved, dark grey for a solved
// one, black for one that cannot be chosen.
uint8_t FaceSlot(int state) { return state == 0 ? 7 : state == 1 ? 248 : 0; }

}  // namespace

CProblemGridWnd::CProblemGridWnd(QWidget* parent) : CDibWnd(parent) {}

void CProblemGridWnd::CellSize(int& w, int& h) const {
    w = width() / Side;
    h = height() / Side;
}

bool CProblemGridWnd::CellAt(int x, int y, int& column, int& row) const {
    int w, h;
    CellSize(w, h);
    if (w <= 0 || h <= 0) return false;
    column = std::clamp(x / w, 0, Side - 1);
    row = std::clamp(y / h, 0, Side - 1);
    return true;
}

bool CProblemGridWnd::AnyNotSolved() const {
    return std::find(std::begin(m_nState), std::end(m_nState), NotSolved) != std::end(m_nState);
}

int CProblemGridWnd::Redraw() {
    CDib* surface = Surface();
    int w, h;
    CellSize(w, h);
    if (!surface || w <= 0 || h <= 0) return 1;
    surface->FillRect(0, 0, surface->Width(), surface->Height(), FaceSlot(2));
    for (int row = 0; row < Side; ++row)
        for (int column = 0; column < Side; ++column) {
            surface->FillRect(column * w, row * h, w, h, FaceSlot(m_nState[column + Side * row]));
            DrawRaised(column, row);
        }
    return 1;
}

void CProblemGridWnd::DrawEdges(int column, int row, uint8_t top_left, uint8_t bottom_right, int inset) {
    CDib* s = Surface();
    int w, h;
    CellSize(w, h);
    const int x = column * w, y = row * h;
    s->FillRect(x, y, w, 2, top_left);
    s->FillRect(x, y, 2, h, top_left);
    s->FillRect(x + w - 1, y + inset, 1, h - inset, bottom_right);
    s->FillRect(x + w - 2, y + 1 + inset, 1, h - 1 - inset, bottom_right);
    s->FillRect(x + inset, y + h - 1, w - inset, 1, bottom_right);
    s->FillRect(x + 1 + inset, y + h - 2, w - 1 - inset, 1, bottom_right);
}

void CProblemGridWnd::DrawSunken(int column, int row) { DrawEdges(column, row, DarkSlot, LightSlot, 0); }

void CProblemGridWnd::DrawRaised(int column, int row) { DrawEdges(column, row, LightSlot, DarkSlot, 1); }

void CProblemGridWnd::OnMouseMove(int x, int y) {
    int column, row;
    if (!CellAt(x, y, column, row)) return;
    if (m_nState[column + Side * row] > Solved) return;
    m_nPressedColumn = column;
    m_nPressedRow = row;
    m_bPressed = 1;
    if (EnsureSurface()) DrawSunken(column, row);
    update();
}

void CProblemGridWnd::OnLButtonUp(int x, int y) {
    if (!m_bPressed) return;
    int column, row;
    if (!CellAt(x, y, column, row)) return;
    m_bPressed = 0;
    if (EnsureSurface()) DrawRaised(m_nPressedColumn, m_nPressedRow);
    update();
    if (column != m_nPressedColumn || row != m_nPressedRow) return;
    const int cell = column + Side * row;
    if (m_nState[cell] == Solved && AnyNotSolved()) {
        platform::Dialogs().MessageBox(this, NotSelectableMessage, platform::AppTitle,
                                       platform::MB_OK | platform::MB_ICONEXCLAMATION);
        return;
    }
    m_nChosenCell = cell;
    if (auto* dialog = dynamic_cast<QDialog*>(window())) dialog->done(platform::IDOK);
}
