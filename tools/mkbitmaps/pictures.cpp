/*
 * Draws the bitmaps with QPainter and with per-pixel fills, and returns them as QImages for the
 * caller to process further. DrawLayout and DrawMenu paint opaque pictures back to front, so later
 * shapes cover earlier ones. The clock and piece sheets are first drawn on a transparent layer and
 * then go through Flatten, which turns soft alpha into opaque pixels or a key colour. Text gets
 * its font from RequireFont, which ends the program if the family is absent. Noise depends on
 * coordinates and fixed seeds, so a repeated run gives the same texture. Qt needs its
 * QGuiApplication before fonts are used.
 */
#include "tools/mkbitmaps/pictures.h"

#include <QFontInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace mkbitmaps {

namespace {

constexpr double Pi = 3.14159265358979323846;

// Works per channel and drops alpha, so the result is opaque. Because t is clamped, a weight
// outside 0..1 gives one of the end colours: from 100 to 200, t = 0.25 gives 125 and t = 1.4 gives
// 200.
QColor Mix(const QColor& a, const QColor& b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return QColor(int(std::lround(a.red() + (b.red() - a.red()) * t)),
                  int(std::lround(a.green() + (b.green() - a.green()) * t)),
                  int(std::lround(a.blue() + (b.blue() - a.blue()) * t)));
}

// The factor has two meanings that meet at 1, where the colour is unchanged. Above 1 the excess is
// the share of white mixed in; below 1 it is the share of the colour kept against black. A channel
// of 100 becomes 154 at 1.35 and 55 at 0.55.
QColor Shade(const QColor& c, double f) {
    if (f >= 1) return Mix(c, QColor(255, 255, 255), f - 1);
    return Mix(QColor(0, 0, 0), c, f);
}

// Small deterministic noise, 0..1.
double Noise(int x, int y, int seed) {
    // The casts to unsigned make the multiplications wrap in a defined way, negative coordinates
    // included.
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return double((h ^ (h >> 16)) & 0xffff) / 65535.0;
}

// Straight-grained wood (masame): fine lines running top to bottom, gently
// waving, scaled by the piece size so every board size looks alike.
void FillWood(QImage& img, const QRect& r, const QColor& base, const QColor& grain, double scale, int seed) {
    // The loop writes through raw scan lines, which have no clipping of their own, so the
    // rectangle is cut to the image first.
    QRect c = r.intersected(img.rect());
    for (int y = c.top(); y <= c.bottom(); ++y) {
        // The cast to QRgb requires an image with 32 bits per pixel.
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = c.left(); x <= c.right(); ++x) {
            // Measured from the corner of the unclipped rectangle, so clipping does not shift the
            // grain.
            double u = (x - r.left()) / scale, v = (y - r.top()) / scale;
            // About three stripes per scale unit across; the two sine terms bend them slowly with
            // height, and the seed moves the bends so that surfaces differ.
            double t = u * 3.1 + 0.35 * std::sin(v * 0.55 + seed) + 0.12 * std::sin(v * 1.9 + u * 0.8 + seed * 1.3);
            double stripe = 0.5 + 0.5 * std::sin(t * 2 * Pi);
            double fine = 0.5 + 0.5 * std::sin(t * 2 * Pi * 3.7 + seed);
            // The high powers narrow the broad sine crests to thin lines: halfway up a wave, 0.5
            // to the 6th is under 0.02. The sum stays between about -0.03 and 0.76, and Mix clamps
            // the negative end.
            double k = std::pow(stripe, 6) * 0.55 + std::pow(fine, 8) * 0.18 + (Noise(x, y, seed) - 0.5) * 0.05;
            row[x] = Mix(base, grain, k).rgb();
        }
    }
}

