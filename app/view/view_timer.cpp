#include "app/view/srs2_view.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QResizeEvent>

#include "app/main_frame.h"
#include "app/srs2_app.h"
#include "app/srs2_doc.h"

void CSRS2View::OnTimer(uintptr_t) {}
