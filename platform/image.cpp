/*
 * Turns 8-bit indexed pictures into QImages for painting, and writes text into such pictures as
 * palette indexes. ToQImage is the shared step: it clips, copies and colours a part, and its null
 * result tells Canvas and ImageWidget that there is nothing to draw. The widget paints from its
 * own 32-bit copy, so changed source pixels appear only after SetImage or Update. DrawTextIndexed
 * goes the other way and alters the picture's own rows.
 */
#include "platform/image.h"

#include <QFont>
#include <QFontDatabase>
#include <algorithm>
#include <cstdint>
#include <cstring>

namespace platform {

QImage ToQImage(const IndexedImageRef& image, QRect part) {
    const QRect whole(0, 0, image.width, image.height);
    // A null rectangle, of width and height 0, asks for the whole picture.
    part = part.isNull() ? whole : part.intersected(whole);
    if (part.isEmpty() || !image.bits) return QImage();
    QImage out(part.width(), part.height(), QImage::Format_Indexed8);
    QList<QRgb> table(256);
    for (int i = 0; i < 256; ++i) {
        // Each colour takes four bytes, read as blue, green, red, with the fourth ignored. Without
        // a table, index i shows as grey i.
        const uint8_t* c = image.colours ? image.colours + 4 * i : nullptr;
        table[i] = c ? qRgb(c[2], c[1], c[0]) : qRgb(i, i, i);
    }
    out.setColorTable(table);
    // Copied row by row, because QImage pads its scan lines to four bytes and a row's width need
    // not be its stride.
    for (int y = 0; y < part.height(); ++y)
        std::memcpy(out.scanLine(y), image.Row(part.y() + y) + part.x(), static_cast<size_t>(part.width()));
    return out;
}

// Returns the number of rows drawn after clipping, 0 when nothing was.
int Canvas::DrawIndexed(int x, int y, const IndexedImageRef& image, int sx, int sy, int w, int h) {
    // Cut the part to the picture; what is left keeps its place on the
    // surface.  An empty or upside-down part draws nothing.
    if (w <= 0 || h <= 0) return 0;
    // 64-bit sums keep sx + w from overflowing. With sx = -10, w = 50 and x = 100 on a wide
    // picture, columns 0 to 39 remain and are drawn from x = 110.
    const int64_t left = std::max<int64_t>(sx, 0), top = std::max<int64_t>(sy, 0);
    const int64_t right = std::min<int64_t>(int64_t{sx} + w, image.width);
    const int64_t bottom = std::min<int64_t>(int64_t{sy} + h, image.height);
    if (right <= left || bottom <= top) return 0;
    const QImage part = ToQImage(image, QRect(static_cast<int>(left), static_cast<int>(top),
                                              static_cast<int>(right - left), static_cast<int>(bottom - top)));
    if (part.isNull()) return 0;
    painter_->drawImage(QPoint(static_cast<int>(x + (left - sx)), static_cast<int>(y + (top - sy))), part);
    return part.height();
}

// An empty picture leaves shown_ null, and Update then does nothing until a real one is set.
void ImageWidget::SetImage(const IndexedImageRef& image) {
    shown_ = ToQImage(image).convertToFormat(QImage::Format_RGB32);
    resize(shown_.size());
    update();
}

void ImageWidget::Update(const IndexedImageRef& image, const QRect& part) {
    const QImage piece = ToQImage(image, part);
    if (piece.isNull() || shown_.isNull()) return;
    // The same cut as in ToQImage, so the piece lands where it was taken from.
    const QRect r = part.intersected(QRect(0, 0, image.width, image.height));
    QPainter p(&shown_);
    p.drawImage(r.topLeft(), piece);
    p.end();
    update(r);
}

void ImageWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(QPoint(0, 0), shown_);
}

QString JapaneseFontFamily(bool proportional) {
    const QStringList families = QFontDatabase::families();
    // Tried in order of preference, the first installed family winning; with none installed the
    // name is empty.
    const char* wanted[] = {proportional ? "IPAPGothic" : "IPAGothic",
                            "IPAGothic",
                            "IPAPGothic",
                            "IPAexGothic",
                            "Noto Sans CJK JP",
                            "VL Gothic"};
    for (const char* f : wanted)
        if (families.contains(QString::fromLatin1(f))) return QString::fromLatin1(f);
    return QString();
}

void DrawTextIndexed(const IndexedImageRef& image, const QRect& rect, const std::string& text, const QString& family,
                     int pixel_height, bool bold, uint8_t index, unsigned flags) {
    // QRect::intersected turns an upside-down rectangle round; such a
    // rectangle has no area to write in.
    if (rect.width() <= 0 || rect.height() <= 0) return;
    const QRect clip = rect.intersected(QRect(0, 0, image.width, image.height));
    if (clip.isEmpty() || !image.bits || pixel_height <= 0) return;
    // Render white on black into a mask of the rectangle, then set the
    // covered pixels.  NoAntialias keeps the glyph edges hard.
    QImage mask(rect.size(), QImage::Format_RGB32);
    mask.fill(Qt::black);
    {
        // The inner scope ends the painter before the mask's pixels are read.
        QPainter p(&mask);
        QString fam = family;
        if (!QFontDatabase::families().contains(fam)) fam = JapaneseFontFamily(false);
        QFont font(fam);
        font.setPixelSize(pixel_height);
        font.setBold(bold);
        font.setStyleStrategy(QFont::NoAntialias);
        p.setFont(font);
        p.setPen(Qt::white);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        int align = (flags & TextCenter) ? Qt::AlignHCenter : (flags & TextRight) ? Qt::AlignRight : Qt::AlignLeft;
        align |= (flags & TextVCenter) ? Qt::AlignVCenter : Qt::AlignTop;
        if (!(flags & TextSingleLine)) align |= Qt::TextWordWrap;
        p.drawText(QRect(QPoint(0, 0), rect.size()), align, QString::fromStdString(text));
    }
    for (int y = clip.top(); y <= clip.bottom(); ++y) {
        // The mask counts from the rectangle's corner, the picture from its own: with rect.left()
        // at -5, picture column 0 tests mask column 5.
        const QRgb* m = reinterpret_cast<const QRgb*>(mask.constScanLine(y - rect.top()));
        uint8_t* row = image.Row(y);
        // Pixels below half brightness keep what the picture had, so the text has no background.
        for (int x = clip.left(); x <= clip.right(); ++x)
            if (qGray(m[x - rect.left()]) >= 128) row[x] = index;
    }
}

}  // namespace platform
