// CDibWnd: a window that shows an 8-bit picture composed in memory (its
// surface) in the colours of its own 256-entry table.  The surface is made at
// the first paint, client-sized, and composed by Redraw; painting converts it
// through the table (what realising the window's palette comes to here).
// The start-menu panel and the problem grid are built on it.
#pragma once

#include <QWidget>
#include <memory>

#include "app/dib.h"

class CDibWnd : public QWidget {
public:
    // The table starts as entry i = (red 0, green i, blue 255 - i), with the
    // display's fixed colours in their slots; no surface yet.
    explicit CDibWnd(QWidget* parent = nullptr);
    ~CDibWnd() override;

    // Composes the whole surface; 1 when done.
    virtual int Redraw() = 0;

    // A new surface of the size, zeroed, and the palette rebuilt from the
    // table (which gets the fixed colours); 1, or 0 with no surface.
    int CreateSurface(int width, int height);
    // The surface at the client size, composed, when there is none yet; false
    // when it cannot be made.
    bool EnsureSurface();

    CDib* Surface() { return m_pSurface.get(); }
    const CDib* Surface() const { return m_pSurface.get(); }
    RGBQUAD* ColorTable() { return m_colorTable; }
    const RGBQUAD* ColorTable() const { return m_colorTable; }
    // Replaces the table by a copy of the 256 entries.
    void SetColorTable(const RGBQUAD* table);
    // The surface as it is shown: each pixel's colour from the table.
    QImage ShownImage() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<CDib> m_pSurface;
    CPalette m_palette;
    RGBQUAD m_colorTable[256] = {};
};
