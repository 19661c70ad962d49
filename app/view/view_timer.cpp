#include "app/view/srs2_view.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QResizeEvent>

#include "app/main_frame.h"
#include "app/srs2_app.h"
#include "app/srs2_doc.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

void CSRS2View::OnTimer(uintptr_t) {}

// Interim until the clocks are built: no timer runs.
int CSRS2View::ControlTimer(int command) { return command >= 0 && command <= 11 ? 0 : -1; }

// Interim notice box: the caption, the text and one button per label.
int CSRS2View::ShowNotice(const std::string& caption, const std::string& text, const std::string& buttons, int, int,
                          int) {
    if (m_pNoticeBox) return -1;
    QDialog box(this);
    box.setWindowTitle(QString::fromStdString(caption));
    auto* layout = new QVBoxLayout(&box);
    layout->addWidget(new QLabel(QString::fromStdString(text)));
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    int index = 0;
    for (const QString& label : QString::fromStdString(buttons).split('\n')) {
        auto* button = new QPushButton(label);
        row->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, &box, [&box, index] { box.done(100 + index); });
        ++index;
    }
    m_pNoticeBox = &box;
    const int result = box.exec();
    m_pNoticeBox = nullptr;
    return result >= 100 ? result - 100 : (result == QDialog::Rejected && index > 1 ? 1 : -1);
}

int CSRS2View::ShowNoticeCentred(const std::string& caption, const std::string& text, const std::string& buttons) {
    return ShowNotice(caption, text, buttons, 0, -1, -1);
}
