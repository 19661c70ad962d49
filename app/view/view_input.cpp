#include "app/view/srs2_view.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QResizeEvent>

#include "app/main_frame.h"
#include "app/srs2_app.h"
#include "app/srs2_doc.h"

void CSRS2View::mousePressEvent(QMouseEvent* event) { QWidget::mousePressEvent(event); }
void CSRS2View::mouseReleaseEvent(QMouseEvent* event) { QWidget::mouseReleaseEvent(event); }
void CSRS2View::mouseDoubleClickEvent(QMouseEvent* event) { QWidget::mouseDoubleClickEvent(event); }
void CSRS2View::mouseMoveEvent(QMouseEvent* event) { QWidget::mouseMoveEvent(event); }
void CSRS2View::keyPressEvent(QKeyEvent* event) { QWidget::keyPressEvent(event); }
void CSRS2View::focusOutEvent(QFocusEvent* event) { QWidget::focusOutEvent(event); }
