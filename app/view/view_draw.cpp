#include "app/view/srs2_view.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QResizeEvent>

#include "app/main_frame.h"
#include "app/srs2_app.h"
#include "app/srs2_doc.h"

void CSRS2View::paintEvent(QPaintEvent*) {}
void CSRS2View::resizeEvent(QResizeEvent* event) { QWidget::resizeEvent(event); }

// Interim: the drawing is built in this file.
void CSRS2View::DrawSquare(int, int, bool, bool) {}
void CSRS2View::DrawBoard() {}
void CSRS2View::DrawPieces() {}
void CSRS2View::DrawPlayerNames() {}
void CSRS2View::ShowTebanStatus() {}
void CSRS2View::FlushBackBuffer() { update(); }
void CSRS2View::OnUpdate(int) { update(); }
void CSRS2View::OnReverseBoard() {}
void CSRS2View::OnWindowArrange() {}
