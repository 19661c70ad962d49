#include "app/dialogs/problem_select_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "app/dialogs/problem_grid_wnd.h"
#include "platform/dialogs.h"
#include "platform/profile.h"

CProblemSelectDialog::CProblemSelectDialog(QWidget* parent) : QDialog(parent), m_pGrid(new CProblemGridWnd(this)) {
    setWindowTitle(QString::fromUtf8("問題選択"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QString::fromUtf8("下のボタンから問題を選択してください"), this), 0, 0, 1, 2);
    m_pGrid->setFixedSize(GridPixels, GridPixels);
    // The grid's mouse comes through the dialog.
    m_pGrid->setAttribute(Qt::WA_TransparentForMouseEvents);
    grid->addWidget(m_pGrid, 1, 0, 1, 2);
    reset_ = new QPushButton(QString::fromUtf8("リセット(&R)"), this);
    quit_ = new QPushButton(QString::fromUtf8("終了(&Q)"), this);
    grid->addWidget(reset_, 2, 0);
    grid->addWidget(quit_, 2, 1);
    note_ = new QLabel(this);
    grid->addWidget(note_, 3, 0, 1, 2);
    connect(reset_, &QPushButton::clicked, this, [this] { OnReset(); });
    connect(quit_, &QPushButton::clicked, this, [this] { reject(); });
}

void CProblemSelectDialog::OnReset() {
    bool any = false;
    for (int cell = 0; cell < CProblemGridWnd::CellCount; ++cell) any = any || m_pGrid->State(cell) != 0;
    if (!any) return;
    if (platform::Dialogs().MessageBox(this, ResetQuestion, platform::AppTitle,
                                       platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
        return;
    for (int cell = 0; cell < CProblemGridWnd::CellCount; ++cell) m_pGrid->SetState(cell, 0);
    m_pGrid->Redraw();
    m_pGrid->update();
}

void CProblemSelectDialog::OnLButtonDown(int x, int y) {
    const QPoint p = m_pGrid->mapFrom(this, QPoint(x, y));
    if (!m_pGrid->rect().contains(p)) return;
    m_bCapture = 1;
    m_pGrid->OnMouseMove(p.x(), p.y());
}

void CProblemSelectDialog::OnLButtonUp(int x, int y) {
    if (!m_bCapture) return;
    m_bCapture = 0;
    const QPoint p = m_pGrid->mapFrom(this, QPoint(x, y));
    m_pGrid->OnLButtonUp(p.x(), p.y());
}

void CProblemSelectDialog::reject() { done(platform::IDCANCEL); }

void CProblemSelectDialog::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QDialog::mousePressEvent(event);
    const QPoint p = event->position().toPoint();
    OnLButtonDown(p.x(), p.y());
}

void CProblemSelectDialog::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QDialog::mouseReleaseEvent(event);
    const QPoint p = event->position().toPoint();
    OnLButtonUp(p.x(), p.y());
}