// Raised (or, with sunken, recessed) edge of width w inside the rectangle.
void Bevel(QPainter& p, const QRect& r, const QColor& light, const QColor& dark, int w, bool sunken = false) {
    // Each pass draws a ring one pixel further in. The bottom and right sides come second, so they
    // own the two corner pixels that both colours touch. QRect corners are inclusive, which keeps
    // the rings inside the rectangle.
    for (int i = 0; i < w; ++i) {
        QRect q = r.adjusted(i, i, -i, -i);
        p.setPen(sunken ? dark : light);
        p.drawLine(q.topLeft(), q.topRight());
        p.drawLine(q.topLeft(), q.bottomLeft());
        p.setPen(sunken ? light : dark);
        p.drawLine(q.bottomLeft(), q.bottomRight());
        p.drawLine(q.topRight(), q.bottomRight());
    }
}

// Text as a filled path, centred on (cx, cy) by its ink, not its font box.
void CentredText(QPainter& p, const QString& text, const QFont& font, double cx, double cy, const QColor& ink,
                 double embolden = 0, double sx = 1, double sy = 1) {
    QPainterPath path;
    path.addText(0, 0, font, text);
    QRectF b = path.boundingRect();
    // QTransform applies the last added step first: a point is moved so that the ink centre is at
    // the origin, then scaled, then moved to (cx, cy). In another order, scaling would push the
    // text off its centre.
    QTransform t;
    t.translate(cx, cy);
    t.scale(sx, sy);
    t.translate(-b.center().x(), -b.center().y());
    QPainterPath placed = t.map(path);
    // The pen adds half its width on each side of the outline. The path is already scaled here, so
    // sx and sy do not distort the stroke.
    p.setPen(embolden > 0 ? QPen(ink, embolden, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin) : QPen(Qt::NoPen));
    p.setBrush(ink);
    p.drawPath(placed);
}

// Turns a drawn layer with alpha into opaque pixels over a known background:
// pixels below the cut become the key colour.
QImage Flatten(const QImage& layer, QRgb key, int cut, const QColor* over) {
    // Non-premultiplied pixels are needed because the colour is read apart from alpha: a
    // half-transparent red of 200 would read as about 100 in premultiplied form.
    QImage src = layer.convertToFormat(QImage::Format_ARGB32);
    QImage out(src.size(), QImage::Format_RGB32);
    for (int y = 0; y < src.height(); ++y) {
        const QRgb* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        QRgb* d = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < src.width(); ++x) {
            int a = qAlpha(s[x]);
            // An alpha equal to the cut counts as drawn. With a cut of 40, alpha 39 becomes the
            // key and alpha 40 is kept.
            if (a < cut) {
                d[x] = key;
            } else if (over) {
                QColor ink(qRed(s[x]), qGreen(s[x]), qBlue(s[x]));
                // With a known background the remaining alpha becomes a blend, so edges stay
                // smooth: alpha 128 gives about half ink and half background.
                QRgb c = Mix(*over, ink, a / 255.0).rgb();
                // Flips the lowest blue bit of a drawn pixel that happens to equal the key, which
                // would otherwise turn into a hole. Both alpha bytes are forced to 255 so that
                // only the colour is compared.
                if ((c | 0xff000000u) == (key | 0xff000000u)) c ^= 1;
                d[x] = c;
            } else {
                // With no background the ink is kept at full strength and its alpha dropped, which
                // gives a hard edge.
                QRgb c = qRgb(qRed(s[x]), qGreen(s[x]), qBlue(s[x]));
                if ((c | 0xff000000u) == (key | 0xff000000u)) c ^= 1;
                d[x] = c;
            }
        }
    }
    return out;
}

}  // namespace

QFont RequireFont(const QString& family, int pixel_size, bool bold) {
    QFont f(family);
    // Qt refuses a pixel size of zero or less, so a very small computed size is raised to 1.
    f.setPixelSize(std::max(1, pixel_size));
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    f.setHintingPreference(QFont::PreferNoHinting);
    // QFont accepts unknown names and substitutes another face; QFontInfo tells which family was
    // really matched. The comparison is exact, so a family reported under another spelling also
    // ends the program.
    QFontInfo info(f);
    if (info.family() != family) {
        std::fprintf(stderr, "mkbitmaps: font %s is not installed (got %s); install fonts-ipafont\n",
                     family.toUtf8().constData(), info.family().toUtf8().constData());
        std::exit(1);
    }
    return f;
}

