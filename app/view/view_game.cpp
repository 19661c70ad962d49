#include "app/view/srs2_view.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QResizeEvent>

#include "app/main_frame.h"
#include "app/srs2_app.h"
#include "app/srs2_doc.h"

void CSRS2View::OnUpdate(int) { update(); }

bool CSRS2View::HandlesCommand(int) const { return false; }
bool CSRS2View::IsCommandEnabled(int) { return false; }
bool CSRS2View::IsCommandChecked(int) { return false; }
void CSRS2View::OnCommand(int) {}

intptr_t CSRS2View::OnMessage(uint32_t, uintptr_t, intptr_t) { return 0; }
