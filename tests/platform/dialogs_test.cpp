// Message boxes and file dialogs: the scripted seam the tests use, the
// filter conversion, and the Qt boxes (buttons, icons, defaults, worker
// threads).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <thread>

#include "platform/dialogs.h"
#include "platform/qt_app.h"
#include "platform/window.h"

namespace {

TEST(Dialogs, ScriptedSeamRecordsAndAnswers) {
    platform::ScriptedDialogs script;
    script.answers = {platform::IDNO, platform::IDYES};
    {
        platform::ScopedDialogs scope(script);
        EXPECT_EQ(
            platform::Dialogs().MessageBox(nullptr, "続けますか？", "t",
                                           platform::MB_YESNO | platform::MB_ICONEXCLAMATION | platform::MB_DEFBUTTON2),
            platform::IDNO);
        EXPECT_EQ(platform::Dialogs().MessageBox(nullptr, "b", "t", platform::MB_YESNO), platform::IDYES);
        EXPECT_EQ(platform::Dialogs().MessageBox(nullptr, "c", "t", platform::MB_OK), platform::IDOK);
        std::string path;
        script.file_answers = {"/tmp/a.kif"};
        platform::FileDialogRequest req;
        req.save = true;
        EXPECT_TRUE(platform::Dialogs().AskFileName(nullptr, req, path));
        EXPECT_EQ(path, "/tmp/a.kif");
        EXPECT_FALSE(platform::Dialogs().AskFileName(nullptr, req, path));  // cancelled
    }
    ASSERT_EQ(script.shown.size(), 3u);
    EXPECT_EQ(script.shown[0].text, "続けますか？");
    EXPECT_EQ(script.shown[0].flags & 0xf0, static_cast<unsigned>(platform::MB_ICONEXCLAMATION));
    EXPECT_EQ(script.file_requests.size(), 2u);
    EXPECT_TRUE(script.file_requests[0].save);
    // The seam is restored: the scripted object is no longer asked.
    EXPECT_NE(&platform::Dialogs(), &script);
}

TEST(Dialogs, WindowsFiltersBecomeQtFilters) {
    EXPECT_EQ(platform::QtFilterFromWindowsFilter("Image files (*.DIB, *.BMP)|*.DIB;*.BMP|All files (*.*)|*.*||"),
              "Image files (*.DIB *.BMP);;All files (*.*)");
    EXPECT_EQ(platform::QtFilterFromWindowsFilter("KIF|*.kif||"), "KIF (*.kif)");
    EXPECT_EQ(platform::QtFilterFromWindowsFilter(""), "");
}

TEST(Dialogs, ScriptedSeamAnswersWorkerThreads) {
    platform::ScriptedDialogs script;
    script.answers = {platform::IDYES};
    platform::ScopedDialogs scope(script);
    int answer = 0;
    std::thread t([&] {
        answer = platform::Dialogs().MessageBox(nullptr, "メモリ不足で定跡ファイルが読み込めません", "t",
                                                platform::MB_OK | platform::MB_ICONEXCLAMATION);
    });
    t.join();
    EXPECT_EQ(answer, platform::IDYES);
    ASSERT_EQ(script.shown.size(), 1u);
}

// Presses the default button of the message box once it is shown and
// remembers what it showed.
struct BoxWatcher {
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    void Arm() {
        QTimer::singleShot(10, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                Arm();  // not shown yet
                return;
            }
            text = box->text();
            title = box->windowTitle();
            icon = box->icon();
            buttons = static_cast<int>(box->buttons().size());
            if (box->defaultButton())
                box->defaultButton()->click();
            else
                box->reject();
        });
    }
};

TEST(Dialogs, QtMessageBoxesMapButtonsIconsAndDefaults) {
    platform::EnsureApplication();
    const struct {
        unsigned flags;
        int buttons;
        int answer;
        QMessageBox::Icon icon;
    } cases[] = {
        {platform::MB_OK | platform::MB_ICONEXCLAMATION, 1, platform::IDOK, QMessageBox::Warning},
        {platform::MB_YESNO | platform::MB_ICONEXCLAMATION | platform::MB_DEFBUTTON2, 2, platform::IDNO,
         QMessageBox::Warning},
        {platform::MB_YESNO | platform::MB_ICONQUESTION, 2, platform::IDYES, QMessageBox::Question},
        {platform::MB_YESNOCANCEL, 3, platform::IDYES, QMessageBox::NoIcon},
        {platform::MB_OKCANCEL | platform::MB_DEFBUTTON2 | platform::MB_ICONHAND, 2, platform::IDCANCEL,
         QMessageBox::Critical},
    };
    for (const auto& c : cases) {
        BoxWatcher w;
        w.Arm();
        EXPECT_EQ(platform::Dialogs().MessageBox(nullptr, "本文", "題", c.flags), c.answer) << c.flags;
        EXPECT_EQ(w.text, QString::fromUtf8("本文"));
        EXPECT_EQ(w.title, QString::fromUtf8("題"));
        EXPECT_EQ(w.icon, c.icon) << c.flags;
        EXPECT_EQ(w.buttons, c.buttons) << c.flags;
    }
}

TEST(Dialogs, QtMessageBoxFromAWorkerThreadIsShownOnTheUiThread) {
    platform::EnsureApplication();
    BoxWatcher w;
    w.Arm();
    std::atomic<int> answer{0};
    std::thread t([&] {
        answer = platform::Dialogs().MessageBox(nullptr, "from the thread", "t",
                                                platform::MB_YESNO | platform::MB_DEFBUTTON2);
    });
    EXPECT_TRUE(platform::PumpUntil([&] { return answer.load() != 0; }, 5000));
    t.join();
    EXPECT_EQ(answer.load(), platform::IDNO);
    EXPECT_EQ(w.text, QString::fromUtf8("from the thread"));
}

}  // namespace