QImage DrawLayout(const Design& d, const Layout& l) {
    // The new image holds undefined pixels until the gradient below has covered all of it.
    QImage img(l.width, l.height, QImage::Format_RGB32);
    const int g = l.g;
    {
        // This painter lives only in its block, as do the next two, so none is active on the image
        // while FillWood writes its pixels directly.
        QPainter p(&img);
        QLinearGradient bg(0, 0, 0, l.height);
        bg.setColorAt(0, Shade(d.backdrop, 1.12));
        bg.setColorAt(1, Shade(d.backdrop, 0.85));
        p.fillRect(img.rect(), bg);
    }

    // Board frame (the margin that carries the coordinates).
    const QRect frame = l.BoardFrame();
    {
        QPainter p(&img);
        p.fillRect(frame, d.frame);
        // The rim grows with the square size but is at least two pixels wide: g = 60 gives 5, g =
        // 30 gives 2.
        Bevel(p, frame, Shade(d.frame, 1.35), Shade(d.frame, 0.55), std::max(2, g / 12));
    }
    // Board surface: wood from one pixel outside the grid, whose outermost
    // ring is the light edge.
    const int X = l.board.x(), Y = l.board.y(), w = l.square_w, h = l.square_h;
    // Nine squares need 9 * w + 1 pixels from first to last line, and one more on each side makes
    // 9 * w + 3. With w = 40 that is 363 pixels, from X - 1 to X + 361.
    const QRect surface(X - 1, Y - 1, 9 * w + 3, 9 * h + 3);
    FillWood(img, surface, d.wood, d.grain, g, 3);
    {
        QPainter p(&img);
        p.setPen(d.bevel);
        // drawRect with a thin pen covers one pixel more than the given width and height, hence
        // the -1 to stay on the surface's outer ring.
        p.drawRect(surface.adjusted(0, 0, -1, -1));
        p.setPen(d.line);
        // Ten lines bound nine squares. They are drawn before antialiasing is switched on, so each
        // stays a crisp single pixel.
        for (int i = 0; i <= 9; ++i) {
            p.drawLine(X + i * w, Y, X + i * w, Y + 9 * h);
            p.drawLine(X, Y + i * h, X + 9 * w, Y + i * h);
        }
        // Star points where the third and sixth lines cross.
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(d.line);
        const double r = 1.6 + l.n * 0.35;
        // The extra 0.5 puts the dot on the middle of the line's pixel, since antialiased
        // coordinates count from pixel edges.
        for (int i : {3, 6})
            for (int j : {3, 6}) p.drawEllipse(QPointF(X + i * w + 0.5, Y + j * h + 0.5), r, r);
    }

    // Piece stands.
    for (int s = 0; s < 2; ++s) {
        QRect r(l.stand[s], QSize(l.StandW(), l.StandH()));
        // Each stand has its own seed, so the two do not show the same grain. The wood goes first
        // because it would overwrite the bevel.
        FillWood(img, r, d.stand_wood, d.stand_grain, g, 11 + s);
        QPainter p(&img);
        Bevel(p, r, Shade(d.stand_wood, 1.25), Shade(d.stand_wood, 0.55), std::max(2, g / 12));
    }

    // No direct pixel writes follow, so one painter serves the rest. Antialiasing stays off until
    // the title plate, which keeps the straight edges sharp.
    QPainter p(&img);
    // Clock panels: a flat face inside a raised rim, so the clock sheet's
    // smoothed digits sit on the colour they were drawn over.
    for (int s = 0; s < 2; ++s) {
        QRect face(l.clock[s], QSize(l.clock_w, l.clock_h));
        // Of the three pixels around the face, the bevel takes the outer two and the dark line
        // below takes the innermost one at the top and left. The face itself keeps the plain panel
        // colour.
        QRect rim = face.adjusted(-3, -3, 3, 3);
        p.fillRect(rim, Shade(d.frame, 0.9));
        Bevel(p, rim, Shade(d.frame, 1.4), Shade(d.frame, 0.5), 2);
        p.fillRect(face, d.panel);
        p.setPen(Shade(d.panel, 0.6));
        p.drawLine(face.topLeft() - QPoint(1, 1), face.topRight() + QPoint(1, -1));
        p.drawLine(face.topLeft() - QPoint(1, 1), face.bottomLeft() + QPoint(-1, 1));
    }
    // Name boxes: paper, black names on it.
    for (int s = 0; s < 2; ++s) {
        QRect r(l.name[s], QSize(l.name_w, l.name_h));
        p.fillRect(r, d.paper);
        p.setPen(d.paper_border);
        // Two nested one-pixel frames; the second is inset by one pixel on every side.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(Shade(d.paper, 0.9));
        p.drawRect(r.adjusted(1, 1, -2, -2));
    }
    // The move list floats over a recessed field.
    p.fillRect(l.kifu, Shade(d.backdrop, 0.7));
    Bevel(p, l.kifu, Shade(d.backdrop, 1.3), Shade(d.backdrop, 0.45), 2, true);
    // Title plate.
    if (l.plate.height() > 8) {
        p.fillRect(l.plate, Shade(d.frame, 0.95));
        Bevel(p, l.plate, Shade(d.frame, 1.35), Shade(d.frame, 0.5), std::max(2, g / 12));
        p.setRenderHint(QPainter::Antialiasing);
        const double cx = l.plate.center().x() + 0.5;
        // The smaller of 19% of the width and 30% of the height, but at least 10. A 200 x 100
        // plate gives min(38, 30) = 30. Four full-width characters at 19% take about 76% of the
        // plate.
        const int big = std::max(10, std::min(l.plate.width() * 19 / 100, l.plate.height() * 30 / 100));
        QFont title = RequireFont("IPAMincho", big);
        QFont sub = RequireFont("IPAMincho", big * 6 / 10);
        const double cy = l.plate.top() + l.plate.height() * 0.42;
        // The dark copy, one pixel down and right, must come first so that the title covers it and
        // only a shadow shows.
        CentredText(p, QStringLiteral("翠嶺将棋"), title, cx + 1, cy + 1, Shade(d.frame, 0.4), big / 30.0);
        CentredText(p, QStringLiteral("翠嶺将棋"), title, cx, cy, d.title, big / 30.0);
        CentredText(p, QStringLiteral("段位戦記"), sub, cx, cy + big * 1.05, Shade(d.title, 0.85));
    }
    return img;
}

