// The speed dialog: it asks for the measurement answering to its own window,
// stays open through Enter, Esc and the close box, and ends with 0 and the
// speed when the answer arrives, also from another thread.
#include "app/dialogs/speed_dialog.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QProgressBar>
#include <QTimer>
#include <thread>

#include "app/dialogs/about_dialog.h"
#include "platform/qt_app.h"

namespace {

TEST(SpeedDialog, EndsWithTheSpeedPostedFromAnotherThread) {
    platform::EnsureApplication();
    std::thread worker;
    platform::WindowHandle asked = platform::NoWindow;
    CSpeedDialog dialog([&](platform::WindowHandle w) {
        asked = w;
        worker = std::thread([w] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            platform::PostMessage(w, CSpeedDialog::WM_SPEEDMEASURED, 2500);
        });
    });
    bool stayed = false;
    QTimer::singleShot(100, [&] {
        for (int key : {Qt::Key_Escape, Qt::Key_Return}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QCoreApplication::sendEvent(&dialog, &press);
        }
        dialog.reject();
        dialog.close();
        stayed = dialog.isVisible();
    });
    EXPECT_EQ(dialog.DoModal(), 0);
    worker.join();
    EXPECT_TRUE(stayed);
    EXPECT_EQ(asked, dialog.Handle());
    EXPECT_EQ(dialog.MeasuredSpeed(), 2500);
    EXPECT_FALSE(dialog.HasTimer(CSpeedDialog::ProgressTimer));
    const QProgressBar* bar = dialog.findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->maximum(), CSpeedDialog::ProgressSteps);
}

TEST(SpeedDialog, TheBarAdvancesOnceASecondUntilTheAnswer) {
    platform::EnsureApplication();
    CSpeedDialog dialog([](platform::WindowHandle w) {
        QTimer::singleShot(2300, [w] { platform::PostMessage(w, CSpeedDialog::WM_SPEEDMEASURED, 90); });
    });
    EXPECT_EQ(dialog.DoModal(), 0);
    EXPECT_EQ(dialog.Progress(), 2);
    EXPECT_EQ(dialog.MeasuredSpeed(), 90);
}

// An answer of 0 or less is no measurement: the dialog still closes, ended
// by the program (-1), and keeps no speed.
TEST(SpeedDialog, AFailedMeasurementClosesTheDialogWithoutASpeed) {
    platform::EnsureApplication();
    for (const int value : {0, -1, -250}) {
        CSpeedDialog dialog([value](platform::WindowHandle w) {
            platform::PostMessage(w, CSpeedDialog::WM_SPEEDMEASURED,
                                  static_cast<uintptr_t>(static_cast<intptr_t>(value)));
        });
        EXPECT_EQ(dialog.DoModal(), -1) << value;
        EXPECT_EQ(dialog.MeasuredSpeed(), 0) << value;
        EXPECT_FALSE(dialog.HasTimer(CSpeedDialog::ProgressTimer)) << value;
    }
}

TEST(AboutBox, ShowsTheSystemAndMemoryFigures) {
    platform::EnsureApplication();
    EXPECT_EQ(AboutMemoryText({1024, 2048, 512, 100}), "Total:1024MB+2048MB  Avail:512MB+100MB");
    CAboutDlg dialog("Linux 6.1", AboutMemoryText({8, 0, 4, 0}));
    EXPECT_EQ(dialog.windowTitle().toStdString(), "翠嶺将棋２ Olva のﾊﾞｰｼﾞｮﾝ情報");
    EXPECT_EQ(dialog.OsText().toStdString(), "Linux 6.1");
    EXPECT_EQ(dialog.MemoryText().toStdString(), "Total:8MB+0MB  Avail:4MB+0MB");
}

}  // namespace
