// The notice box: its size from the message and the buttons, its place,
// and the result of each way it can end.
#include "app/dialogs/notice_dialog.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <filesystem>

#include "platform/qt_app.h"
#include "tests/app/modal_helper.h"

namespace {

using test_modal::WhenModal;

std::string ArtefactDir() {
    const std::string dir = std::string(SR_BIN_DIR) + "/../tests/artefacts/";
    std::filesystem::create_directories(dir);
    return dir;
}

void Key(QWidget* w, int key, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(w, &press);
}

TEST(NoticeLines, SplitAtRunsOfLineEndsAndDropEmptyLines) {
    const struct {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"成りますか", {"成りますか"}},
        {"成(&Y)\n不成(&N)", {"成(&Y)", "不成(&N)"}},
        {"a\r\n\r\nb\rc\n", {"a", "b", "c"}},
        {"\n\nx", {"x"}},
        {"\r\n", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitNoticeLines(c.text), c.lines) << c.text;
}

// Sizes and places as the layout rules give them, measured with the box's
// own font and its button.
struct Expected {
    int text_width, text_height, client_width, client_height;
};
Expected Layout(const CNoticeDialog& box, const std::vector<std::string>& lines, int buttons) {
    const QFontMetrics fm(box.font());
    Expected e{0, fm.height() * static_cast<int>(lines.size()), 0, 0};
    for (const std::string& l : lines)
        e.text_width = std::max(e.text_width, fm.horizontalAdvance(QString::fromStdString(l)));
    const QSize b = box.ButtonSize();
    e.client_width = std::max(buttons * (b.width() + 16) + 16, e.text_width + 32);
    e.client_height = b.height() + e.text_height + 24;
    return e;
}

TEST(NoticeBox, IsSizedToTheMessageAndTheButtonsRightAligned) {
    platform::EnsureApplication();
    const struct {
        const char* name;
        const char* message;
        const char* buttons;
        std::vector<std::string> lines;
        int shown;
    } cases[] = {
        {"promotion", "成りますか", "成(&Y)\n不成(&N)", {"成りますか"}, 2},
        {"one", "王手をしてください", "ＯＫ", {"王手をしてください"}, 1},
        {"none", "お待ちください", "", {"お待ちください"}, 0},
        {"four_labels", "x", "一\n二\n三\n四", {"x"}, 3},
        {"long_lines",
         "この棋譜は変更されています。\r\n\r\n保存しますか？（長い一行が幅を決めます）\n短い行",
         "はい(&Y)\nいいえ(&N)\nキャンセル",
         {"この棋譜は変更されています。", "保存しますか？（長い一行が幅を決めます）", "短い行"},
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CNoticeDialog box("将棋", c.message, c.buttons);
        // The button is the template's 50 x 14 dialog units of the 9-point font.
        const QFontMetrics fm(box.font());
        const int base_x =
            (fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 26 + 1) / 2;
        EXPECT_EQ(box.font().pixelSize(), 12);
        EXPECT_EQ(box.ButtonSize(), QSize((50 * base_x + 2) / 4, (14 * fm.height() + 4) / 8));
        const QSize b = box.ButtonSize();
        const Expected e = Layout(box, c.lines, c.shown);
        WhenModal([&](QWidget* w) {
            EXPECT_EQ(w, &box);
            EXPECT_EQ(box.windowTitle().toStdString(), "将棋");
            EXPECT_EQ(box.Lines(), c.lines);
            EXPECT_EQ(box.ButtonCount(), c.shown);
            EXPECT_EQ(box.size(), QSize(e.client_width, e.client_height));
            EXPECT_EQ(box.MessageLabel()->geometry(), QRect(16, 8, e.text_width, e.text_height));
            const std::vector<std::string> labels = SplitNoticeLines(c.buttons);
            for (int i = 0; i < CNoticeDialog::MaxButtons; ++i) {
                QPushButton* button = box.Button(i);
                EXPECT_EQ(button->isVisible(), i < c.shown) << i;
                if (i >= c.shown) continue;
                EXPECT_EQ(button->text().toStdString(), labels[i]);
                EXPECT_EQ(button->geometry(), QRect(e.client_width - c.shown * (b.width() + 16) + i * (b.width() + 16),
                                                    e.text_height + 16, b.width(), b.height()));
            }
            // The last button ends 16 pixels inside the right edge.
            if (c.shown > 0) {
                EXPECT_EQ(box.Button(c.shown - 1)->geometry().right() + 1, e.client_width - 16);
            }
            box.grab().save(QString::fromStdString(ArtefactDir() + "notice_" + c.name + ".png"));
            box.done(7);
        });
        EXPECT_EQ(box.DoModal(), 7);
    }
}

TEST(NoticeBox, StandsWhereTheCoordinatesSayOrInTheMiddle) {
    platform::EnsureApplication();
    constexpr int Centre = CNoticeDialog::PlaceCentre, Far = CNoticeDialog::PlaceFarEdge;
    const struct {
        int x, y;
        // Expected left and top from the box's size (w, h) and the screen centre.
        std::function<QPoint(int w, int h, QPoint middle)> place;
    } cases[] = {
        {Centre | 300, Centre | 200, [](int w, int h, QPoint) { return QPoint(300 - w / 2, 200 - h / 2); }},
        {10, 20, [](int, int, QPoint) { return QPoint(10, 20); }},
        {Far | 500, Far | 400, [](int w, int h, QPoint) { return QPoint(500 - w, 400 - h); }},
        {Centre | 250, 30, [](int w, int, QPoint) { return QPoint(250 - w / 2, 30); }},
        {-1, -1, [](int w, int h, QPoint m) { return QPoint(m.x() - w / 2, m.y() - h / 2); }},
        {-1, Centre | 100, [](int w, int h, QPoint m) { return QPoint(m.x() - w / 2, m.y() - h / 2); }},
    };
    const QPoint middle = QGuiApplication::primaryScreen()->availableGeometry().center();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.x << "," << c.y);
        CNoticeDialog box("位置", "成りますか", "成(&Y)\n不成(&N)", c.x, c.y);
        WhenModal([&](QWidget*) {
            const QRect frame = box.frameGeometry();
            EXPECT_EQ(frame.topLeft(), c.place(frame.width(), frame.height(), middle));
            box.done(0);
        });
        box.DoModal();
    }

