#include "app/view/srs2_view.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPointer>
#include <QResizeEvent>

#include "app/main_frame.h"
#include "app/srs2_app.h"
#include "app/srs2_doc.h"

CSRS2View::CSRS2View(CSRS2App& app, CSRS2Doc& doc, CMainFrame* frame, QWidget* parent)
    : QWidget(parent), app_(app), doc_(doc), frame_(frame) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The document outlives the view: a hint after the view is gone is dropped.
    doc_.AddView([view = QPointer<CSRS2View>(this)](int hint) {
        if (view) view->OnUpdate(hint);
    });
}

CSRS2View::~CSRS2View() = default;

GameData& CSRS2View::Game() { return doc_.Game(); }

void CSRS2View::SetPaneText(int pane, const std::string& text) {
    if (frame_) frame_->SetPaneText(pane, QString::fromStdString(text));
}
