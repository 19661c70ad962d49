// A board view on its own document and application, with a record played
// through the document, for the record navigation tests; and the user's
// click on a line of the move-list window.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <memory>
#include <string>
#include <vector>

#include "app/dialogs/kifu_window.h"
#include "app/srs2_app.h"
#include "app/srs2_doc.h"
#include "app/view/srs2_view.h"
#include "platform/qt_app.h"
#include "records/usi.h"

namespace nav_test {

// Six moves of an even game; their lines in the move list.
inline const std::vector<std::string> OpeningMoves = {"7g7f", "3c3d", "2g2f", "8c8d", "2f2e", "8d8e"};
inline const std::vector<std::string> OpeningLines = {"=== 棋譜 ===", "1手：▲７六歩", "2手：△３四歩", "3手：▲２六歩",
                                                      "4手：△８四歩", "5手：▲２五歩", "6手：△８五歩"};

struct ViewWorld {
    explicit ViewWorld(const std::string& install_folder = "") : app(install_folder), doc(app.Game()) {
        platform::EnsureApplication();
        view = std::make_unique<CSRS2View>(app, doc, nullptr);
    }
    GameData& game() { return app.Game(); }

    // Appends and plays the moves through the document (the record's end).
    void Play(const std::vector<std::string>& moves) {
        for (const std::string& usi : moves) {
            game().GoToEnd();  // where the document appends
            KifuMove move;
            ASSERT_TRUE(FromUsi(usi, game().position(), move)) << usi;
            doc.AddMove(move, 0, 0, 0);
        }
    }
    void Resign() {
        KifuMove result{};
        result.piece = static_cast<uint8_t>((game().position().side() & 1) * 16 + 8);
        result.type = 4;
        doc.AddMove(result, 0, 0, 0);
    }
    // The position at node index of the record, reached from the start.
    std::string SfenAt(int index) {
        GameData copy(game());
        copy.GoToStart();
        for (int i = 0; i < index; ++i) copy.StepForward();
        return ToSfen(copy.position());
    }

    CSRS2App app;
    CSRS2Doc doc;
    std::unique_ptr<CSRS2View> view;
};

// Presses and releases the left button on a line, as the user does.
inline void ClickLine(CKifuWindow& window, int line) {
    QListWidget* list = window.List();
    ASSERT_TRUE(line >= 0 && line < list->count()) << line;
    list->scrollToItem(list->item(line));
    const QPoint at = list->visualItemRect(list->item(line)).center();
    ASSERT_TRUE(list->viewport()->rect().contains(at)) << "line " << line << " is not in view";
    const QPointF global = list->viewport()->mapToGlobal(QPointF(at));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &release);
}

inline std::vector<std::string> Lines(const CKifuWindow& window) {
    std::vector<std::string> out;
    for (int i = 0; i < window.LineCount(); ++i) {
        std::string line;
        EXPECT_TRUE(window.GetLine(i, line));
        out.push_back(line);
    }
    return out;
}

}  // namespace nav_test
