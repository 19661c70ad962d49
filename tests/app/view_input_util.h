// Helpers of the board view's input tests: the points of squares and stand
// slots computed from the view's current layout (not from the input code),
// synthetic mouse events, the folder of the pictures the tests make, and a
// view on the generated data with its application and document.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPoint>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <string>

#include "app/design_data.h"
#include "app/srs2_app.h"
#include "app/srs2_doc.h"
#include "app/view/srs2_view.h"
#include "app/view_pictures.h"
#include "platform/image.h"
#include "platform/qt_app.h"
#include "platform/window.h"

namespace view_input_test {

// The centre of a square (file and rank 1..9) or a stand slot (file 11
// sente's, 12 gote's; the kind as rank).
inline QPoint SquarePoint(const CSRS2View& view, int file, int rank) {
    const DesignLayout& l = view.Design()->current;
    const bool normal = view.NormalOrientation();
    if (file <= 9) {
        const int w = l.Value(7), h = l.Value(8);
        return QPoint(l.Value(9) + w * (normal ? 9 - file : file - 1) + w / 2,
                      l.Value(10) + h * (normal ? rank - 1 : 9 - rank) + h / 2);
    }
    StandRect stands[16];
    LayoutStands(l, ViewPictures::PieceSize(view.SizeIndex()), normal, stands);
    const StandRect& r = stands[(file - 11) * 8 + rank];
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// A press, move or release of button at p, as the window system sends it.
inline void SendMouse(CSRS2View& view, QEvent::Type type, QPoint p, Qt::MouseButton button) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(p), QPointF(view.mapToGlobal(p)), type == QEvent::MouseMove ? Qt::NoButton : button,
                  held, Qt::NoModifier);
    QApplication::sendEvent(&view, &e);
}

// Press at from, two moves, release at to.
inline void DragPiece(CSRS2View& view, QPoint from, QPoint to) {
    SendMouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton);
    SendMouse(view, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    SendMouse(view, QEvent::MouseMove, to, Qt::LeftButton);
    SendMouse(view, QEvent::MouseButtonRelease, to, Qt::LeftButton);
}

// The back buffer in its colours.
inline QImage BackBufferPicture(const CDib& back) {
    return platform::ToQImage(DibImageRef(back)).convertToFormat(QImage::Format_RGB32);
}

// A picture's path in the build's artefact folder (made when missing).
inline std::string Artefact(const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(SR_BIN_DIR).parent_path() / "tests" / "artefacts";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

inline const std::string Install = std::string(SR_BIN_DIR) + "/";

// What the test saw of one notice box and how it answered.
struct SeenBox {
    QString title, text;
    QStringList buttons;
    QImage view;  // the view as it looked behind the box
    QImage back;  // and its back buffer
};

class ViewInput : public testing::Test {
protected:
    static void SetUpTestSuite() { platform::EnsureApplication(); }
    void SetUp() override {
        if (!std::filesystem::exists(Install + "data/configV5.dat")) GTEST_SKIP() << "data folders not generated";
        app_ = std::make_unique<CSRS2App>(Install);
        ASSERT_TRUE(app_->LoadDesignData());
        doc_ = std::make_unique<CSRS2Doc>(app_->Game());
        view_ = std::make_unique<CSRS2View>(*app_, *doc_, nullptr);
        view_->resize(900, 720);
        view_->show();
        ASSERT_TRUE(platform::PumpUntil([&] { return view_->SizeIndex() >= 0 && view_->BackBuffer(); }, 10000));
    }
    void TearDown() override {
        view_.reset();
        doc_.reset();
        app_.reset();
    }

    GameData& Game() { return app_->Game(); }
    Banmen& Position() { return Game().position(); }

    // A game between two users on position (side to move as set in it).
    void StartGame(const Banmen& position) {
        Game().ReplaceGame(std::make_unique<KifuList>(), std::make_unique<Banmen>(position));
        Game().player[0] = Game().player[1] = 0;
        Game().mode = ModeGame;
        doc_->UpdateAllViews(CSRS2Doc::HintBoard);
    }
    void StartEdit(const Banmen& position) {
        Game().ReplaceGame(std::make_unique<KifuList>(), std::make_unique<Banmen>(position));
        Game().mode = ModeEdit;
        doc_->UpdateAllViews(CSRS2Doc::HintBoard);
    }

    QPoint At(int file, int rank) { return SquarePoint(*view_, file, rank); }
    void Mouse(QEvent::Type type, QPoint p, Qt::MouseButton button) { SendMouse(*view_, type, p, button); }
    void Press(QPoint p, Qt::MouseButton b = Qt::LeftButton) { Mouse(QEvent::MouseButtonPress, p, b); }
    void Release(QPoint p, Qt::MouseButton b = Qt::LeftButton) { Mouse(QEvent::MouseButtonRelease, p, b); }
    void MoveTo(QPoint p) { Mouse(QEvent::MouseMove, p, Qt::LeftButton); }
    void Drag(QPoint from, QPoint to) { DragPiece(*view_, from, to); }
    void Click(QPoint p) {
        Press(p);
        Release(p);
    }
    void Key(int key) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(view_.get(), &e);
    }

    // Answers the next modal box: the button with this index, or Esc for -1.
    void AnswerNextBox(int button) {
        auto* timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [this, timer, button] {
            auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!box) return;
            timer->stop();
            timer->deleteLater();
            seen_.title = box->windowTitle();
            seen_.view = view_->grab().toImage().convertToFormat(QImage::Format_RGB32);
            seen_.back = BackBufferPicture(*view_->BackBuffer());
            for (QLabel* label : box->findChildren<QLabel*>()) seen_.text += label->text();
            // The box's buttons as the user sees them (a box keeps unused ones hidden).
            QList<QPushButton*> buttons;
            for (QPushButton* b : box->findChildren<QPushButton*>())
                if (!b->isHidden()) buttons << b;
            for (QPushButton* b : buttons) seen_.buttons << b->text();
            if (button < 0) {
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(box, &esc);
            } else if (button < buttons.size()) {
                buttons[button]->click();
            } else {
                ADD_FAILURE() << "the box has no button " << button;
                box->reject();
            }
        });
        timer->start();
    }

    int BackPixel(QPoint p) {
        uint8_t index = 0;
        EXPECT_TRUE(view_->BackBuffer()->GetPixel(p.x(), p.y(), index));
        return index;
    }

    std::unique_ptr<CSRS2App> app_;
    std::unique_ptr<CSRS2Doc> doc_;
    std::unique_ptr<CSRS2View> view_;
    SeenBox seen_;
};

inline Banmen Empty(int side) {
    Banmen b = HirateBanmen();
    for (int f = 1; f <= 9; ++f)
        for (int r = 1; r <= 9; ++r) b.square(f, r) = 0;
    b.square(5, 9) = Ou;
    b.square(5, 1) = Ou | GoteBit;
    b.set_side(side);
    return b;
}

}  // namespace view_input_test
