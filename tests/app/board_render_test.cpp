// The board composed from the view's pictures and shown through the
// platform layer's image window, offscreen: synthetic pictures for the
// rules, and the generated data folders (when the build made them) for every
// design and size, checked pixel by pixel against the pictures' own colours.
#include "app/view_pictures.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/file.h"
#include "platform/image.h"
#include "platform/qt_app.h"
#include "platform/text.h"
#include "tests/app/bmp_builder.h"
#include "tests/app/picture_check.h"

namespace {

namespace fs = std::filesystem;

using namespace picture_check;

// ---- synthetic pictures ----

class BoardRender : public testing::Test {
protected:
    void SetUp() override {
        platform::EnsureApplication();
        dir_ = fs::path(testing::TempDir()) / ("board_render_" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "bitmaps");
        const fs::path b = dir_ / "bitmaps";
        // Layout picture: 26 x 26 squares from (110, 20), the first stand at
        // (360, 150), the second at (4, 4).
        WriteBmp(b / "board0.bmp", 480, 280, [](int x, int y) {
            if (x >= 110 && x < 344 && y >= 20 && y < 254)
                return (x == 110 || y == 20) ? Rgb(40, 20, 0) : Rgb(200, 160, 90);
            return Rgb(10, 100, (x + y) % 2 ? 30 : 60);
        });
        WriteBmp(b / "tile.bmp", 7, 5, [](int x, int y) { return Rgb(x * 30, y * 40, 200); });
        WriteBmp(b / "clock.bmp", 40, 30, [](int x, int) { return x < 20 ? Rgb(192, 192, 192) : Rgb(250, 250, 250); });
        // Piece sheet: 16 columns x 2 rows of 24 px; key colour round a
        // square body whose colour tells column and row.
        WriteBmp(b / "koma24.bmp", 16 * 24, 48, [](int x, int y) {
            const int col = x / 24, row = y / 24, px = x % 24, py = y % 24;
            if (px < 4 || py < 4 || px >= 20 || py >= 20) return Rgb(136, 255, 8);
            if (px == 10) return Rgb(0, 0, 0);
            return Rgb(16 * col, 100 + 100 * row, 7);
        });
        const std::string data = [] {
            std::string s = "%total 1\n%number 0 tile.bmp 試験\n";
            for (int n = 0; n < 6; ++n) {
                s += "%data 0 board0.bmp 480 280 " + std::to_string(480 + 100 * n) +
                     " 280 26 26 110 20 360 150 4 4 0 0 0 0 0 0 60 40 0 0 0 0 50 20 0 0 100 100 "
                     "clock.bmp 5 6 8 8 20 10\n";
            }
            s += "%menufile menu 10 10\n";
            for (int k = 0; k < 13; ++k) s += "%menuitem 0 0 1 1\n";
            return s + "%koma 1\n%data koma 駒\n";
        }();
        ASSERT_TRUE(designs_.LoadFromText(platform::Utf8ToCp932(data)));
        folder_ = dir_.string() + "/";
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
    std::string folder_;
    DesignSet designs_;
    int set_ = 0;  // the piece-set setting
};

TEST_F(BoardRender, ChooseLayoutPicksTheLargestSizeThatFitsAndCentres) {
    int setting = 5, n = -1;
    DesignData* d = ViewPictures::ChooseLayout(designs_, setting, 700, 300, n);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(setting, 0);  // beyond the list: back to the first design
    EXPECT_EQ(n, 2);        // smallest widths 480, 580, 680, 780...
    EXPECT_EQ(d->current.Value(5), (700 - 480) / 2);
    EXPECT_EQ(d->current.Value(6), (300 - 280) / 2);
    EXPECT_EQ(d->current.Value(9), 110 + 110);
    EXPECT_EQ(d->current.Value(10), 20 + 10);
    EXPECT_EQ(d->current.Value(13), 4 + 110);
    EXPECT_EQ(d->current.Value(29), 0 + 110);
    EXPECT_EQ(d->current.Value(7), 26);      // not moved
    EXPECT_EQ(d->layouts[2].Value(9), 110);  // the design's own layout is kept
    // Smaller than the smallest: size 0, negative offsets (toward zero).
    ViewPictures::ChooseLayout(designs_, setting, 101, 50, n);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(d->current.Value(5), -189);
    EXPECT_EQ(d->current.Value(6), -115);
    DesignSet empty;
    EXPECT_EQ(ViewPictures::ChooseLayout(empty, setting, 500, 500, n), nullptr);
}

TEST_F(BoardRender, StandSlotsFollowTheLayoutRules) {
    DesignLayout l;
    l.SetValue(11, 100);
    l.SetValue(12, 200);
    l.SetValue(13, 0);
    l.SetValue(14, 10);
    StandRect r[16];
    LayoutStands(l, 24, true, r);
    EXPECT_EQ(r[0].left, 100);
    EXPECT_EQ(r[0].bottom, 200 + 120);
    EXPECT_EQ(r[1].left, 106);  // pawn: whole width, bottom row
    EXPECT_EQ(r[1].top, 212 + 72);
    EXPECT_EQ(r[1].Width(), 84);
    EXPECT_EQ(r[7].top, 212);  // rook: top row, left half on stand 0
    EXPECT_EQ(r[7].left, 106);
    EXPECT_EQ(r[6].left, 148);  // bishop: right half
    EXPECT_EQ(r[6].Width(), 42);
    EXPECT_EQ(r[8 + 1].top, 10 + 12);  // gote's pawn: top row of the second stand
    EXPECT_EQ(r[8 + 7].top, 10 + 12 + 72);
    EXPECT_EQ(r[8 + 7].left, 48);   // odd kinds go right on stand 1
    LayoutStands(l, 24, false, r);  // reversed: sente uses the second stand
    EXPECT_EQ(r[0].left, 0);
    EXPECT_EQ(r[8].left, 100);
}

TEST_F(BoardRender, MissingPicturesFailAndPieceSetsOutsideTheListFallBack) {
    int setting = 0, n = 0;
    DesignData* d = ViewPictures::ChooseLayout(designs_, setting, 480, 280, n);
    ViewPictures p;
    std::string message;
    // The settings may hold any number: outside the list the first set is
    // taken and the setting set back.
    for (int outside : {1, -1, 1000, -2147483647 - 1}) {
        int set = outside;
        EXPECT_TRUE(p.Load(folder_, designs_, *d, set, n, message)) << outside;
        EXPECT_EQ(set, 0) << outside;
        EXPECT_NE(p.Pieces(), nullptr) << outside;
    }
    // No piece sets at all: the piece sheet's message.
    std::string text = "%total 1\n%number 0 tile.bmp 試験\n";
    for (int k = 0; k < 6; ++k)
        text +=
            "%data 0 board0.bmp 480 280 480 280 26 26 110 20 360 150 4 4 0 0 0 0 0 0 60 40 0 0 0 0 50 20 0 0 "
            "100 100 clock.bmp 5 6 8 8 20 10\n";
    text += "%menufile menu 10 10\n";
    for (int k = 0; k < 13; ++k) text += "%menuitem 0 0 1 1\n";
    text += "%koma 0\n";
    DesignSet no_sets;
    ASSERT_TRUE(no_sets.LoadFromText(platform::Utf8ToCp932(text)));
    int set = 0, bare_size = 0;
    DesignData* bare = ViewPictures::ChooseLayout(no_sets, setting, 480, 280, bare_size);
    ASSERT_NE(bare, nullptr);
    EXPECT_FALSE(p.Load(folder_, no_sets, *bare, set, bare_size, message));
    EXPECT_EQ(message,
              "必要なビットマップファイルが読み込めません。\nbitmaps フォルダ以下が壊れている可能性があります。");
    EXPECT_EQ(p.LoadError(), "the list of piece sets is empty");
    EXPECT_EQ(p.Pieces(), nullptr);
    // The reason names the picture and what its reader found.
    std::ofstream(dir_ / "bitmaps" / "clock.bmp", std::ios::binary) << "GIF89a, a picture of another kind";
    EXPECT_FALSE(p.Load(folder_, designs_, *d, set_, n, message));
    EXPECT_EQ(message,
              "必要なビットマップファイルが読み込めません。\nbitmaps フォルダ以下が壊れている可能性があります。");
    EXPECT_EQ(p.LoadError(), "clock.bmp: byte 0: not a BMP file (no \"BM\")");
    fs::remove(dir_ / "bitmaps" / "tile.bmp");
    EXPECT_FALSE(p.Load(folder_, designs_, *d, set_, n, message));
    EXPECT_EQ(message,
              "必要なビットマップファイルが読み込めません。\nbitmaps\\ 以下のファイルが壊れている可能性があります。");
    EXPECT_EQ(p.LoadError(), "tile.bmp: cannot open " + folder_ + "bitmaps/tile.bmp");
}

TEST_F(BoardRender, BoardColoursComeFromTheLayoutPicture) {
    int setting = 0, n = 0;
    DesignData* d = ViewPictures::ChooseLayout(designs_, setting, 480, 280, n);
    ViewPictures p;
    std::string message;
    ASSERT_TRUE(p.Load(folder_, designs_, *d, set_, n, message)) << message;
    const RGBQUAD* t = p.ColorTable();
    EXPECT_EQ(t[12], Rgb(200, 160, 90));  // the face inside the origin
    EXPECT_EQ(t[11], Rgb(133, 106, 60));  // two thirds of it
    EXPECT_EQ(t[13], Rgb(40, 20, 0));     // the grid line at the origin
    EXPECT_EQ(t[10], Rgb(10, 100, 60));   // outside the corner: (109, 19)
    EXPECT_EQ(t[15], Rgb(0, 0, 0));
    EXPECT_EQ(t[255], Rgb(0, 0, 0));  // the view fixes 248..255 when it builds its palette
    // The pieces' key became slot 0, their black slot 15.
    uint8_t v;
    ASSERT_TRUE(p.Pieces()->GetPixel(0, 0, v));
    EXPECT_EQ(v, 0);
    ASSERT_TRUE(p.Pieces()->GetPixel(10, 10, v));
    EXPECT_EQ(v, 15);
    ASSERT_TRUE(p.Digits()->GetPixel(3, 3, v));
    EXPECT_EQ(v, 0);
}

TEST_F(BoardRender, CornerColoursOutsideThePictureAreNotRead) {
    // A layout whose board origin is the picture's corner: (ox - 1, oy - 1)
    // lies outside and the face square runs off a tiny picture.
    WriteBmp(dir_ / "bitmaps" / "tiny.bmp", 8, 8, [](int, int) { return Rgb(1, 2, 3); });
    DesignData* d = designs_.Design(0);
    for (DesignLayout& l : d->layouts) {
        l.layout_picture = "tiny.bmp";
        l.SetValue(9, 0);
        l.SetValue(10, 0);
    }
    int setting = 0, n = 0;
    ViewPictures::ChooseLayout(designs_, setting, 480, 280, n);
    ViewPictures p;
    std::string message;
    ASSERT_TRUE(p.Load(folder_, designs_, *d, set_, n, message));
    EXPECT_EQ(p.ColorTable()[10], Rgb(0, 0, 0));  // not read
    EXPECT_EQ(p.ColorTable()[12], Rgb(0, 0, 0));  // the square runs off the picture: not read
    EXPECT_EQ(p.ColorTable()[13], Rgb(1, 2, 3));

    // Origins anywhere a design file may put them: what lies inside is read,
    // nothing else (the extremes overflowed the reads' arithmetic).
    struct Case {
        int ox, oy;
        bool corner, face, origin;
    } cases[] = {
        {1, 1, true, false, true},  // the face block (10 x 10) runs off the 8 x 8 picture
        {7, 7, true, false, true},
        {8, 0, false, false, false},
        {-1, -1, false, false, false},
        {2147483647, 2147483647, false, false, false},
        {-2147483647 - 1, -2147483647 - 1, false, false, false},
        {2147483647, 3, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ox) + ", " + std::to_string(c.oy));
        for (DesignLayout& l : d->layouts) {
            l.SetValue(9, c.ox);
            l.SetValue(10, c.oy);
        }
        ViewPictures q;
        ASSERT_TRUE(q.Load(folder_, designs_, *d, set_, n, message));
        EXPECT_EQ(q.ColorTable()[10], c.corner ? Rgb(1, 2, 3) : Rgb(0, 0, 0));
        EXPECT_EQ(q.ColorTable()[12], c.face ? Rgb(1, 2, 3) : Rgb(0, 0, 0));
        EXPECT_EQ(q.ColorTable()[13], c.origin ? Rgb(1, 2, 3) : Rgb(0, 0, 0));
    }
}

TEST_F(BoardRender, ComposedBoardShowsPiecesWhereTheyStand) {
    const int W = 540, H = 300;
    int setting = 0, n = 0;
    DesignData* d = ViewPictures::ChooseLayout(designs_, setting, W, H, n);
    ASSERT_EQ(n, 0);
    ViewPictures p;
    std::string message;
    ASSERT_TRUE(p.Load(folder_, designs_, *d, set_, n, message));
    std::vector<uint8_t> ban = EvenStart();
    ban[1 * 16 + 11] = 2;  // two pawns in sente's hand
    ban[7 * 16 + 12] = 1;  // a rook in gote's
    CDib back;
    ASSERT_EQ(back.Create(W, H), 1);
    ComposeBoard(back, p, d->current, n, ban.data(), true);
    const QImage shown = Show(back);
    ASSERT_EQ(shown.size(), QSize(W, H));
    auto sheet = Load(folder_ + "bitmaps/koma24.bmp");
    auto board = Load(folder_ + "bitmaps/board0.bmp");
    ASSERT_TRUE(sheet && board);
    const DesignLayout& l = d->current;
    const int ox = l.Value(5), oy = l.Value(6), X = l.Value(9), Y = l.Value(10), g = 24;
    auto at = [&](int file, int rank) { return std::pair{X + 26 * (9 - file) + 1, Y + 26 * (rank - 1) + 1}; };
    auto [kx, ky] = at(5, 9);
    EXPECT_EQ(PieceMismatches(shown, kx, ky, g, *sheet, 8, 0, *board, ox, oy), 0);
    auto [rx, ry] = at(8, 2);
    EXPECT_EQ(PieceMismatches(shown, rx, ry, g, *sheet, 7, 1, *board, ox, oy), 0);
    // An empty square shows the board.
    auto [ex, ey] = at(5, 5);
    RGBQUAD c;
    ASSERT_TRUE(board->GetPixelColor(ex + 12 - ox, ey + 12 - oy, c));
    EXPECT_EQ(shown.pixel(ex + 12, ey + 12), ToQRgb(c));
    // The rim shows the tile from the window's corner.
    EXPECT_EQ(shown.pixel(3, 2), qRgb(90, 80, 200));
    // Two pawns side by side in the middle of their slot; the rook centred.
    StandRect r[16];
    LayoutStands(l, g, true, r);
    const int S = r[1].Width();
    EXPECT_EQ(PieceMismatches(shown, r[1].left + S / 2 - g, r[1].top, g, *sheet, 1, 0, *board, ox, oy), 0);
    EXPECT_EQ(PieceMismatches(shown, r[1].left + S / 2, r[1].top, g, *sheet, 1, 0, *board, ox, oy), 0);
    const StandRect& rook = r[8 + 7];
    EXPECT_EQ(PieceMismatches(shown, rook.left + rook.Width() / 2 - g / 2, rook.top, g, *sheet, 7, 1, *board, ox, oy),
              0);

    // Reversed: sente's king stands at the top, turned.
    ComposeBoard(back, p, l, n, ban.data(), false);
    const QImage turned = Show(back);
    EXPECT_EQ(PieceMismatches(turned, X + 26 * 4 + 1, Y + 1, g, *sheet, 8, 1, *board, ox, oy), 0);
    EXPECT_EQ(PieceMismatches(turned, X + 26 * 7 + 1, Y + 26 * 7 + 1, g, *sheet, 7, 0, *board, ox, oy),
              0);  // gote's rook, upright
}

TEST_F(BoardRender, SmallWindowsClipEverything) {
    int setting = 0, n = 0;
    DesignData* d = ViewPictures::ChooseLayout(designs_, setting, 90, 70, n);
    ViewPictures p;
    std::string message;
    ASSERT_TRUE(p.Load(folder_, designs_, *d, set_, n, message));
    std::vector<uint8_t> ban = EvenStart();
    for (int j = 1; j <= 7; ++j) ban[j * 16 + 11] = ban[j * 16 + 12] = 10;  // full stands
    CDib back;
    ASSERT_EQ(back.Create(90, 70), 1);
    ComposeBoard(back, p, d->current, n, ban.data(), true);
    ComposeBoard(back, p, d->current, n, ban.data(), false);
    const QImage shown = Show(back);
    EXPECT_EQ(shown.size(), QSize(90, 70));
}

// ---- the generated data folders ----

TEST(GeneratedBoardRender, EveryDesignAndSizeShowsTheStartPosition) {
    const std::string bin = std::string(SR_BIN_DIR) + "/";
    if (!fs::exists(bin + "data/configV5.dat") || !fs::exists(bin + "bitmaps"))
        GTEST_SKIP() << "data folders not generated (SR_BUILD_DATA=OFF)";
    platform::EnsureApplication();
    DesignSet designs;
    ASSERT_TRUE(designs.Load(bin + "data/configV5.dat"));
    ASSERT_GE(designs.DesignCount(), 1);
    const std::vector<uint8_t> ban = EvenStart();
    for (int i = 0; i < designs.DesignCount(); ++i) {
        for (int target = 0; target < DesignData::SizeCount; ++target) {
            const DesignLayout& want = designs.Design(i)->layouts[target];
            // A window a little larger than this size asks for.
            const int W = want.Value(5) + 30, H = want.Value(6) + 20;
            int setting = i, n = -1;
            DesignData* d = ViewPictures::ChooseLayout(designs, setting, W, H, n);
            ASSERT_EQ(d, designs.Design(i));
            int expect = 0;
            for (int m = 5; m >= 0; --m)
                if (d->layouts[m].Value(5) <= W && d->layouts[m].Value(6) <= H) {
                    expect = m;
                    break;
                }
            ASSERT_EQ(n, expect);
            for (int set = 0; set < designs.PieceSetCount(); ++set) {
                SCOPED_TRACE(d->current.layout_picture + " / " + *designs.PieceSetFile(set));
                ViewPictures p;
                std::string message;
                ASSERT_TRUE(p.Load(bin, designs, *d, set, n, message)) << message;
                CDib back;
                ASSERT_EQ(back.Create(W, H), 1);
                ComposeBoard(back, p, d->current, n, ban.data(), true);
                const QImage shown = Show(back);
                const int g = ViewPictures::PieceSize(n);
                char sheet_name[128];
                std::snprintf(sheet_name, sizeof sheet_name, "%s%02d.bmp", designs.PieceSetFile(set)->c_str(), g);
                auto sheet = Load(bin + "bitmaps/" + sheet_name);
                auto board = Load(bin + "bitmaps/" + d->current.layout_picture);
                auto tile = Load(bin + "bitmaps/" + d->background);
                ASSERT_TRUE(sheet && board && tile);
                const DesignLayout& l = d->current;
                const int ox = l.Value(5), oy = l.Value(6), w = l.Value(7), h = l.Value(8);
                for (int rank = 1; rank <= 9; ++rank)
                    for (int file = 1; file <= 9; ++file) {
                        const int code = ban[rank * 16 + file];
                        const int x = l.Value(9) + w * (9 - file) + (w - g) / 2;
                        const int y = l.Value(10) + h * (rank - 1) + (h - g) / 2;
                        if (code) {
                            ASSERT_EQ(PieceMismatches(shown, x, y, g, *sheet, code & 15, code >> 4, *board, ox, oy), 0)
                                << file << rank;
                        } else {
                            RGBQUAD c;
                            ASSERT_TRUE(board->GetPixelColor(x + g / 2 - ox, y + g / 2 - oy, c));
                            ASSERT_EQ(shown.pixel(x + g / 2, y + g / 2), ToQRgb(c)) << file << rank;
                        }
                    }
                // The layout picture's corner and the tile outside it.
                RGBQUAD c;
                ASSERT_TRUE(board->GetPixelColor(0, 0, c));
                EXPECT_EQ(shown.pixel(ox, oy), ToQRgb(c));
                ASSERT_TRUE(tile->GetPixelColor(0, 0, c));
                EXPECT_EQ(shown.pixel(0, 0), ToQRgb(c));
            }
        }
    }
}

}  // namespace
