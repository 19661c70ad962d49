// Indexed pictures on Qt: conversion to images, the canvas's partial
// draws and its unsmoothed text.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <vector>

#include "platform/image.h"
#include "platform/qt_app.h"

namespace {

// Owns the pixel bytes and the colour table. Ref() hands out a view that points into both, so the
// Picture must outlive the view, and bits must not be resized while a view is in use.
struct Picture {
    int w, h, stride;
    std::vector<uint8_t> bits;
    uint8_t colours[1024];
    platform::IndexedImageRef Ref() { return {w, h, stride, bits.data(), true, colours}; }
};

// Each row is padded to a multiple of four bytes: a width of 5 gives (5 + 3) & ~3 = 8, so a 5 by 3
// picture takes 24 bytes and code that confuses width with stride reads the wrong pixels. The
// table gives each index a colour of its own with unequal channels, so a swap of red and blue
// shows up.
Picture MakePicture(int w, int h) {
    Picture p{w, h, (w + 3) & ~3, {}, {}};
    p.bits.assign(static_cast<size_t>(p.stride * h), 0);
    for (int i = 0; i < 256; ++i) {
        p.colours[4 * i] = static_cast<uint8_t>(i);            // blue
        p.colours[4 * i + 1] = static_cast<uint8_t>(255 - i);  // green
        p.colours[4 * i + 2] = 9;                              // red
        p.colours[4 * i + 3] = 0;
    }
    return p;
}

TEST(Image, IndexedPicturesBecomeQImagesTopRowFirst) {
    Picture p = MakePicture(5, 3);
    p.Ref().Row(0)[1] = 7;  // top row
    p.Ref().Row(2)[4] = 200;
    const QImage img = platform::ToQImage(p.Ref());
    ASSERT_EQ(img.format(), QImage::Format_Indexed8);
    EXPECT_EQ(img.width(), 5);
    EXPECT_EQ(img.pixelIndex(1, 0), 7);
    // Table entry 7 is blue 7, green 255 - 7 = 248 and red 9.
    EXPECT_EQ(img.pixel(1, 0), qRgb(9, 248, 7));
    EXPECT_EQ(img.pixelIndex(4, 2), 200);
    // Ten columns and rows are asked for from (3, 1), but only columns 3 to 4 and rows 1 to 2
    // exist, which leaves 2 by 2. Pixel (1, 1) of the part is therefore source pixel (4, 2), set
    // to 200 above.
    const QImage part = platform::ToQImage(p.Ref(), QRect(3, 1, 10, 10));  // clipped
    EXPECT_EQ(part.size(), QSize(2, 2));
    EXPECT_EQ(part.pixelIndex(1, 1), 200);
    // Column 6 lies past the last column, 4, so nothing is left after clipping and the image is
    // null.
    EXPECT_TRUE(platform::ToQImage(p.Ref(), QRect(6, 0, 2, 2)).isNull());
}

TEST(Image, TextIsDrawnUnsmoothedInOneIndexInsideItsRectangle) {
    platform::EnsureApplication();
    Picture p = MakePicture(60, 30);
    // A uniform 3 under text of index 15 makes a blended edge pixel visible as a third value.
    std::fill(p.bits.begin(), p.bits.end(), 3);
    platform::DrawTextIndexed(p.Ref(), QRect(5, 2, 40, 24), "先手", platform::JapaneseFontFamily(false), 20, false, 15,
                              platform::TextCenter | platform::TextVCenter);
    int inked = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x) {
            const uint8_t v = p.Ref().Row(y)[x];
            ASSERT_TRUE(v == 3 || v == 15) << "smoothed pixel " << int(v);  // two values only
            if (v == 15) {
                ++inked;
                // The right and bottom limits are exclusive: 5 + 40 = 45 and 2 + 24 = 26.
                EXPECT_TRUE(x >= 5 && x < 45 && y >= 2 && y < 26) << x << "," << y;
            }
        }
    // Without a minimum of inked pixels the checks above would also pass if no text were drawn.
    EXPECT_GT(inked, 20);
    // Clipped at the picture's edge without writing outside it.
    platform::DrawTextIndexed(p.Ref(), QRect(50, 20, 40, 30), "後手", QString(), 20, true, 15, 0);
    SUCCEED();
}