QImage DrawTile(const Design& d) {
    // Strands repeat every 4 rows and stitches every 16 pixels both ways. Both divide 64, so these
    // patterns continue when tiles are laid side by side.
    if (d.tile == TileStyle::Tatami) {
        // Rush mat: thin horizontal strands, a stitch every 16 pixels.
        QImage img(64, 64, QImage::Format_RGB32);
        for (int y = 0; y < 64; ++y) {
            // The four rows of a strand get the values 0.5, 1, 0.5 and 0, which makes it look
            // round.
            double strand = 0.5 + 0.5 * std::sin((y % 4) / 4.0 * 2 * Pi);
            for (int x = 0; x < 64; ++x) {
                // Dividing x by 3 gives three neighbouring pixels the same noise, so the flecks
                // lie along the strand. The weight stays between 0.125 and 0.875.
                double k = 0.25 + strand * 0.5 + (Noise(x / 3, y, 5) - 0.5) * 0.25;
                // Every 8 rows the stitches shift by half their spacing: rows 0 to 7 have them at
                // x = 0, 16, 32 and 48, rows 8 to 15 at 8, 24, 40 and 56.
                bool stitch = ((x + (y / 8 % 2) * 8) % 16) == 0;
                QColor c = Mix(d.tile_a, d.tile_b, k);
                if (stitch) c = Shade(c, 0.8);
                img.setPixel(x, y, c.rgb());
            }
        }
        return img;
    }
    // Blue waves (seigaiha): rows of concentric half circles.
    const int R = 16;
    // One full period: circles stand 2 * R apart, and the pattern repeats after two rows of R / 2
    // each, so the 32 x 16 tile joins on all sides.
    QImage img(2 * R, R, QImage::Format_RGB32);
    img.fill(d.tile_a);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Rows run from above the tile to below it, so circles centred outside still add their arcs.
    // Going downwards matters: each row covers the lower parts of the one above, leaving the wave
    // shape.
    for (int j = -2; j <= 4; ++j) {
        const double cy = j * R / 2.0;
        const double off = (j & 1) ? R : 0;
        for (int i = -1; i <= 2; ++i) {
            const double cx = i * 2.0 * R + off;
            for (int ring = 0; ring < 4; ++ring) {
                // Radii 16, 12, 8 and 4, largest first; in the other order the big disc would hide
                // the smaller ones.
                double r = R - ring * R / 4.0;
                p.setPen(Qt::NoPen);
                p.setBrush(ring % 2 == 0 ? d.tile_b : d.tile_a);
                p.drawEllipse(QPointF(cx, cy), r, r);
            }
        }
    }
    return img;
}

