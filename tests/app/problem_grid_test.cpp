// The problem grid and its selection dialog, and the turn-choice dialog,
// driven offscreen: the cell of a point (kept inside the 81 cells at the
// right and bottom edges, nothing for a grid too small for a cell), the
// sunken and raised looks, which releases choose a cell, the reset question,
// and the two dialogs' results.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "app/dialogs/problem_grid_wnd.h"
#include "app/dialogs/problem_select_dialog.h"
#include "app/dialogs/teban_dialog.h"
#include "platform/dialogs.h"
#include "platform/qt_app.h"
#include "tests/app/start_menu_util.h"

namespace {

using start_menu_test::ArtefactPath;
using start_menu_test::SendMouse;

constexpr int Side = CProblemGridWnd::Side;

// Runs the dialog modally; act drives it once it is shown.
template <class D>
int RunModal(D& d, std::function<void(D&)> act) {
    QTimer::singleShot(0, &d, [&d, act] { act(d); });
    QTimer::singleShot(10000, &d, [&d] {
        ADD_FAILURE() << "the dialog was still open";
        d.done(-5);
    });
    return d.DoModal();
}

void Key(QWidget& w, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&w, &press);
}

class ProblemGridTest : public testing::Test {
protected:
    void SetUp() override {
        platform::EnsureApplication();
        dialogs_ = std::make_unique<platform::ScopedDialogs>(scripted_);
    }
    void TearDown() override { dialogs_.reset(); }

    platform::ScriptedDialogs scripted_;
    std::unique_ptr<platform::ScopedDialogs> dialogs_;
};

// 100 pixels give cells of 11: the last pixels (99) lie past the ninth cell.
TEST_F(ProblemGridTest, PointsPastTheNinthCellBelongToTheLastColumnAndRow) {
    struct Case {
        int x, y, column, row;
    } cases[] = {{99, 5, 8, 0}, {5, 99, 0, 8}, {99, 99, 8, 8}, {98, 98, 8, 8}, {0, 0, 0, 0}, {11, 22, 1, 2}};
    for (const Case& c : cases) {
        CProblemGridWnd grid;
        grid.resize(100, 100);
        // The cell after the first row's last cannot be chosen: a press read
        // there instead of that last cell does nothing.
        grid.SetState(9, 2);
        grid.OnMouseMove(c.x, c.y);
        ASSERT_TRUE(grid.Pressed()) << c.x << "," << c.y;
        EXPECT_EQ(grid.PressedColumn(), c.column) << c.x << "," << c.y;
        EXPECT_EQ(grid.PressedRow(), c.row) << c.x << "," << c.y;
        grid.OnLButtonUp(c.x, c.y);
        EXPECT_FALSE(grid.Pressed());
        EXPECT_EQ(grid.ChosenCell(), c.column + Side * c.row);
    }
}

TEST_F(ProblemGridTest, AGridTooSmallForACellTakesNoPress) {
    for (QSize size : {QSize(8, 100), QSize(100, 8), QSize(0, 0), QSize(5, 5)}) {
        CProblemGridWnd grid;
        grid.resize(size);
        grid.OnMouseMove(4, 4);
        EXPECT_FALSE(grid.Pressed()) << size.width() << "x" << size.height();
        grid.OnLButtonUp(4, 4);
        EXPECT_EQ(grid.ChosenCell(), -1);
        int column = -1, row = -1;
        EXPECT_FALSE(grid.CellAt(4, 4, column, row));
    }
}

TEST_F(ProblemGridTest, APressSinksTheCellAndTheReleaseRaisesIt) {
    CProblemGridWnd grid;
    grid.resize(9 * 20, 9 * 20);
    ASSERT_TRUE(grid.EnsureSurface());
    const CDib& s = *grid.Surface();
    const int x = 3 * 20, y = 4 * 20, w = 20, h = 20;
    auto at = [&](int px, int py) {
        uint8_t i = 0;
        EXPECT_TRUE(s.GetPixel(px, py, i));
        return i;
    };
    auto edges = [&](uint8_t top_left, uint8_t bottom_right) {
        // The corners at the ends of both edges belong to the right and
        // bottom edges of a sunken button.
        for (int i = 0; i < w - 1; ++i) EXPECT_EQ(at(x + i, y), top_left) << i;
        for (int i = 0; i < h - 1; ++i) EXPECT_EQ(at(x, y + i), top_left) << i;
        for (int i = 2; i < h; ++i) EXPECT_EQ(at(x + w - 1, y + i), bottom_right) << i;
        for (int i = 2; i < w; ++i) EXPECT_EQ(at(x + i, y + h - 1), bottom_right) << i;
    };
    edges(CProblemGridWnd::LightSlot, CProblemGridWnd::DarkSlot);
    grid.OnMouseMove(x + 10, y + 10);
    ASSERT_TRUE(grid.Pressed());
    edges(CProblemGridWnd::DarkSlot, CProblemGridWnd::LightSlot);
    grid.OnLButtonUp(x + 10, y + 10);
    edges(CProblemGridWnd::LightSlot, CProblemGridWnd::DarkSlot);
    EXPECT_EQ(grid.ChosenCell(), 3 + 9 * 4);
    grid.grab().save(QString::fromStdString(ArtefactPath("problem_grid.png").string()));
}

