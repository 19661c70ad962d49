#include "app/view/srs2_view.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QResizeEvent>

#include "app/main_frame.h"
#include "app/srs2_app.h"
#include "app/srs2_doc.h"

bool CSRS2View::HandlesCommand(int) const { return false; }
bool CSRS2View::IsCommandEnabled(int) { return false; }
bool CSRS2View::IsCommandChecked(int) { return false; }
void CSRS2View::OnCommand(int) {}

intptr_t CSRS2View::OnMessage(uint32_t, uintptr_t, intptr_t) { return 0; }

bool CSRS2View::TrySetBusy() {
    if (m_bBusy) return false;
    std::lock_guard lock(m_csBusy);
    if (m_bBusy) return false;
    m_bBusy = 1;
    return true;
}

void CSRS2View::ClearBusy() {
    std::lock_guard lock(m_csBusy);
    m_bBusy = 0;
}

// Interim: the game's road is built in this file.
int CSRS2View::ApplyMove(const KifuMove&, int, int) { return 0; }
void CSRS2View::OnTurnChanged() {}
void CSRS2View::OnTimeUp() {}
int CSRS2View::SetMode(int mode) {
    Game().mode = mode;
    return (mode & 0xf) <= 3 ? 1 : 0;
}
