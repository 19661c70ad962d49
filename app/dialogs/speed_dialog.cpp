#include "app/dialogs/speed_dialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

CSpeedDialog::CSpeedDialog(std::function<void(platform::WindowHandle)> start_measurement, QWidget* parent)
    : QDialog(parent), start_measurement_(std::move(start_measurement)) {
    setWindowTitle(QString::fromUtf8("速度計測"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(QString::fromUtf8("道場破りの設定のために、\nコンピュータの速度を測定しています。\n\n"
                                              "計測には最大で30秒ほどかかりますので、\nしばらくお待ちください。"),
                            this);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    progress_ = new QProgressBar(this);
    progress_->setTextVisible(false);
    layout->addWidget(progress_);
}

int CSpeedDialog::DoModal() {
    OnInitDialog();
    return exec();
}

int CSpeedDialog::Progress() const { return progress_->value(); }

void CSpeedDialog::OnInitDialog() {
    progress_->setRange(0, ProgressSteps);
    progress_->setValue(0);
    SetTimer(ProgressTimer, 1000);
    if (start_measurement_) start_measurement_(Handle());
}

void CSpeedDialog::OnTimer(uintptr_t id) {
    if (id == ProgressTimer && progress_->value() < ProgressSteps) progress_->setValue(progress_->value() + 1);
}

intptr_t CSpeedDialog::OnMessage(uint32_t message, uintptr_t wparam, intptr_t) {
    if (message != WM_SPEEDMEASURED) return 0;
    KillTimer(ProgressTimer);
    // 0 or less: the computer could not measure; the dialog closes all the
    // same, as closed by the program, and keeps no speed.
    const int speed = static_cast<int>(static_cast<intptr_t>(wparam));
    speed_ = speed > 0 ? speed : 0;
    done(speed > 0 ? 0 : -1);
    return 0;
}

void CSpeedDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape: event->accept(); return;
    default: QDialog::keyPressEvent(event);
    }
}