TEST(Image, CanvasDrawsOnlyThePartOfThePictureThatExistsInPlace) {
    platform::EnsureApplication();
    Picture p = MakePicture(5, 3);
    // The indices run from 1 to 15 without repeats, so a part taken from the wrong place cannot
    // match by chance.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) p.Ref().Row(y)[x] = static_cast<uint8_t>(1 + x + 5 * y);
    // Its red is 1 while the table's red is 9 throughout, so no picture pixel can pass for
    // background.
    const QRgb background = qRgb(1, 2, 3);
    // Draws on a fresh target for each call and passes the canvas's return value out through
    // lines. The painter is ended before the image is returned, because an image must not go away
    // under an active painter.
    auto draw = [&](int x, int y, int sx, int sy, int w, int h, int& lines) {
        QImage target(12, 12, QImage::Format_RGB32);
        target.fill(background);
        QPainter painter(&target);
        platform::Canvas canvas(painter);
        lines = canvas.DrawIndexed(x, y, p.Ref(), sx, sy, w, h);
        painter.end();
        return target;
    };
    // The colour of source pixel (x, y) as MakePicture's table shows it.
    auto colour = [](int x, int y) {
        const int i = 1 + x + 5 * y;
        return qRgb(9, 255 - i, i);
    };
    // The expected values are worked out by hand. With the source origin at (-2, -1) and a size of
    // 4 by 3, only columns 0 to 1 and rows 0 to 1 exist; the two missing columns and one missing
    // row move the landing point from (4, 4) to (6, 5), and lines counts the 2 rows drawn.
    const struct {
        const char* what;
        int x, y, sx, sy, w, h;
        int lines;
        int first_x, first_y;  // where the drawn part's top-left source pixel lands
        int src_x, src_y, cols, rows;
    } cases[] = {
        {"whole", 2, 2, 0, 0, 5, 3, 3, 2, 2, 0, 0, 5, 3},
        {"inner part", 0, 0, 1, 1, 2, 2, 2, 0, 0, 1, 1, 2, 2},
        {"origin left of and above the picture", 4, 4, -2, -1, 4, 3, 2, 6, 5, 0, 0, 2, 2},
        {"part beyond the right and bottom", 1, 1, 3, 2, 10, 10, 1, 1, 1, 3, 2, 2, 1},
        {"empty part", 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {"zero width", 1, 1, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0},
        {"negative width", 6, 1, 4, 0, -3, 3, 0, 0, 0, 0, 0, 0, 0},
        {"negative height", 1, 6, 0, 2, 3, -2, 0, 0, 0, 0, 0, 0, 0},
        {"wholly outside", 1, 1, 5, 0, 3, 3, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        int lines = -1;
        const QImage t = draw(c.x, c.y, c.sx, c.sy, c.w, c.h, lines);
        EXPECT_EQ(lines, c.lines) << c.what;
        // The whole target is compared, so a stray pixel outside the drawn part fails too. With
        // cols and rows at 0, drawn is false everywhere and the target must be untouched.
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x) {
                const int dx = x - c.first_x, dy = y - c.first_y;
                const bool drawn = dx >= 0 && dx < c.cols && dy >= 0 && dy < c.rows;
                const QRgb want = drawn ? colour(c.src_x + dx, c.src_y + dy) : background;
                ASSERT_EQ(t.pixel(x, y), want) << c.what << " at " << x << "," << y;
            }
    }
}

TEST(Image, TextInAnUpsideDownRectangleDrawsNothing) {
    platform::EnsureApplication();
    Picture p = MakePicture(60, 30);
    std::fill(p.bits.begin(), p.bits.end(), 3);
    // Right above left and bottom above top: no area to write in.
    platform::DrawTextIndexed(p.Ref(), QRect(QPoint(40, 20), QPoint(10, 5)), "先手", QString(), 12, false, 15, 0);
    // Here only the width is negative and the height of 8 is ordinary, so one reversed side has to
    // be enough to stop the drawing.
    platform::DrawTextIndexed(p.Ref(), QRect(10, 10, -20, 8), "後手", QString(), 12, false, 15, 0);
    for (uint8_t v : p.bits) ASSERT_EQ(v, 3);
}

}  // namespace
