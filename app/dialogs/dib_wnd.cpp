#include "app/dialogs/dib_wnd.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <cstring>

#include "platform/image.h"

CDibWnd::CDibWnd(QWidget* parent) : QWidget(parent) {
    for (int i = 0; i < 256; ++i)
        m_colorTable[i] = RGBQUAD{static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i), 0, 0};
    CPalette temporary;
    CreateIdentityPalette(temporary, m_colorTable);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CDibWnd::~CDibWnd() = default;

void CDibWnd::SetColorTable(const RGBQUAD* table) { std::memcpy(m_colorTable, table, sizeof m_colorTable); }

int CDibWnd::CreateSurface(int width, int height) {
    auto surface = std::make_unique<CDib>();
    if (surface->Create(width, height) != 1) return 0;
    CPalette palette;
    if (!CreateIdentityPalette(palette, m_colorTable)) return 0;
    m_palette = palette;
    std::memcpy(surface->Colors(), m_colorTable, sizeof m_colorTable);
    m_pSurface = std::move(surface);
    return 1;
}

bool CDibWnd::EnsureSurface() {
    if (m_pSurface) return true;
    if (!CreateSurface(width(), height())) return false;
    Redraw();
    return true;
}

QImage CDibWnd::ShownImage() const {
    if (!m_pSurface) return {};
    platform::IndexedImageRef shown = DibImageRef(*m_pSurface);
    shown.colours = reinterpret_cast<const uint8_t*>(m_colorTable);
    return platform::ToQImage(shown);
}

void CDibWnd::paintEvent(QPaintEvent* event) {
    // A surface that cannot be made leaves the window unpainted.
    if (!EnsureSurface()) return;
    std::memcpy(m_pSurface->Colors(), m_colorTable, sizeof m_colorTable);
    QPainter painter(this);
    painter.setClipRegion(event->region());
    platform::Canvas canvas(painter);
    m_pSurface->Draw(canvas, 0, 0);
}