    // With a main window shown, the default place is its middle.
    QWidget main;
    main.setGeometry(40, 50, 400, 300);
    main.show();
    CNoticeDialog box("位置", "成りますか", "成(&Y)\n不成(&N)", -1, -1, &main);
    WhenModal([&](QWidget*) {
        const QPoint off = box.frameGeometry().center() - main.frameGeometry().center();
        EXPECT_LE(std::abs(off.x()), 1);  // halving an even or an odd width
        EXPECT_LE(std::abs(off.y()), 1);
        box.done(0);
    });
    box.DoModal();
}

TEST(NoticeBox, EndsWithTheButtonsIndexOneForEscAndMinusOneWhenClosedByTheProgram) {
    platform::EnsureApplication();
    const struct {
        const char* name;
        const char* buttons;
        std::function<void(CNoticeDialog&)> act;
        int result;
    } cases[] = {
        {"first button", "成(&Y)\n不成(&N)", [](CNoticeDialog& b) { b.Button(0)->click(); }, 0},
        {"second button", "成(&Y)\n不成(&N)", [](CNoticeDialog& b) { b.Button(1)->click(); }, 1},
        {"third button", "a\nb\nc", [](CNoticeDialog& b) { b.Button(2)->click(); }, 2},
        {"Esc", "成(&Y)\n不成(&N)", [](CNoticeDialog& b) { Key(&b, Qt::Key_Escape); }, 1},
        {"Esc with one button", "ＯＫ", [](CNoticeDialog& b) { Key(&b, Qt::Key_Escape); }, 1},
        {"close box", "成(&Y)\n不成(&N)", [](CNoticeDialog& b) { b.close(); }, 1},
        {"Enter on the first", "成(&Y)\n不成(&N)", [](CNoticeDialog& b) { Key(&b, Qt::Key_Return); }, 0},
        {"Enter on the focused second", "成(&Y)\n不成(&N)",
         [](CNoticeDialog& b) {
             b.Button(1)->setFocus();
             Key(&b, Qt::Key_Return);
         },
         1},
        {"letter N", "成(&Y)\n不成(&N)", [](CNoticeDialog& b) { Key(&b, Qt::Key_N, "n"); }, 1},
        {"letter Y", "成(&Y)\n不成(&N)", [](CNoticeDialog& b) { Key(&b, Qt::Key_Y, "y"); }, 0},
        {"other letter", "成(&Y)\n不成(&N)",
         [](CNoticeDialog& b) {
             Key(&b, Qt::Key_Q, "q");
             if (b.isVisible()) b.Button(1)->click();
         },
         1},
        {"posted close", "成(&Y)\n不成(&N)",
         [](CNoticeDialog& b) { platform::PostMessage(b.Handle(), CNoticeDialog::WM_CLOSE_NOTICE); }, -1},
        {"posted close without buttons", "",
         [](CNoticeDialog& b) { platform::PostMessage(b.Handle(), CNoticeDialog::WM_CLOSE_NOTICE); }, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CNoticeDialog box("お知らせ", "成りますか", c.buttons);
        WhenModal([&](QWidget* w) {
            EXPECT_EQ(w, &box);
            c.act(box);
        });
        EXPECT_EQ(box.DoModal(), c.result);
    }
}

TEST(NoticeBox, TheDocumentsPromptHasNoParent) {
    platform::EnsureApplication();
    QWidget* seen = nullptr;
    WhenModal([&](QWidget* w) {
        seen = w->parentWidget();
        auto* box = dynamic_cast<CNoticeDialog*>(w);
        EXPECT_NE(box, nullptr);
        if (!box) return static_cast<QDialog*>(w)->done(9);
        EXPECT_EQ(box->windowTitle().toStdString(), "保存");
        box->Button(1)->click();
    });
    EXPECT_EQ(NoticeBox("保存", "保存しますか", "はい\nいいえ"), 1);
    EXPECT_EQ(seen, nullptr);
}

}  // namespace
