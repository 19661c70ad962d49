#include "app/view/srs2_view.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include "app/design_data.h"
#include "app/main_frame.h"
#include "app/srs2_app.h"
#include "app/srs2_doc.h"
#include "platform/dialogs.h"
#include "platform/image.h"
#include "records/game_data.h"

namespace {

const char NoMemoryMessage[] = "メモリが確保できません";

}  // namespace

void CSRS2View::ShowDrawMessage(const std::string& text, unsigned flags) {
    m_strDrawMessage = text;
    platform::Dialogs().MessageBox(this, text, platform::AppTitle, flags);
}

void CSRS2View::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    if (!m_pBackBuffer) {
        painter.fillRect(rect(), palette().window());
        return;
    }
    painter.setClipRegion(event->region());
    platform::Canvas canvas(painter);
    m_pBackBuffer->Draw(canvas, 0, 0);
}

void CSRS2View::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (width() <= 0 || height() <= 0) return;
    const int old_size = m_nSizeIndex;
    ChooseLayout();
    if (!m_pDesign) return;
    if (m_nSizeIndex != old_size) LoadBitmaps();
    CreateBackBuffer();
}

int CSRS2View::ChooseLayout() {
    m_pDesign = ViewPictures::ChooseLayout(App().Designs(), Game().board_design, width(), height(), m_nSizeIndex);
    if (m_pDesign)
        ::LayoutStands(m_pDesign->current, ViewPictures::PieceSize(m_nSizeIndex), m_bNormalOrientation != 0, m_rcStand);
    return 0;
}

int CSRS2View::LoadBitmaps() {
    ChooseLayout();
    if (!m_pDesign) return 0;
    std::string message;
    if (!m_pictures.Load(App().InstallFolder(), App().Designs(), *m_pDesign, Game().piece_set, m_nSizeIndex, message)) {
        ShowDrawMessage(message, platform::MB_OK | platform::MB_ICONEXCLAMATION);
        return 0;
    }
    m_strDrawMessage.clear();
    return 1;
}

int CSRS2View::CreateBackBuffer() {
    const int w = width(), h = height();
    if (w <= 0 || h <= 0) return 0;
    auto back = std::make_unique<CDib>();
    if (back->Create(w, h) != 1) {
        ShowDrawMessage(NoMemoryMessage, platform::MB_OK | platform::MB_ICONEXCLAMATION);
        return 0;
    }
    m_pBackBuffer = std::move(back);
    DrawPieces();
    return 1;
}

// Interim: the whole board through the composer until the parts are drawn
// one by one.
void CSRS2View::DrawPieces() {
    if (!m_pDesign || !m_pBackBuffer || !m_pictures.Pieces()) return;
    ComposeBoard(*m_pBackBuffer, m_pictures, m_pDesign->current, m_nSizeIndex, Game().position().board(),
                 m_bNormalOrientation != 0);
}

void CSRS2View::DrawSquare(int, int, bool, bool) {}
void CSRS2View::DrawBoard() {}
void CSRS2View::DrawPlayerNames() {}
void CSRS2View::ShowTebanStatus() {}
void CSRS2View::FlushBackBuffer() { update(); }

void CSRS2View::OnUpdate(int hint) {
    if (hint & CSRS2Doc::HintBoard) DrawPieces();
    update();
}

void CSRS2View::OnReverseBoard() {}
void CSRS2View::OnWindowArrange() {}
