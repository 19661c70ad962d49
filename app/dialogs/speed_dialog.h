// CSpeedDialog: shown while the computer measures its speed for the dojo
// table.  A progress bar advances once a second; the computer thread's
// answer (WM_USER+0x8A, the speed in wParam) ends the dialog with 0; an
// answer of 0 or less (nothing measured) ends it with -1.  Enter, Esc and the
// close box do nothing, so the dialog stays until the answer.
#pragma once

#include <QDialog>
#include <functional>

#include "platform/window.h"

class QProgressBar;

class CSpeedDialog : public QDialog, public platform::Window {
public:
    static constexpr uint32_t WM_SPEEDMEASURED = platform::WM_USER + 0x8A;
    static constexpr uintptr_t ProgressTimer = 1234;
    static constexpr int ProgressSteps = 25;

    // start_measurement asks the computer to measure, answering to the window
    // it is given.
    explicit CSpeedDialog(std::function<void(platform::WindowHandle)> start_measurement, QWidget* parent = nullptr);

    // Runs the dialog modally: 0 when a speed was measured, -1 when the
    // computer answered that it could not measure.
    int DoModal();
    int MeasuredSpeed() const { return speed_; }
    int Progress() const;

    void reject() override {}  // Esc and the close box

protected:
    intptr_t OnMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) override;
    void OnTimer(uintptr_t id) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnInitDialog();

    std::function<void(platform::WindowHandle)> start_measurement_;
    QProgressBar* progress_ = nullptr;
    int speed_ = 0;
};