TEST_F(ProblemGridTest, WhichReleasesChooseACell) {
    struct Case {
        const char* what;
        int state;     // the pressed cell's
        int others;    // every other cell's
        int release;   // the cell released on
        bool pressed;  // the press was taken
        int chosen;
        bool message;
    } cases[] = {
        {"not solved", 0, 1, 10, true, 10, false},
        {"solved, all solved", 1, 1, 10, true, 10, false},
        {"solved, one not solved", 1, 0, 10, true, -1, true},
        {"released elsewhere", 0, 0, 11, true, -1, false},
        {"not selectable", 2, 0, 10, false, -1, false},
        {"not selectable, high", 7, 0, 10, false, -1, false},
    };
    for (const Case& c : cases) {
        scripted_.shown.clear();
        CProblemGridWnd grid;
        grid.resize(180, 180);
        for (int cell = 0; cell < CProblemGridWnd::CellCount; ++cell) grid.SetState(cell, c.others);
        grid.SetState(10, c.state);
        auto centre = [](int cell) { return QPoint((cell % 9) * 20 + 10, (cell / 9) * 20 + 10); };
        grid.OnMouseMove(centre(10).x(), centre(10).y());
        EXPECT_EQ(grid.Pressed(), c.pressed) << c.what;
        grid.OnLButtonUp(centre(c.release).x(), centre(c.release).y());
        EXPECT_FALSE(grid.Pressed()) << c.what;
        EXPECT_EQ(grid.ChosenCell(), c.chosen) << c.what;
        if (c.message) {
            ASSERT_EQ(scripted_.shown.size(), 1u) << c.what;
            EXPECT_EQ(scripted_.shown[0].text, "その問題は選択できません");
            EXPECT_EQ(scripted_.shown[0].flags, platform::MB_OK | platform::MB_ICONEXCLAMATION);
        } else {
            EXPECT_TRUE(scripted_.shown.empty()) << c.what;
        }
    }
}

TEST_F(ProblemGridTest, TheSelectionDialogPassesItsMouseToTheGridAndEndsWithTheChoice) {
    CProblemSelectDialog d;
    EXPECT_EQ(d.windowTitle().toStdString(), "問題選択");
    EXPECT_EQ(d.ResetButton()->text().toStdString(), "リセット(&R)");
    EXPECT_EQ(d.QuitButton()->text().toStdString(), "終了(&Q)");
    const int result = RunModal<CProblemSelectDialog>(d, [](CProblemSelectDialog& dlg) {
        CProblemGridWnd& grid = dlg.Grid();
        const int w = grid.width() / Side, h = grid.height() / Side;
        // A press outside the grid is not captured.
        SendMouse(dlg, QEvent::MouseButtonPress, QPoint(1, 1));
        EXPECT_FALSE(dlg.Capturing());
        SendMouse(dlg, QEvent::MouseButtonRelease, QPoint(1, 1));
        const QPoint p = grid.mapTo(&dlg, QPoint(5 * w + w / 2, 7 * h + h / 2));
        SendMouse(dlg, QEvent::MouseButtonPress, p);
        EXPECT_TRUE(dlg.Capturing());
        EXPECT_TRUE(grid.Pressed());
        dlg.grab().save(QString::fromStdString(ArtefactPath("problem_select_dialog.png").string()));
        SendMouse(dlg, QEvent::MouseButtonRelease, p);
    });
    EXPECT_EQ(result, platform::IDOK);
    EXPECT_EQ(d.Grid().ChosenCell(), 5 + 9 * 7);
    EXPECT_FALSE(d.Capturing());
}

TEST_F(ProblemGridTest, ResetAsksOnlyWhenSomethingIsSolvedAndClearsOnYes) {
    struct Case {
        int solved_cell;  // -1 none
        int answer;
        bool asked, cleared;
    } cases[] = {{-1, platform::IDYES, false, true},
                 {40, platform::IDYES, true, true},
                 {40, platform::IDNO, true, false},
                 {80, platform::IDYES, true, true}};
    for (const Case& c : cases) {
        scripted_.shown.clear();
        scripted_.answers = {c.answer};
        CProblemSelectDialog d;
        if (c.solved_cell >= 0) d.Grid().SetState(c.solved_cell, 3);
        const int result = RunModal<CProblemSelectDialog>(d, [](CProblemSelectDialog& dlg) {
            dlg.ResetButton()->click();
            dlg.QuitButton()->click();
        });
        EXPECT_EQ(result, platform::IDCANCEL);
        EXPECT_EQ(scripted_.shown.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(scripted_.shown[0].text, "初期状態（１問も解いていない状態）に戻します。よろしいですか。");
            EXPECT_EQ(scripted_.shown[0].flags, platform::MB_YESNO | platform::MB_ICONQUESTION);
        }
        if (c.solved_cell >= 0) {
            EXPECT_EQ(d.Grid().State(c.solved_cell), c.cleared ? 0 : 3);
        }
    }
}

TEST_F(ProblemGridTest, TheTurnDialogEndsWithZeroForSenteAndOneForGote) {
    struct Case {
        const char* what;
        std::function<void(CTebanDialog&)> act;
        int result;
    } cases[] = {
        {"sente", [](CTebanDialog& d) { d.SenteButton()->click(); }, 0},
        {"gote", [](CTebanDialog& d) { d.GoteButton()->click(); }, 1},
        {"enter", [](CTebanDialog& d) { Key(d, Qt::Key_Return); }, 0},
        {"escape", [](CTebanDialog& d) { Key(d, Qt::Key_Escape); }, 1},
    };
    for (const Case& c : cases) {
        CTebanDialog d;
        EXPECT_EQ(d.windowTitle().toStdString(), "手番選択");
        EXPECT_EQ(d.StartText()->text().toStdString(), "先手番で始まります");
        EXPECT_EQ(d.SenteButton()->text().toStdString(), "先手(&S)");
        EXPECT_EQ(d.GoteButton()->text().toStdString(), "後手(&G)");
        EXPECT_EQ(RunModal<CTebanDialog>(d, c.act), c.result) << c.what;
    }
}

}  // namespace