// Builds three strips of height row_h: labels, large digits with their signs, and small digits.
// Code that cuts glyphs out of the sheet must use the same cell numbers and widths as here.
QImage DrawClockSheet(const Design& d, const Layout& l) {
    const int R = l.row_h, D = l.large_w, S = l.small_w, L = l.label_w, K = l.marker_w, P = l.period_w;
    // Wide enough for the longest strip. The large one uses cells 0 to 13: ten digits, slash,
    // colon, period mark and marker. The small one leaves cell 10 empty and has its colon in cell
    // 11.
    const int width = std::max({5 * L, 14 * D, 12 * S});
    QImage layer(width, 3 * R, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    QPainter p(&layer);
    p.setRenderHint(QPainter::Antialiasing);
    const int font_px = R - 2;
    QFont label_font = RequireFont("IPAGothic", font_px);
    QFont large = RequireFont("IPAGothic", font_px, true);
    // Whole-number arithmetic: with a row height of 20 the large font is 18 pixels and this one
    // 14.
    QFont small = RequireFont("IPAGothic", font_px * 80 / 100, true);
    const QString labels[5] = {QStringLiteral("今回"), QStringLiteral("合計"), QStringLiteral("残り"),
                               QStringLiteral("秒読"), QStringLiteral("考慮")};
    for (int k = 0; k < 5; ++k) CentredText(p, labels[k], label_font, k * L + L / 2.0, R / 2.0, d.label);
    for (int k = 0; k < 10; ++k) {
        CentredText(p, QString::number(k), large, k * D + D / 2.0, R + R / 2.0, d.digit, 0.3);
        CentredText(p, QString::number(k), small, k * S + S / 2.0, 2 * R + R / 2.0, d.digit, 0.2);
    }
    CentredText(p, QStringLiteral("/"), large, 10 * D + D / 2.0, R + R / 2.0, d.label);
    // Colons are drawn half a cell wide.
    CentredText(p, QStringLiteral(":"), large, 11 * D + D / 4.0, R + R / 2.0, d.digit, 0.3);
    // Centred a quarter cell in, so that the glyph lies in the left half of cell 11.
    CentredText(p, QStringLiteral(":"), small, 11 * S + S / 4.0, 2 * R + R / 2.0, d.digit, 0.2);
    // Period mark: a lit dot; marker: a small triangle pointing at the row.
    p.setPen(Qt::NoPen);
    p.setBrush(d.digit);
    // The dot scales with the period width: P = 7 gives 3, drawn at 0.8 of that as a radius of
    // 2.4.
    const double pr = std::max(1.5, (P - 1) / 2.0);
    p.drawEllipse(QPointF(12 * D + P / 2.0, R + R / 2.0), pr * 0.8, pr * 0.8);
    p.setBrush(d.marker);
    QPolygonF tri;
    // The height is limited by both the marker width and half the row. K = 10 and R = 20 give a
    // height of 8, with the tip 7 pixels to the right of the base.
    const double mx = 13 * D + 1, my = R + R / 2.0, mh = std::min(K - 2.0, R * 0.5);
    tri << QPointF(mx, my - mh / 2) << QPointF(mx + std::max(2.0, K - 3.0), my) << QPointF(mx, my + mh / 2);
    p.drawPolygon(tri);
    // Painting has to be finished before Flatten reads the layer.
    p.end();
    // The low cut keeps most of the soft glyph rims, blended over the same panel colour that
    // DrawLayout puts under the clocks.
    return Flatten(layer, ClockKey, 40, &d.panel);
}

namespace {

struct Face {
    QString text;  // one or two characters
    bool red;
    double size;  // height factor of the piece
};

// The column must be 0 to 15, as it indexes the tables directly. Columns from 9 up are drawn in
// red. Columns 0 and 13 have no text; DrawPiece leaves 0 transparent and would draw 13 as a blank
// piece.
Face FaceOf(const PieceSet& set, int column, int row, int g) {
    // Columns 9 to 15 repeat the heights of 1 to 7, so a piece keeps its size when its face
    // changes.
    static const double FaceHeights[16] = {0,   0.88, 0.90, 0.92, 0.95, 0.95, 0.97, 0.97,
                                           1.0, 0.88, 0.90, 0.92, 0.95, 0.95, 0.97, 0.97};
    // Below 48 pixels even a two-character set falls back to single characters.
    const bool two = set.two_characters && g >= 48;
    static const char* const OneCharacterFaces[16] = {"",   "歩", "香", "桂", "銀", "金", "角", "飛",
                                                      "玉", "と", "杏", "圭", "全", "",   "馬", "龍"};
    static const char* const TwoCharacterFaces[16] = {"",     "歩兵", "香車", "桂馬", "銀将", "金将", "角行", "飛車",
                                                      "玉将", "と金", "成香", "成桂", "成銀", "",     "龍馬", "龍王"};
    QString text = QString::fromUtf8(two ? TwoCharacterFaces[column] : OneCharacterFaces[column]);
    // The upper hand's king is 王, as in a real set.
    if (column == 8 && row == 1) text = two ? QStringLiteral("王将") : QStringLiteral("王");
    // Replaces the table's two-character text for this column, so DrawPiece takes its
    // one-character branch.
    if (two && column == 9) text = QStringLiteral("と");
    return Face{text, column >= 9, FaceHeights[column]};
}

QImage DrawPiece(const PieceSet& set, int column, int row, int g) {
    QImage cell(g, g, QImage::Format_ARGB32_Premultiplied);
    cell.fill(Qt::transparent);
    if (column == 0) return cell;
    Face face = FaceOf(set, column, row, g);
    QPainter p(&cell);
    p.setRenderHint(QPainter::Antialiasing);
    // Two pixels are held back so that the outline of the tallest piece has room in the cell.
    const double H = (g - 2) * face.size;
    const double Wb = H * 0.86;
    const double cx = g / 2.0;
    const double top = (g - H) / 2.0 + 0.3;
    const double bottom = top + H;
    const double shoulder_y = top + 0.24 * H;
    // Half-widths at the shoulder and at the base. For g = 50 and a size of 1.0, H is 48 and Wb
    // 41.3, giving about 17.8 and 20.6.
    const double s = 0.43 * Wb, b = 0.5 * Wb;
    QPainterPath pent;
    pent.moveTo(cx, top);
    pent.lineTo(cx + s, shoulder_y);
    pent.lineTo(cx + b, bottom);
    pent.lineTo(cx - b, bottom);
    pent.lineTo(cx - s, shoulder_y);
    pent.closeSubpath();

    QLinearGradient grad(cx - b, top, cx + b, bottom);
    grad.setColorAt(0, set.face_light);
    grad.setColorAt(1, set.face_dark);
    const double edge = g < 40 ? 1.0 : g < 56 ? 1.4 : 1.8;
    p.setPen(QPen(set.edge, edge, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(grad);
    p.drawPath(pent);
    if (g >= 40) {
        // Light along the upper left edges, as if lit from there.
        QPainterPath hi;
        // Moves the highlight inside the outline: with an edge of 1.4 it lies about two pixels in.
        // The path ends under the tip, so the right side stays unlit.
        const double in = edge + 0.6;
        hi.moveTo(cx - b + in * 1.1, bottom - in);
        hi.lineTo(cx - s + in, shoulder_y + in * 0.4);
        hi.lineTo(cx, top + in * 1.6);
        p.setPen(QPen(Mix(set.face_light, QColor(255, 255, 255), 0.5), 1.0));
        p.setBrush(Qt::NoBrush);
        p.drawPath(hi);
    }

    if (!face.text.isEmpty()) {
        const QColor ink = face.red ? QColor(200, 26, 22) : QColor(26, 16, 8);
        // The stroke thickens with the piece but never falls below 0.45, which keeps small
        // characters readable.
        const double bold = std::max(0.45, H * 0.028);
        if (face.text.size() == 1) {
            QFont f = RequireFont(set.font, int(std::lround(H * 0.64)));
            CentredText(p, face.text, f, cx, top + H * 0.60, ink, bold, 0.94, 1.0);
        } else {
            // At 0.36 H squeezed to 0.92, a character is about 0.33 H high. The centres are 0.34 H
            // apart, so the two just fit above each other.
            QFont f = RequireFont(set.font, int(std::lround(H * 0.36)));
            CentredText(p, face.text.left(1), f, cx, top + H * 0.44, ink, bold * 0.8, 1.0, 0.92);
            CentredText(p, face.text.mid(1, 1), f, cx, top + H * 0.78, ink, bold * 0.8, 1.0, 0.92);
        }
    }
    // The painter must let go of the cell before it is replaced by its mirrored copy.
    p.end();
    // Mirroring both ways is a half turn. Both rows are therefore drawn upright with the same
    // code, and the lower row's light and shadow turn with the piece.
    if (row == 1) cell = cell.mirrored(true, true);
    return cell;
}

}  // namespace

QImage DrawPieceSheet(const PieceSet& set, int n) {
    const int g = PieceSize(n);
    QImage layer(16 * g, 2 * g, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    QPainter p(&layer);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    // Column 0 is skipped and stays transparent, so Flatten fills it with the key colour.
    for (int row = 0; row < 2; ++row)
        for (int col = 1; col < 16; ++col) p.drawImage(col * g, row * g, DrawPiece(set, col, row, g));
    p.end();
    // No single background is given here, so an edge pixel with at least about half coverage
    // becomes solid and the rest becomes the key.
    return Flatten(layer, PieceKey, 128, nullptr);
}

// The background is painted once and copied, so the two pictures can differ only at the buttons
// and the check box.
std::pair<QImage, QImage> DrawMenu(const Design& d, const MenuLayout& m) {
    QImage base(m.width, m.height, QImage::Format_RGB32);
    {
        QPainter p(&base);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient bg(0, 0, 0, m.height);
        bg.setColorAt(0, d.menu_top);
        bg.setColorAt(1, d.menu_bottom);
        p.fillRect(base.rect(), bg);
        // A large faint character behind everything.
        QFont water = RequireFont("IPAMincho", m.height * 9 / 10);
        CentredText(p, QStringLiteral("将"), water, m.width * 0.80, m.height * 0.58, Mix(d.menu_top, d.accent, 0.10));
        QFont title = RequireFont("IPAMincho", 54);
        QFont sub = RequireFont("IPAPGothic", 21);
        CentredText(p, QStringLiteral("翠嶺将棋２"), title, m.width / 2.0 + 2, 62 + 2, d.menu_bottom, 1.2);
        CentredText(p, QStringLiteral("翠嶺将棋２"), title, m.width / 2.0, 62, d.accent, 1.2);
        CentredText(p, QStringLiteral("Olva 段位戦記"), sub, m.width / 2.0, 112, d.button_text);
        p.setPen(QPen(Mix(d.accent, d.menu_top, 0.5), 1));
        // The half-pixel height centres the line on one pixel row; at a whole number, antialiasing
        // would spread it over two.
        p.drawLine(QPointF(m.width * 0.2, 134.5), QPointF(m.width * 0.8, 134.5));
    }
    QImage normal = base.copy(), lit = base.copy();
    // Indexed like m.items, so the order must match the menu layout. A button whose caption is
    // empty would be drawn without text.
    const QString captions[13] = {QStringLiteral("通常対局"),
                                  {},
                                  QStringLiteral("道場で対局"),
                                  {},
                                  {},
                                  {},
                                  {},
                                  {},
                                  {},
                                  {},
                                  QStringLiteral("設定"),
                                  QStringLiteral("終了"),
                                  {}};
    QFont button_font = RequireFont("IPAGothic", 20, true);
    QFont small = RequireFont("IPAGothic", 14);
    for (int pass = 0; pass < 2; ++pass) {
        QImage& img = pass == 0 ? normal : lit;
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        for (int k = 0; k < 12; ++k) {
            if (m.items[k].isEmpty()) continue;
            // The inset leaves room for the highlighted outline, which is 2 pixels wide and
            // reaches 1 pixel beyond the path.
            QRectF r = QRectF(m.items[k]).adjusted(1.5, 1.5, -1.5, -1.5);
            QLinearGradient fill(r.topLeft(), r.bottomLeft());
            QColor c = pass == 0 ? d.button : d.button_lit;
            fill.setColorAt(0, Shade(c, 1.25));
            fill.setColorAt(1, Shade(c, 0.8));
            p.setPen(QPen(pass == 0 ? Shade(d.button, 0.6) : d.accent, pass == 0 ? 1.0 : 2.0));
            p.setBrush(fill);
            p.drawRoundedRect(r, 8, 8);
            CentredText(p, captions[k], button_font, r.center().x(), r.center().y(), d.button_text);
        }
        // Item 12: the start-menu option, a check box; the highlighted
        // picture shows it ticked.
        const QRect r = m.items[12];
        // Item 12 is drawn without a test for emptiness, so the layout has to give it a real
        // rectangle.
        const QRectF box(r.left() + 6.5, r.top() + 6.5, 15, 15);
        p.setPen(QPen(d.button_text, 1.2));
        p.setBrush(Shade(d.menu_bottom, 1.1));
        p.drawRect(box);
        if (pass == 1) {
            QPainterPath tick;
            tick.moveTo(box.left() + 3, box.center().y());
            tick.lineTo(box.left() + 6.5, box.bottom() - 3);
            tick.lineTo(box.right() - 2.5, box.top() + 3);
            p.setPen(QPen(d.accent, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPath(tick);
        }
        // CentredText wants a centre, so the caption is measured first to make its left edge start
        // 10 pixels after the box. For a 200-pixel text the centre lies 110 pixels to the right.
        QPainterPath t;
        t.addText(0, 0, small, QStringLiteral("起動時にこのメニューを表示する"));
        QRectF tb = t.boundingRect();
        CentredText(p, QStringLiteral("起動時にこのメニューを表示する"), small, box.right() + 10 + tb.width() / 2,
                    box.center().y(), d.button_text);
    }
    return {normal, lit};
}

}  // namespace mkbitmaps
