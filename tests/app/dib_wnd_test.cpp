// The bitmap window under the start menu and the problem grid: its colour
// table at construction, the surface made at the client size on the first
// paint (none for an empty client area, which leaves the window unpainted),
// and the window showing the surface through its own table.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

#include "app/dialogs/dib_wnd.h"
#include "platform/qt_app.h"

namespace {

// A window whose picture is one slot's colour.
class OneSlotWnd : public CDibWnd {
public:
    int Redraw() override {
        ++redraws;
        Surface()->FillRect(0, 0, Surface()->Width(), Surface()->Height(), slot);
        return 1;
    }
    uint8_t slot = 100;
    int redraws = 0;
};

RGBQUAD Rgb(int r, int g, int b) {
    return RGBQUAD{static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r), 0};
}

TEST(DibWnd, TheTableRunsFromBlueToGreenAroundTheFixedColours) {
    platform::EnsureApplication();
    OneSlotWnd w;
    const RGBQUAD* t = w.ColorTable();
    for (int i = 8; i < 248; ++i) EXPECT_EQ(t[i], Rgb(0, i, 255 - i)) << i;
    EXPECT_EQ(t[0], Rgb(0, 0, 0));
    EXPECT_EQ(t[7], Rgb(192, 192, 192));
    EXPECT_EQ(t[249], Rgb(255, 0, 0));
    EXPECT_EQ(t[255], Rgb(255, 255, 255));
    EXPECT_EQ(w.Surface(), nullptr);
}

TEST(DibWnd, TheFirstPaintMakesAndComposesTheSurfaceOnceAndShowsItInTheTablesColours) {
    platform::EnsureApplication();
    OneSlotWnd w;
    w.resize(30, 20);
    RGBQUAD table[256];
    for (int i = 0; i < 256; ++i) table[i] = Rgb(i, 0, 0);
    table[100] = Rgb(10, 200, 30);
    w.SetColorTable(table);
    const QImage shown = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_NE(w.Surface(), nullptr);
    EXPECT_EQ(w.Surface()->Width(), 30);
    EXPECT_EQ(w.Surface()->Height(), 20);
    EXPECT_EQ(w.redraws, 1);
    ASSERT_EQ(shown.size(), QSize(30, 20));
    EXPECT_EQ(shown.pixel(0, 0), qRgb(10, 200, 30));
    EXPECT_EQ(shown.pixel(29, 19), qRgb(10, 200, 30));
    EXPECT_EQ(w.ShownImage().convertToFormat(QImage::Format_RGB32), shown);
    w.grab();
    EXPECT_EQ(w.redraws, 1) << "the surface is composed once";
}

TEST(DibWnd, AnEmptyClientAreaGetsNoSurface) {
    platform::EnsureApplication();
    OneSlotWnd w;
    w.resize(0, 0);
    EXPECT_FALSE(w.EnsureSurface());
    EXPECT_EQ(w.Surface(), nullptr);
    EXPECT_EQ(w.redraws, 0);
    EXPECT_EQ(w.CreateSurface(0, 5), 0);
    EXPECT_EQ(w.CreateSurface(5, -1), 0);
    EXPECT_EQ(w.Surface(), nullptr);
}

}  // namespace
