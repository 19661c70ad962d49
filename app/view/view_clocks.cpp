// The two clock panels, drawn from the clock sheet into the back buffer.
// Sheet rows: 0 the labels (field 38 wide), 1 the large cells (field 36:
// digits 0..9, 10 the byoyomi separator, 11 the colon, 12 the period mark,
// 13 the active-row marker), 2 the small cells (field 35: digits, 11 the
// colon); every row field 39 high.
#include <QRect>
#include <algorithm>

#include "app/design_data.h"
#include "app/view/srs2_view.h"
#include "records/game_data.h"

namespace {

// The longest time the panels show: 99:59:59.
constexpr int LongestShownTime = 99 * 3600 + 59 * 60 + 59;

enum SheetRow { LabelRow = 0, LargeRow = 1, SmallRow = 2 };
enum LargeCell { SeparatorCell = 10, ColonCell = 11, PeriodCell = 12, MarkerCell = 13 };

// A value shown in two digit cells: 0..99 (a cell past 9 is another glyph).
int TwoDigits(int value) { return std::clamp(value, 0, 99); }

}  // namespace

QRect CSRS2View::ClockPanelRect(int side) const {
    if (!m_pDesign) return QRect();
    const DesignLayout& l = m_pDesign->current;
    const bool first = (side == 0) == (m_bNormalOrientation != 0);
    return QRect(l.Value(first ? 17 : 19), l.Value(first ? 18 : 20), l.Value(21) + 4, l.Value(22));
}

void CSRS2View::DrawClocks(int mask) {
    if (!m_pDesign || !m_pBackBuffer) return;
    const DesignLayout& l = m_pDesign->current;
    for (int side = 0; side < 2; ++side) {
        if (mask != side && mask != 2) continue;
        const QRect r = ClockPanelRect(side);
        if (const CDib* board = m_pictures.Board())
            RestoreArea(*m_pBackBuffer, *board, l, r.x(), r.y(), r.width(), r.height());
        DrawClockPanel(side, r.x(), r.y(), l.Value(21), l.Value(22));
        update(r);
    }
}

void CSRS2View::FlushClocks(int mask) {
    if (!m_pDesign) return;
    for (int side = 0; side < 2; ++side)
        if (mask == side || mask == 2) repaint(ClockPanelRect(side));
}

void CSRS2View::DrawClockCell(int row, int cell, int x, int y, int width) {
    const CDib* sheet = m_pictures.Digits();
    if (!sheet || !m_pBackBuffer) return;
    const DesignLayout& l = m_pDesign->current;
    const int cell_width = row == LabelRow ? l.Value(38) : row == LargeRow ? l.Value(36) : l.Value(35);
    const int R = l.Value(39);
    m_pBackBuffer->TransBlt(x, y, width, R, *sheet, cell * cell_width, row * R);
}

void CSRS2View::DrawClockPanel(int side, int left, int top, int width, int height) {
    const DesignLayout& l = m_pDesign->current;
    const ClockState& c = Game().clocks[side & 1];
    const int R = l.Value(39), L = l.Value(38), D = l.Value(36), P = l.Value(34), M = l.Value(37);
    const int right = left + width;
    auto label = [&](int cell, int y) { DrawClockCell(LabelRow, cell, left, y, L); };
    auto large = [&](int digit, int x, int y) { DrawClockCell(LargeRow, digit, x, y, D); };
    auto two_digits = [&](int value, int x, int y) {
        large(value / 10, x, y);
        large(value % 10, x + D, y);
    };
    switch (c.mode) {
    case 0: {
        const int y0 = top + (height - 2 * R) / 2;
        label(0, y0);
        DrawClockDigits(right, y0, c.used);
        label(1, y0 + R);
        DrawClockDigits(right, y0 + R, c.counter);
        break;
    }
    case 1: {
        const int y0 = top + (height - R) / 2;
        label(1, y0);
        DrawClockDigits(right, y0, c.counter);
        break;
    }
    case 2:
    case 3:
    case 4: {
        const int y0 = top + (height - 3 * R) / 2;
        const int main_time = c.mode == 2 ? c.counter : 0;
        const int a = c.mode == 3 ? c.counter : c.mode == 4 ? c.byoyomi : 0;
        const int b = c.mode == 4 ? std::max(c.counter, 0) % 100 : 0;
        label(2, y0);
        DrawClockDigits(right, y0, main_time);
        label(3, y0 + R);
        two_digits(TwoDigits(a), right - 5 * D, y0 + R);
        large(SeparatorCell, right - 3 * D, y0 + R);
        two_digits(TwoDigits(c.byoyomi), right - 2 * D, y0 + R);
        label(4, y0 + 2 * R);
        two_digits(b, right - 2 * D, y0 + 2 * R);
        // One mark per period left, leftwards, as many as the panel holds.
        for (int k = 0; k < c.periods_left; ++k) {
            const int x = right - 2 * D - (3 + k) * P;
            if (x < left) break;
            DrawClockCell(LargeRow, PeriodCell, x, y0 + 2 * R, P);
        }
        DrawClockCell(LargeRow, MarkerCell, left + L, y0 + (c.mode - 2) * R, M);
        break;
    }
    default: break;  // nothing for a mode the clocks do not know
    }
}

void CSRS2View::DrawClockDigits(int right, int top, int seconds) {
    const DesignLayout& l = m_pDesign->current;
    const int s = std::clamp(seconds, 0, LongestShownTime);
    const int hours = s / 3600, minutes = s / 60 % 60, secs = s % 60;
    if (s < 3600) {
        const int D = l.Value(36);
        auto large = [&](int cell, int x, int width) { DrawClockCell(LargeRow, cell, x, top, width); };
        large(minutes / 10, right - 4 * D - D / 2, D);
        large(minutes % 10, right - 3 * D - D / 2, D);
        large(ColonCell, right - 2 * D - D / 2, D / 2);
        large(secs / 10, right - 2 * D, D);
        large(secs % 10, right - D, D);
        return;
    }
    const int S = l.Value(35), start = right - 7 * S;
    auto small = [&](int cell, int x, int width) { DrawClockCell(SmallRow, cell, x, top, width); };
    if (s >= 36000) small(hours / 10, start, S);
    small(hours % 10, start + S, S);
    small(ColonCell, start + 2 * S, S / 2);
    small(minutes / 10, start + 2 * S + S / 2, S);
    small(minutes % 10, start + 3 * S + S / 2, S);
    small(ColonCell, start + 4 * S + S / 2, S / 2);
    small(secs / 10, right - 2 * S, S);
    small(secs % 10, right - S, S);
}
