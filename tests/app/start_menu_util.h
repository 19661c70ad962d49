// Helpers of the start-menu tests: the design data and pictures the build
// made, the centre of an item's rectangle, synthetic mouse events to a
// widget, and comparisons of a panel's surface with its pictures.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPoint>
#include <QWidget>
#include <filesystem>
#include <string>

#include "app/design_data.h"
#include "app/dialogs/start_menu_wnd.h"
#include "app/dib.h"

namespace start_menu_test {

// The install folder of the build (its data/ and bitmaps/), with its "/".
inline std::string BuiltInstallFolder() { return std::string(SR_BIN_DIR) + "/"; }

inline QPoint Centre(const DesignRect& r) { return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

inline void SendMouse(QWidget& w, QEvent::Type type, QPoint p, Qt::MouseButtons held = Qt::NoButton) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    if (type == QEvent::MouseButtonPress) held |= Qt::LeftButton;
    if (type == QEvent::MouseButtonRelease) held &= ~Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent e(type, QPointF(p), QPointF(w.mapToGlobal(p)), button, held, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

inline void MoveTo(QWidget& w, QPoint p) { SendMouse(w, QEvent::MouseMove, p); }

// As the user clicks: the mouse comes to the point, goes down and up there.
inline void Click(QWidget& w, QPoint p) {
    MoveTo(w, p);
    SendMouse(w, QEvent::MouseButtonPress, p);
    SendMouse(w, QEvent::MouseButtonRelease, p);
}

// Whether the surface's pixels in the rectangle are the picture's at the same
// place (colour indexes: both share the panel's table).
inline bool SameIn(const CDib& surface, const CDib& picture, const DesignRect& r) {
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            uint8_t a = 0, b = 0;
            if (!surface.GetPixel(x, y, a) || !picture.GetPixel(x, y, b) || a != b) return false;
        }
    return true;
}

// Whether the surface shows item lit and every other pixel as the normal picture.
inline bool ShowsOnlyLit(const CStartMenuWnd& panel, int lit_item) {
    const CDib* s = panel.Surface();
    if (!s || !panel.NormalPicture() || !panel.HighlightedPicture()) return false;
    for (int y = 0; y < s->Height(); ++y)
        for (int x = 0; x < s->Width(); ++x) {
            const bool lit = lit_item >= 0 && x >= panel.ItemRect(lit_item).left &&
                             x < panel.ItemRect(lit_item).right && y >= panel.ItemRect(lit_item).top &&
                             y < panel.ItemRect(lit_item).bottom;
            uint8_t a = 0, b = 0;
            s->GetPixel(x, y, a);
            (lit ? panel.HighlightedPicture() : panel.NormalPicture())->GetPixel(x, y, b);
            if (a != b) return false;
        }
    return true;
}

inline std::filesystem::path ArtefactPath(const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(SR_BIN_DIR).parent_path() / "tests" / "artefacts";
    std::filesystem::create_directories(dir);
    return dir / name;
}

}  // namespace start_menu_test
