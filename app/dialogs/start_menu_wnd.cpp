#include "app/dialogs/start_menu_wnd.h"

#include <QDialog>
#include <cstring>

#include "app/view_pictures.h"
#include "platform/dialogs.h"
#include "platform/profile.h"

namespace {

constexpr uint8_t BlackSlot = 15;

// Items 0, 2, 10, 11 and 12 respond to the mouse.
bool Responds(int item) { return item == 0 || item == 2 || item == 10 || item == 11 || item == 12; }

bool Holds(const DesignRect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

}  // namespace

CStartMenuWnd::CStartMenuWnd(QWidget* parent) : CDibWnd(parent) {}

CStartMenuWnd::~CStartMenuWnd() = default;

void CStartMenuWnd::SetItemRects(const DesignRect* rects) {
    for (int i = 0; i < ItemCount; ++i) m_rcItem[i] = rects[i];
}

int CStartMenuWnd::LoadBitmaps(const std::string& install_folder) {
    m_pNormal.reset();
    m_pHighlighted.reset();
    m_strLoadError.clear();
    const std::string folder = install_folder + "bitmaps/";
    auto normal = LoadDesignPicture(folder, m_menu.picture + "0.bmp", m_strLoadError);
    auto lit = normal ? LoadDesignPicture(folder, m_menu.picture + "3.bmp", m_strLoadError) : nullptr;
    if (!normal || !lit) {
        platform::Dialogs().MessageBox(this, MissingPictureMessage, platform::AppTitle,
                                       platform::MB_OK | platform::MB_ICONEXCLAMATION);
        return 0;
    }
    // The slots below 118 keep the board view's colours.
    const int next = MergeDibPalette(ColorTable(), *normal, FirstSlot, SlotCount, 0);
    MergeDibPalette(ColorTable(), *lit, FirstSlot, SlotCount, next - FirstSlot);
    for (CDib* dib : {normal.get(), lit.get()}) std::memcpy(dib->Colors(), ColorTable(), 256 * sizeof(RGBQUAD));
    m_pNormal = std::move(normal);
    m_pHighlighted = std::move(lit);
    return 1;
}

int CStartMenuWnd::Redraw() {
    CDib* surface = Surface();
    if (!surface) return 1;
    if (m_pNormal)
        surface->Blt(0, 0, surface->Width(), surface->Height(), *m_pNormal, 0, 0);
    else
        surface->FillRect(0, 0, surface->Width(), surface->Height(), BlackSlot);
    for (int item = 0; item < ItemCount; ++item) DrawButton(item, 0);
    if (m_nStartMenuOption) DrawButton(OptionItem, 1);
    return 1;
}

void CStartMenuWnd::DrawButton(int item, int state) {
    if (item < 0 || item >= ItemCount || !Surface()) return;
    const CDib* picture = state == 0 ? m_pNormal.get() : m_pHighlighted.get();
    if (!picture) return;
    const DesignRect& r = m_rcItem[item];
    Surface()->Blt(r.left, r.top, r.right - r.left, r.bottom - r.top, *picture, r.left, r.top);
}

void CStartMenuWnd::InvalidateItem(int item) {
    const DesignRect& r = m_rcItem[item];
    update(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

int CStartMenuWnd::ItemAt(int x, int y, bool responding) const {
    for (int item = 0; item < ItemCount; ++item)
        if (Holds(m_rcItem[item], x, y)) return !responding || Responds(item) ? item : NoItem;
    return NoItem;
}

void CStartMenuWnd::OnMouseMove(int x, int y) {
    const int item = ItemAt(x, y, true);
    if (item == m_nHoverItem || m_nPressedItem != NoItem) return;
    EnsureSurface();
    if (m_nHoverItem != NoItem && m_nHoverItem != OptionItem) DrawButton(m_nHoverItem, 0);
    m_nHoverItem = item;
    if (item != NoItem && item != OptionItem) DrawButton(item, 1);
    update();
}

void CStartMenuWnd::OnLButtonDown(int, int) {
    if (m_nHoverItem != NoItem) m_nPressedItem = m_nHoverItem;
}

void CStartMenuWnd::OnLButtonUp(int x, int y) {
    const int item = ItemAt(x, y, false);
    if (item != NoItem && item == m_nPressedItem) {
        if (item == OptionItem) {
            m_nStartMenuOption = !m_nStartMenuOption;
            EnsureSurface();
            DrawButton(OptionItem, m_nStartMenuOption ? 1 : 0);
            InvalidateItem(OptionItem);
        } else {
            m_nChosenItem = item;
            if (auto* dialog = dynamic_cast<QDialog*>(window())) dialog->done(platform::IDOK);
        }
    }
    m_nPressedItem = NoItem;
    OnMouseMove(x, y);
}
