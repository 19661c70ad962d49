// Showing 8-bit images: an indexed pixel buffer with its colour table becomes
// a QImage (Format_Indexed8) for a window or an offscreen target, and text is
// drawn into an indexed buffer without smoothing, in one colour index.
#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <string>

namespace platform {

// An 8-bit picture in memory: rows of stride bytes, bottom-up when bottom_up
// (as DIBs are).  colours holds 256 entries of (blue, green, red, unused).
struct IndexedImageRef {
    int width = 0;
    int height = 0;
    int stride = 0;
    uint8_t* bits = nullptr;
    bool bottom_up = true;
    const uint8_t* colours = nullptr;  // 256 x 4 bytes

    uint8_t* Row(int y) const { return bits + static_cast<ptrdiff_t>(bottom_up ? height - 1 - y : y) * stride; }
};

// A copy of the part (sx, sy, w, h) (from the top) as a QImage with the
// picture's colour table.
QImage ToQImage(const IndexedImageRef& image, QRect part = QRect());

// A surface to draw pictures on: a window's painter or an offscreen image.
class Canvas {
public:
    explicit Canvas(QPainter& painter) : painter_(&painter) {}
    // Draws part of an indexed picture 1:1 at (x, y); returns the lines drawn.
    int DrawIndexed(int x, int y, const IndexedImageRef& image, int sx, int sy, int w, int h);
    QPainter& Painter() { return *painter_; }

private:
    QPainter* painter_;
};

// Text placement flags (the subset the program uses).
enum TextFlags : unsigned {
    TextLeft = 0,
    TextCenter = 1,
    TextRight = 2,
    TextVCenter = 4,
    TextSingleLine = 8,
};

// Draws UTF-8 text into the indexed picture within rect, in one colour index,
// without smoothing; the background is left as it is.  The font is the
// family given or, when it is missing, a Japanese font the system has.
void DrawTextIndexed(const IndexedImageRef& image, const QRect& rect, const std::string& text, const QString& family,
                     int pixel_height, bool bold, uint8_t index, unsigned flags);

// A window showing an 8-bit picture 1:1 with its colour table; the picture
// is copied at SetImage (or at Update for the changed part).
class ImageWidget : public QWidget {
public:
    explicit ImageWidget(QWidget* parent = nullptr) : QWidget(parent) {}
    void SetImage(const IndexedImageRef& image);
    // Copies the part again from the picture it was given and repaints it.
    void Update(const IndexedImageRef& image, const QRect& part);
    const QImage& Shown() const { return shown_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QImage shown_;
};

// Name of a Japanese font present on the system ("IPAGothic" when installed).
QString JapaneseFontFamily(bool proportional);

}  // namespace platform
