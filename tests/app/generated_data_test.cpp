// The data folders the build generates (bitmaps/, data/configV5.dat,
// data/training.dat, wave/, html/), read through the program's own readers:
// every design, piece set and size loads, the pictures agree with the
// layouts, the colour budgets hold when the view merges the pictures, a
// board composed from them shows pieces and labels where they belong, the
// dojo table is a proper ladder, and every voice has the one PCM format.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/design_data.h"
#include "app/dib.h"
#include "app/sound/voice_player.h"
#include "app/sound/wave_file.h"
#include "app/training_table.h"
#include "platform/file.h"
#include "platform/qt_app.h"
#include "platform/wave.h"

namespace {

namespace fs = std::filesystem;

// The build passes the output folder in as SR_BIN_DIR. BitmapsDir is built from BinDir, so the two
// must stay in this order: globals of one source file are initialised from top to bottom.
const std::string BinDir = SR_BIN_DIR;
const std::string BitmapsDir = BinDir + "/bitmaps/";

// Looks for three files that stand for the whole generated set, the wave one being the highest
// number in the readings list. The bitmaps are not looked at, so when these three exist but a
// picture is missing, the tests fail instead of being skipped.
bool DataBuilt() {
    return fs::exists(BinDir + "/data/configV5.dat") && fs::exists(BinDir + "/data/training.dat") &&
           fs::exists(BinDir + "/wave/00196.wav");
}

// This has to be a macro because GTEST_SKIP returns from the function it stands in. Inside a
// helper function it would leave just the helper, and the test body would run on. The do/while
// lets it be used as one statement with a semicolon.
#define REQUIRE_DATA()                                                                      \
    do {                                                                                    \
        if (!DataBuilt()) GTEST_SKIP() << "data folders not generated (SR_BUILD_DATA=OFF)"; \
    } while (0)

// Takes a name relative to the bitmaps folder, with its extension. A file that does not open and
// one that CDib cannot read both give null, so callers assert on the pointer before they use it.
std::unique_ptr<CDib> LoadDib(const std::string& name) {
    auto dib = std::make_unique<CDib>();
    platform::DiskInputFile file;
    if (!file.Open(BitmapsDir + name) || dib->Read(file) != 1) return nullptr;
    return dib;
}

// Brightness in whole numbers from 0 to 255; the three weights add up to 1000, so white gives
// exactly 255. Pure red gives 299 * 255 / 1000 = 76, which is why the limits further down are
// differences in brightness and not in single channels.
int Luma(const RGBQUAD& c) { return (299 * c.rgbRed + 587 * c.rgbGreen + 114 * c.rgbBlue) / 1000; }

// RGBQUAD holds its bytes as blue, green, red, reserved, so the arguments are turned round here.
// Building a quad by hand in red, green, blue order would swap red and blue.
RGBQUAD Rgb(int r, int g, int b) {
    return RGBQUAD{static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r), 0};
}

// The view's shared table before a merge: black, with the 16 standard
// colours a display without a palette puts into slots 0..7 and 248..255.
void StandardTable(RGBQUAD* t) {
    // The first eight rows go to the low slots and the last eight to the high ones, so the order
    // of the rows matters.
    static const int StandardColours[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                               {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                               {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                               {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    // Black goes in everywhere first, then the standard colours over both ends. Slots 8 to 247
    // stay black, and the colour tests rely on that for slot 15. As an example of the high end,
    // row 9, pure red, lands in slot 249.
    for (int i = 0; i < 256; ++i) t[i] = Rgb(0, 0, 0);
    for (int i = 0; i < 8; ++i) t[i] = Rgb(StandardColours[i][0], StandardColours[i][1], StandardColours[i][2]);
    for (int i = 0; i < 8; ++i)
        t[248 + i] = Rgb(StandardColours[8 + i][0], StandardColours[8 + i][1], StandardColours[8 + i][2]);
}

// Colours of the picture's pixels, before any merge.
std::vector<RGBQUAD> PixelColours(const CDib& dib) {
    // Row by row from the top, so pixel (x, y) is at y * width + x; the comparisons after a merge
    // use the same formula.
    std::vector<RGBQUAD> cs(dib.Width() * static_cast<size_t>(dib.Height()));
    // EXPECT is used because the ASSERT macros return without a value and so do not compile in a
    // function that returns one. A failed read is reported and the loop goes on.
    for (int y = 0; y < dib.Height(); ++y)
        for (int x = 0; x < dib.Width(); ++x) EXPECT_TRUE(dib.GetPixelColor(x, y, cs[y * size_t(dib.Width()) + x]));
    return cs;
}

// Gives each test its own freshly loaded design set. A skip or a failed assertion in SetUp keeps
// the test body from running, so the bodies can use designs_ without checking that it was loaded.
class GeneratedData : public ::testing::Test {
protected:
    void SetUp() override {
        if (!DataBuilt()) GTEST_SKIP() << "data folders not generated (SR_BUILD_DATA=OFF)";
        ASSERT_TRUE(designs_.Load(BinDir + "/data/configV5.dat"));
    }
    DesignSet designs_;
};

TEST_F(GeneratedData, DesignFileHasTwoDesignsAndTwoPieceSetsWithNames) {
    // The counts are asserted, not just expected, because Design(0) and the loops below need
    // entries to work on.
    ASSERT_GE(designs_.DesignCount(), 2);
    ASSERT_GE(designs_.PieceSetCount(), 2);
    // A set drops repeated names, so its size equals the number of designs exactly when all the
    // names differ.
    std::set<std::string> names;
    for (int i = 0; i < designs_.DesignCount(); ++i) {
        const DesignData* d = designs_.Design(i);
        ASSERT_NE(d, nullptr);
        EXPECT_FALSE(d->name.empty());
        EXPECT_NE(d->name, "0");
        names.insert(d->name);
    }
    EXPECT_EQ(static_cast<int>(names.size()), designs_.DesignCount()) << "design names repeat";
    EXPECT_EQ(designs_.Design(0)->name, "本榧");  // read back from CP932
    for (int i = 0; i < designs_.PieceSetCount(); ++i) EXPECT_FALSE(designs_.PieceSetName(i)->empty());
}

// Every picture a design names opens, and the layout's places lie inside it.
TEST_F(GeneratedData, EveryLayoutAgreesWithItsPictures) {
    for (int i = 0; i < designs_.DesignCount(); ++i) {
        const DesignData* d = designs_.Design(i);
        auto tile = LoadDib(d->background);
        ASSERT_NE(tile, nullptr) << d->background;
        // Starts again for each design: the sizes must grow within one design, not from one design
        // to the next.
        int last_w = 0;
        for (int n = 0; n < DesignData::SizeCount; ++n) {
            const DesignLayout& l = d->layouts[n];
            SCOPED_TRACE(l.layout_picture);
            // Edge of a piece cell in pixels for size n: 24 for n = 0, 32 for n = 1, 40 for n = 2.
            // The piece sheets carry this number in their file names, so the same formula returns
            // in the tests below.
            const int g = 8 * n + 24;
            auto pic = LoadDib(l.layout_picture);
            ASSERT_NE(pic, nullptr);
            EXPECT_EQ(pic->Width(), l.Value(3));
            EXPECT_EQ(pic->Height(), l.Value(4));
            EXPECT_GE(l.Value(5), l.Value(3) - 8);
            // Strictly greater, so two sizes of one design with the same value 5 fail too.
            EXPECT_GT(l.Value(5), last_w) << "sizes must grow with n";
            last_w = l.Value(5);
            // Width and height of one square, then the left and top of the 9 by 9 grid inside the
            // layout picture.
            const int w = l.Value(7), h = l.Value(8), X = l.Value(9), Y = l.Value(10);
            // A square must be able to hold a whole piece cell. Centring a piece later uses (w -
            // g) / 2, which would turn negative with a smaller square.
            EXPECT_GE(w, g);
            EXPECT_GE(h, g);
            // The board with its label margins, stands, panels and name boxes.
            EXPECT_GE(X - g, 0);
            // One piece cell of margin is asked for on all four sides of the grid. With g = 24 and
            // squares 26 wide, for example, the picture must reach at least X + 234 + 24.
            EXPECT_GE(Y - g, 0);
            EXPECT_LE(X + 9 * w + g, pic->Width());
            EXPECT_LE(Y + 9 * h + g, pic->Height());
            // Each k is the index of a left edge, with the top edge in k + 1. These are the two
            // stands, and each needs room for four piece cells across and five down.
            for (int k : {11, 13}) {
                EXPECT_GE(l.Value(k), 0);
                EXPECT_LE(l.Value(k) + 4 * g, pic->Width());
                EXPECT_LE(l.Value(k + 1) + 5 * g, pic->Height());
            }
            // The two clock panels share one size, values 21 and 22. Four more pixels must be free
            // to the right of each.
            for (int k : {17, 19}) {
                EXPECT_LE(l.Value(k) + l.Value(21) + 4, pic->Width());
                EXPECT_LE(l.Value(k + 1) + l.Value(22), pic->Height());
            }
            // The two name boxes, again with one shared size, values 27 and 28.
            for (int k : {23, 25}) {
                EXPECT_LE(l.Value(k) + l.Value(27), pic->Width());
                EXPECT_LE(l.Value(k + 1) + l.Value(28), pic->Height());
                EXPECT_GE(l.Value(28), 4 * n + 12) << "names are drawn 4n + 12 high";
            }
            // Clock panel rows: three rows of labels and digits fit.
            const int R = l.Value(39), D = l.Value(36), L = l.Value(38);
            EXPECT_GE(l.Value(22), 3 * R);
            // The widest row to fit is a label, the gap in value 37 and five digits.
            EXPECT_GE(l.Value(21), L + l.Value(37) + 5 * D);
            auto clock = LoadDib(l.clock_picture);
            ASSERT_NE(clock, nullptr) << l.clock_picture;
            EXPECT_GE(clock->Height(), 3 * R);
            // The rows of the clock sheet hold cells of different widths, so the sheet must be as
            // wide as the longest of them: five labels, fourteen digits or twelve cells of value
            // 35.
            EXPECT_GE(clock->Width(), std::max({5 * L, 14 * D, 12 * l.Value(35)}));
        }
        // The menu stores a name stem, and the picture number is added here. Both pictures must
        // have exactly the menu's size, since the item rectangles checked below are measured
        // against that one size.
        auto m0 = LoadDib(d->menu.picture + "0.bmp");
        auto m3 = LoadDib(d->menu.picture + "3.bmp");
        ASSERT_NE(m0, nullptr);
        ASSERT_NE(m3, nullptr);
        EXPECT_EQ(m0->Width(), d->menu.width);
        EXPECT_EQ(m0->Height(), d->menu.height);
        EXPECT_EQ(m3->Width(), d->menu.width);
        EXPECT_EQ(m3->Height(), d->menu.height);
        for (int k : {0, 2, 10, 11, 12}) {
            const DesignRect& r = d->menu.items[k];
            // Strict comparisons, so an empty or turned-round rectangle fails. The right and
            // bottom edges may touch the border of the menu.
            EXPECT_LT(r.left, r.right) << "menu item " << k;
            EXPECT_LT(r.top, r.bottom) << "menu item " << k;
            EXPECT_LE(r.right, d->menu.width);
            EXPECT_LE(r.bottom, d->menu.height);
        }
    }
}

TEST_F(GeneratedData, EveryPieceSheetHasUprightAndTurnedPieces) {
    for (int s = 0; s < designs_.PieceSetCount(); ++s) {
        for (int n = 0; n < DesignData::SizeCount; ++n) {
            const int g = 8 * n + 24;
            char name[128];
            // The piece set stores a name stem and the cell size completes it, so size 0 reads a
            // file ending in 24.bmp.
            std::snprintf(name, sizeof name, "%s%02d.bmp", designs_.PieceSetFile(s)->c_str(), g);
            SCOPED_TRACE(name);
            auto sheet = LoadDib(name);
            ASSERT_NE(sheet, nullptr);
            // Sixteen columns for the piece codes and two rows, one for each side.
            EXPECT_EQ(sheet->Width(), 16 * g);
            EXPECT_EQ(sheet->Height(), 2 * g);
            for (int row = 0; row < 2; ++row)
                for (int col = 0; col < 16; ++col) {
                    // Both are counted per cell: pixels that are not the transparent key colour,
                    // and those among them that are clearly red.
                    int solid = 0, red = 0;
                    for (int y = 0; y < g; ++y)
                        for (int x = 0; x < g; ++x) {
                            RGBQUAD c;
                            ASSERT_TRUE(sheet->GetPixelColor(col * g + x, row * g + y, c));
                            // This exact green is the key colour. A pixel one step away from it
                            // counts as part of the piece, so a smoothed edge towards the
                            // background shows up in the count.
                            if (c == Rgb(136, 255, 8)) continue;
                            ++solid;
                            if (c.rgbRed > 150 && c.rgbGreen < 90 && c.rgbBlue < 90) ++red;
                        }
                    if (col == 0) {
                        EXPECT_EQ(solid, 0) << "column 0 stays empty";
                        // Nothing may be drawn in column 0, so the size and ink checks below do
                        // not apply to it.
                        continue;
                    }
                    // A piece covers a good part of its cell but never all.
                    EXPECT_GT(solid, g * g / 3) << "col " << col << " row " << row;
                    // For g = 24 a cell has 576 pixels, and the piece must cover more than 192 and
                    // fewer than 518 of them.
                    EXPECT_LT(solid, g * g * 9 / 10) << "col " << col << " row " << row;
                    // Promoted pieces are written in red, the others not.
                    const bool promoted = col >= 9 && col != 13;
                    // Columns 9 to 15 count as promoted, except 13. Column 13 must still hold a
                    // piece of normal size, but without red writing.
                    if (promoted) {
                        EXPECT_GT(red, g / 2) << "col " << col;
                    } else {
                        // One or two reddish pixels are let through, so a stray shade does not
                        // fail an unpromoted piece.
                        EXPECT_LT(red, 3) << "col " << col;
                    }
                }
            // The turned row is the upright one upside down: the pentagon's
            // point is at the top of row 0 and at the bottom of row 1.
            auto solid_at = [&](int col, int row, int y) {
                // Counts the piece's pixels along one pixel row of a cell, which gives the width
                // of the piece at that height.
                int count = 0;
                for (int x = 0; x < g; ++x) {
                    RGBQUAD c;
                    // The result can be left unchecked: the loops above have already asserted that
                    // each pixel of these cells can be read.
                    sheet->GetPixelColor(col * g + x, row * g + y, c);
                    count += !(c == Rgb(136, 255, 8));
                }
                return count;
            };
            // Three sample columns, each compared at an eighth from the top and an eighth from the
            // bottom, rows 3 and 21 for g = 24. The narrow end must be on top in row 0 and at the
            // bottom in row 1.
            for (int col : {1, 7, 8}) {
                EXPECT_LT(solid_at(col, 0, g / 8), solid_at(col, 0, g - g / 8));
                EXPECT_GT(solid_at(col, 1, g / 8), solid_at(col, 1, g - g / 8));
            }
        }
    }
}

// The view merges piece sheet, layout, tile and clock sheet into 224 slots
// from slot 16 (piece sheet first); the start menu merges its two pictures
// into 128 slots from 118.  Every colour must get its own slot: a colour
// left over would turn into slot 0, transparent or black.
TEST_F(GeneratedData, ColourBudgetsHoldForEveryDesignPieceSetAndSize) {
    for (int i = 0; i < designs_.DesignCount(); ++i) {
        const DesignData* d = designs_.Design(i);
        for (int s = 0; s < designs_.PieceSetCount(); ++s) {
            for (int n = 0; n < DesignData::SizeCount; ++n) {
                const DesignLayout& l = d->layouts[n];
                char name[128];
                std::snprintf(name, sizeof name, "%s%02d.bmp", designs_.PieceSetFile(s)->c_str(), 8 * n + 24);
                SCOPED_TRACE(std::string(name) + " with " + l.layout_picture);
                auto piece = LoadDib(name);
                auto board = LoadDib(l.layout_picture);
                auto tile = LoadDib(d->background);
                auto clock = LoadDib(l.clock_picture);
                ASSERT_TRUE(piece && board && tile && clock);
                // The colours must be copied before the first merge, because merging and
                // ReplaceColor change the pictures that the check later reads.
                const auto piece_before = PixelColours(*piece), board_before = PixelColours(*board);
                const auto tile_before = PixelColours(*tile), clock_before = PixelColours(*clock);

                RGBQUAD table[256];
                StandardTable(table);
                // The merge returns the next free slot, while its last argument is the number of
                // slots already used, hence next - 16 in the calls that follow. If the piece sheet
                // took 30 slots, next is 46 and the layout starts with 30 in use.
                int next = MergeDibPalette(table, *piece, 16, 224, 0);
                // Black ink is moved to slot 15, which StandardTable left black and which lies
                // below the merged range. The ink therefore keeps its colour and does not share
                // slot 0 with the transparent pixels.
                piece->ReplaceColor(0, 0, 0, 15);
                piece->ReplaceColor(136, 255, 8, 0);
                next = MergeDibPalette(table, *board, 16, 224, next - 16);
                next = MergeDibPalette(table, *tile, 16, 224, next - 16);
                next = MergeDibPalette(table, *clock, 16, 224, next - 16);
                clock->ReplaceColor(0, 0, 0, 15);
                // The clock sheet is treated like the piece sheet but has its own key, light grey
                // instead of green.
                clock->ReplaceColor(192, 192, 192, 0);
                // The range is slots 16 to 239, so a full budget ends at 240. The pixel check
                // below covers the other half: that the colours really reached their slots.
                EXPECT_LE(next, 240);

                // Every pixel keeps its colour; only the keys become slot 0.
                auto check = [&](const CDib& dib, const std::vector<RGBQUAD>& before, const RGBQUAD* key) {
                    // Wrong pixels are counted and reported once per picture, so a bad merge does
                    // not print a message for each pixel.
                    int wrong = 0;
                    for (int y = 0; y < dib.Height(); ++y)
                        for (int x = 0; x < dib.Width(); ++x) {
                            uint8_t index;
                            // Inside the lambda a failed ASSERT leaves the lambda alone; the test
                            // goes on with the next picture.
                            ASSERT_TRUE(dib.GetPixel(x, y, index));
                            const RGBQUAD& was = before[y * size_t(dib.Width()) + x];
                            if (key && was == *key) {
                                wrong += index != 0;
                            } else {
                                // Slot 0 is wrong here even for a pixel that was black. The
                                // table's colour at 0 would match, but the slot is kept for
                                // transparency.
                                wrong += index == 0 || !(table[index] == was);
                            }
                        }
                    EXPECT_EQ(wrong, 0);
                };
                const RGBQUAD piece_key = Rgb(136, 255, 8), clock_key = Rgb(192, 192, 192);
                check(*piece, piece_before, &piece_key);
                // The layout and the tile have no key colour, so slot 0 is wrong at any of their
                // pixels.
                check(*board, board_before, nullptr);
                check(*tile, tile_before, nullptr);
                check(*clock, clock_before, &clock_key);
            }
        }
        auto m0 = LoadDib(d->menu.picture + "0.bmp");
        auto m3 = LoadDib(d->menu.picture + "3.bmp");
        ASSERT_TRUE(m0 && m3);
        const auto b0 = PixelColours(*m0), b3 = PixelColours(*m3);
        // A fresh table: the start menu's merge is counted on its own and shares no slots with the
        // board pictures.
        RGBQUAD table[256];
        StandardTable(table);
        int next = MergeDibPalette(table, *m0, 118, 128, 0);
        next = MergeDibPalette(table, *m3, 118, 128, next - 118);
        // 128 slots from 118 end at 245, so the next free slot may be 246 at most.
        EXPECT_LE(next, 246);
        for (auto [dib, before] : {std::pair{m0.get(), &b0}, std::pair{m3.get(), &b3}}) {
            int wrong = 0;
            for (int y = 0; y < dib->Height(); ++y)
                for (int x = 0; x < dib->Width(); ++x) {
                    uint8_t index;
                    dib->GetPixel(x, y, index);
                    // Unlike the check above, slot 0 is accepted here for a black pixel, because
                    // only the resulting colour is compared.
                    wrong += !(table[index] == (*before)[y * size_t(dib->Width()) + x]);
                }
            EXPECT_EQ(wrong, 0) << d->menu.picture;
        }
    }
}

// A board composed as the view does it: tile, layout picture, pieces copied
// with slot 0 transparent; then the colours the view derives for labels and
// highlights, and the contrast of names and clock digits.
TEST_F(GeneratedData, ComposedBoardShowsPiecesAndReadableLabels) {
    for (int i = 0; i < designs_.DesignCount(); ++i) {
        const DesignData* d = designs_.Design(i);
        for (int n = 0; n < DesignData::SizeCount; ++n) {
            const DesignLayout& l = d->layouts[n];
            SCOPED_TRACE(l.layout_picture);
            const int g = 8 * n + 24, w = l.Value(7), h = l.Value(8), X = l.Value(9), Y = l.Value(10);
            char name[128];
            // One piece set is enough here; the budget test above goes through all combinations.
            std::snprintf(name, sizeof name, "%s%02d.bmp", designs_.PieceSetFile(0)->c_str(), g);
            auto piece = LoadDib(name);
            auto board = LoadDib(l.layout_picture);
            auto tile = LoadDib(d->background);
            ASSERT_TRUE(piece && board && tile);
            RGBQUAD table[256];
            StandardTable(table);
            // The same order as in the budget test: piece sheet, layout, tile. The last result is
            // dropped because nothing is merged after the tile; the clock sheet is loaded later
            // and read in its own colours.
            int next = MergeDibPalette(table, *piece, 16, 224, 0);
            piece->ReplaceColor(0, 0, 0, 15);
            piece->ReplaceColor(136, 255, 8, 0);
            next = MergeDibPalette(table, *board, 16, 224, next - 16);
            MergeDibPalette(table, *tile, 16, 224, next - 16);

            // A window 40 pixels larger than the picture: the layout is centred.
            CDib back;
            ASSERT_EQ(back.Create(board->Width() + 40, board->Height() + 40), 1);
            // The tile goes down first over the whole window, then the layout over it, then the
            // pieces. In another order the tile would cover what was drawn before.
            back.TileBlt(0, 0, back.Width(), back.Height(), *tile);
            back.Blt(20, 20, board->Width(), board->Height(), *board, 0, 0);
            // Sente's king on 5九, gote's rook on 8二.
            auto place = [&](int file, int rank, int code) {
                // Files are numbered from the right, so file 5 is four squares from the left and
                // file 8 is one. Ranks go down from 1. The last term centres the piece cell in its
                // square, and 20 is the rim around the layout.
                const int x = 20 + X + w * (9 - file) + (w - g) / 2, y = 20 + Y + h * (rank - 1) + (h - g) / 2;
                // The low four bits of the code choose the sheet column and the next bit the row:
                // 8 is column 8 upright, 0x17 is column 7 in the turned row.
                back.TransBlt(x, y, g, g, *piece, (code & 15) * g, (code >> 4) * g);
                return std::pair{x, y};
            };
            auto [kx, ky] = place(5, 9, 8);
            auto [rx, ry] = place(8, 2, 0x17);
            uint8_t a, b;
            // Centre of a piece: the piece; its cell corner: the board shows through.
            ASSERT_TRUE(back.GetPixel(kx + g / 2, ky + g * 3 / 4, a));
            // Slots are compared, not colours, so this shows that the very pixel of the sheet was
            // copied. The king is read three quarters down, in the wide part of an upright piece.
            ASSERT_TRUE(piece->GetPixel(8 * g + g / 2, g * 3 / 4, b));
            EXPECT_EQ(a, b);
            ASSERT_TRUE(back.GetPixel(rx + g / 2, ry + g / 4, a));
            // The turned rook is wide at the top, so it is read a quarter down; the extra g moves
            // to the second row of the sheet.
            ASSERT_TRUE(piece->GetPixel(7 * g + g / 2, g + g / 4, b));
            EXPECT_EQ(a, b);
            ASSERT_TRUE(back.GetPixel(kx, ky, a));
            // Taking off the rim of 20 turns window coordinates back into those of the layout
            // picture.
            ASSERT_TRUE(board->GetPixel(kx - 20, ky - 20, b));
            EXPECT_EQ(a, b) << "the cell corner is transparent";
            // The tile fills the rim outside the picture.
            ASSERT_TRUE(back.GetPixel(5, 5, a));
            // Tiling starts at the window's corner, so pixel (5, 5) repeats with the tile's width
            // and height.
            ASSERT_TRUE(tile->GetPixel(5 % tile->Width(), 5 % tile->Height(), b));
            EXPECT_EQ(a, b);

            // Board colours as the view derives them.
            const int bsize = 4 * n + 10;
            // The average is taken over a small square in the top left field, 10 by 10 pixels for
            // n = 0. It starts one pixel in, to leave out the grid line at X and Y, and stays
            // inside the field, which is at least 8n + 24 wide.
            long sum[3] = {0, 0, 0};
            for (int y = Y + 1; y <= Y + bsize; ++y)
                for (int x = X + 1; x <= X + bsize; ++x) {
                    RGBQUAD c;
                    ASSERT_TRUE(board->GetPixelColor(x, y, c));
                    sum[0] += c.rgbRed, sum[1] += c.rgbGreen, sum[2] += c.rgbBlue;
                }
            const RGBQUAD face =
                Rgb(int(sum[0] / (bsize * bsize)), int(sum[1] / (bsize * bsize)), int(sum[2] / (bsize * bsize)));
            RGBQUAD light, shadow, margin;
            ASSERT_TRUE(board->GetPixelColor(X - 1, Y - 1, light));
            // The light edge is read one pixel outside the grid corner, and the grid line on the
            // corner itself.
            ASSERT_TRUE(board->GetPixelColor(X, Y, shadow));
            // Labels: face colour over the margin, where the file labels go.
            ASSERT_TRUE(board->GetPixelColor(X + w / 2, Y - g / 4, margin));
            EXPECT_GT(std::abs(Luma(face) - Luma(margin)), 60) << "labels must stand out from the margin";
            EXPECT_GT(Luma(light), Luma(face)) << "light edge above the face";
            // The line must be more than 60 steps darker than the average of the field.
            EXPECT_LT(Luma(shadow) + 60, Luma(face)) << "grid lines well below the face";
            // Names are black on the name boxes.
            for (int k : {23, 25}) {
                RGBQUAD c;
                ASSERT_TRUE(board->GetPixelColor(l.Value(k) + l.Value(27) / 2, l.Value(k + 1) + l.Value(28) / 2, c));
                EXPECT_GT(Luma(c), 170);
            }
            // Clock digits contrast with the panel they are drawn on.
            auto clock = LoadDib(l.clock_picture);
            ASSERT_NE(clock, nullptr);
            RGBQUAD panel, ink{};
            ASSERT_TRUE(board->GetPixelColor(l.Value(17) + 1, l.Value(18) + 1, panel));
            // Starts below any brightness, so the first pixel that is not key grey is taken, even
            // a black one.
            int brightest = -1;
            // Reads the second row of the clock sheet, ten digit cells wide, and keeps its
            // brightest colour as the ink.
            for (int y = l.Value(39); y < 2 * l.Value(39); ++y)
                for (int x = 0; x < 10 * l.Value(36); ++x) {
                    RGBQUAD c;
                    clock->GetPixelColor(x, y, c);
                    if (!(c == Rgb(192, 192, 192)) && Luma(c) > brightest) brightest = Luma(c), ink = c;
                }
            // The difference has a sign: the digits must be lighter than the panel. Dark digits on
            // a light panel would fail.
            EXPECT_GT(Luma(ink) - Luma(panel), 100);
        }
    }
}

// Ordering of the handicaps, smallest first.
int HandicapRank(int code) {
    // Turns the handicap codes into consecutive steps, so that two rows can be compared with less
    // or greater. An unknown code gives -1, which would pass as smaller than an even game; callers
    // must rule it out first.
    static const std::map<int, int> Ranks = {{0, 0},   {1, 1},   {256, 2}, {512, 3},
                                             {513, 4}, {768, 5}, {771, 6}, {783, 7}};
    auto it = Ranks.find(code);
    return it == Ranks.end() ? -1 : it->second;
}

TEST(GeneratedTraining, TableIsARealLadder) {
    REQUIRE_DATA();
    TrainingTable t;
    ASSERT_TRUE(t.Load(BinDir + "/data/training.dat"));
    ASSERT_GE(t.EntryCount(), 3);
    EXPECT_EQ(t.DojoName(0), "甘口道場");
    EXPECT_EQ(t.DojoName(1), "辛口道場");
    EXPECT_EQ(t.DojoName(2), "激辛道場");
    // Larger than any threshold expected in the table, so the first entry passes the strict
    // comparison.
    int last_threshold = 1 << 30;
    for (int e = 0; e < t.EntryCount(); ++e) {
        const TrainingEntry* entry = t.Entry(e);
        ASSERT_NE(entry, nullptr);
        EXPECT_LT(entry->speed_threshold, last_threshold) << "entries stand slowest machine first";
        last_threshold = entry->speed_threshold;
        for (int r = 0; r < 14; ++r) {
            for (int d = 0; d < 3; ++d) {
                // Three dojos of fourteen ranks lie one after another: dojo 2, rank 13 is row 2 *
                // 14 + 13 = 41.
                const TrainingRow& row = entry->rows[d * 14 + r];
                SCOPED_TRACE("entry " + std::to_string(e) + " dojo " + std::to_string(d) + " rank " +
                             std::to_string(r));
                // Asserted, because the comparisons below mean nothing for an unknown handicap
                // code.
                ASSERT_GE(HandicapRank(row.handicap), 0);
                EXPECT_GE(row.computer_byoyomi, 10) << "the computer always has a byoyomi";
                EXPECT_LE(row.computer_byoyomi, 60);
                // With the limits above, this leaves 10, 20, 30, 40, 50 and 60 seconds. The user's
                // byoyomi may also be 0.
                EXPECT_EQ(row.computer_byoyomi % 10, 0) << "byoyomi lengths the voices can announce";
                EXPECT_EQ(row.user_byoyomi % 10, 0);
                EXPECT_LE(row.user_byoyomi, 60);
                EXPECT_GE(row.user_side, 0);
                EXPECT_LE(row.user_side, 2);
                if (row.handicap != 0) {
                    EXPECT_EQ(row.user_side, 0) << "the user takes the handicap as 下手";
                }
                if (r > 0) {
                    // Within a dojo the next rank may keep the handicap and main time of the rank
                    // below, but may not raise them.
                    const TrainingRow& lower = entry->rows[d * 14 + r - 1];
                    EXPECT_LE(HandicapRank(row.handicap), HandicapRank(lower.handicap));
                    EXPECT_LE(row.user_main, lower.user_main);
                }
                if (d > 0) {
                    // The same rank one dojo gentler. Here byoyomi and periods are compared too,
                    // which the step from rank to rank leaves free.
                    const TrainingRow& gentler = entry->rows[(d - 1) * 14 + r];
                    EXPECT_LE(HandicapRank(row.handicap), HandicapRank(gentler.handicap));
                    EXPECT_LE(row.user_main, gentler.user_main);
                    EXPECT_LE(row.user_byoyomi, gentler.user_byoyomi);
                    EXPECT_LE(row.user_periods, gentler.user_periods);
                }
            }
            // Strictly more generous overall: the gentle dojo's low ranks
            // get a bigger handicap than the hard dojo's.
            if (r < 7) {
                // Row 28 + r is the same rank in dojo 2. The comparisons above allow equal values
                // throughout; this strict one keeps a table with three identical dojos from
                // passing.
                EXPECT_GT(HandicapRank(entry->rows[r].handicap), HandicapRank(entry->rows[28 + r].handicap));
            }
        }
        EXPECT_EQ(entry->rows[0].handicap, 783) << "７級 of the gentle dojo: six pieces off";
        EXPECT_EQ(entry->rows[41].handicap, 0) << "七段 of the hard dojo: even game";
    }
    // Together with the strictly falling order above, this means that all the earlier entries have
    // a threshold above zero.
    EXPECT_EQ(t.Entry(t.EntryCount() - 1)->speed_threshold, 0) << "the last entry serves every fast machine";
    // A slower machine gives the computer at least as much time.
    for (int e = 1; e < t.EntryCount(); ++e)
        for (int k = 0; k < TrainingEntry::RowCount; ++k)
            EXPECT_LE(t.Entry(e)->rows[k].computer_byoyomi, t.Entry(e - 1)->rows[k].computer_byoyomi);
}

TEST(GeneratedVoices, AllVoicesShareOnePcmFormat) {
    REQUIRE_DATA();
    platform::WaveFormat first{};
    for (int i = 0; i < CVoicePlayer::VoiceCount; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "/wave/%05d.wav", i);
        const std::string path = BinDir + name;
        SCOPED_TRACE(path);
        // Zeroed before reading, so fields that are not filled in cannot differ by chance in the
        // memcmp below.
        platform::WaveFormat format{};
        const uint32_t size = ReadWaveFormat(path, &format);
        ASSERT_GT(size, 0u);
        // Samples are 16 bit mono, two bytes each, so an odd length would end in half a sample.
        EXPECT_EQ(size % 2, 0u);
        EXPECT_LT(size, fs::file_size(path));
        if (i == 0) {
            first = format;
            EXPECT_EQ(format.wFormatTag, platform::WaveFormatPcm);
            EXPECT_EQ(format.nChannels, 1);
            EXPECT_EQ(format.nSamplesPerSec, 22050u);
            EXPECT_EQ(format.wBitsPerSample, 16);
            EXPECT_EQ(format.nBlockAlign, 2);
            EXPECT_EQ(format.nAvgBytesPerSec, 44100u);
        } else {
            // Each file is compared with voice 0, whose fields are checked one by one above, so
            // one set of expected values covers all the files.
            EXPECT_EQ(std::memcmp(&format, &first, sizeof format), 0) << "voice " << i << " differs from voice 0";
        }
        // Speech lasts from a tenth of a second to a few seconds; clicks are short.
        const double seconds = size / 44100.0;
        // Voices 0 and 1 are the clicks and have their own limits. For the others 0.15 seconds is
        // 6615 bytes at 44100 bytes per second.
        EXPECT_GT(seconds, i <= 1 ? 0.02 : 0.15);
        EXPECT_LT(seconds, i <= 1 ? 0.5 : 4.0);
        // The counts 1..9 are said once a second.
        if (i >= 2 && i <= 10) {
            EXPECT_LT(seconds, 0.8);
        }
        std::vector<uint8_t> data(size);
        EXPECT_EQ(ReadWaveData(path, data.data(), data.size()), size);
        // Not silence: some samples are loud.
        int peak = 0;
        // Samples are stored low byte first, and the cast to int16_t brings back the sign. The
        // bytes 00 F0 make 0xF000, which is -4096 and counts as 4096.
        for (size_t k = 0; k + 1 < data.size(); k += 2)
            peak = std::max(peak, std::abs(int(int16_t(data[k] | (data[k + 1] << 8)))));
        EXPECT_GT(peak, 4000);
    }
}

// The readings list says what each voice number says; the player's
// numbering is fixed, so the list is checked against it word by word.
TEST(GeneratedVoices, ReadingsFollowTheVoiceNumbers) {
    // The list comes from the source folder, so this test also runs when no data was generated.
    std::string text;
    ASSERT_TRUE(platform::ReadWholeFile(std::string(SR_SOURCE_DIR) + "/resources/wave/readings.tsv", text));
    std::map<int, std::string> reading;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        // The last line may lack its newline; it then ends with the text, and pos moves past the
        // end and stops the loop.
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (line.empty() || line[0] == '#') continue;
        const size_t tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        const size_t tab2 = line.find('\t', tab + 1);
        // Fields are separated by tabs: the number, the reading, then anything else, which is
        // ignored. Without a second tab the length passed to substr is huge, and substr cuts it
        // off at the end of the line.
        const int number = std::stoi(line.substr(0, tab));
        // The map keeps the first reading of a repeated number, and emplace reports the second one
        // through its false result.
        EXPECT_TRUE(reading.emplace(number, line.substr(tab + 1, tab2 - tab - 1)).second) << "twice: " << number;
    }
    // 197 different numbers, the smallest 0 and the largest 196, leave no room for a gap. The
    // lookups below therefore find a real entry instead of adding an empty one.
    ASSERT_EQ(reading.size(), 197u);
    EXPECT_EQ(reading.begin()->first, 0);
    EXPECT_EQ(reading.rbegin()->first, 196);

    const char* const digits[9] = {"いち", "に", "さん", "よん", "ご", "ろく", "なな", "はち", "きゅう"};
    // Count 1 is voice 2 and count 9 is voice 10, since voices 0 and 1 are the clicks.
    for (int k = 1; k <= 9; ++k) EXPECT_EQ(reading[k + 1], digits[k - 1]) << "count " << k;
    for (int f = 1; f <= 9; ++f)
        for (int r = 1; r <= 9; ++r)
            EXPECT_EQ(reading[95 + 9 * (f - 1) + (r - 1)], std::string(digits[f - 1]) + " " + digits[r - 1])
                << "square " << f << r;
    // These numbers follow no formula, so they are listed by hand. The whole reading must match,
    // not just a part of it.
    const std::map<int, std::string> words = {{61, "せんて"},
                                              {62, "ごて"},
                                              {63, "うわて"},
                                              {64, "したて"},
                                              {66, "ぎょく"},
                                              {67, "ひしゃ"},
                                              {69, "かく"},
                                              {70, "きん"},
                                              {71, "ぎん"},
                                              {72, "けい"},
                                              {74, "きょう"},
                                              {76, "ふ"},
                                              {77, "りゅう"},
                                              {78, "うま"},
                                              {79, "なりぎん"},
                                              {80, "なりけい"},
                                              {81, "なりきょう"},
                                              {83, "と"},
                                              {84, "どう"},
                                              {86, "なり"},
                                              {87, "ならず"},
                                              {88, "うつ"},
                                              {89, "みぎ"},
                                              {90, "ひだり"},
                                              {91, "あがる"},
                                              {92, "ひく"},
                                              {93, "よる"},
                                              {94, "すぐ"},
                                              {196, "ゆく"},
                                              {14, "じゅうびょう"},
                                              {17, "にじゅうびょう"},
                                              {20, "さんじゅうびょう"},
                                              {21, "よんじゅうびょう"},
                                              {22, "ごじゅうびょう"},
                                              {12, "ごびょう"},
                                              {13, "はちびょう"},
                                              {15, "じゅうごびょう"},
                                              {16, "じゅうはちびょう"},
                                              {18, "にじゅうごびょう"},
                                              {19, "にじゅうはちびょう"},
                                              {23, "ごじゅうごびょう"},
                                              {24, "ごじゅうはちびょう"},
                                              {35, "さんじゅうごびょう"},
                                              {191, "さんじゅうはちびょう"},
                                              {193, "よんじゅうごびょう"},
                                              {194, "よんじゅうはちびょう"}};
    for (const auto& [number, word] : words) EXPECT_EQ(reading[number], word) << "voice " << number;
    // Byoyomi announcements name their length; period counts their number.
    const std::map<int, std::string> byoyomi = {{46, "じゅうびょう"},     {47, "にじゅうびょう"},
                                                {48, "さんじゅうびょう"}, {192, "よんじゅうびょう"},
                                                {195, "ごじゅうびょう"},  {49, "ろくじゅうびょう"}};
    // The reading may hold more words around the length. The space before the word matters:
    // without it, ten seconds would also be found inside twenty seconds.
    for (const auto& [number, word] : byoyomi)
        EXPECT_NE(reading[number].find("びょうよみ " + word), std::string::npos) << "voice " << number;
    const char* const times[10] = {"いっかい", "にかい",   "さんかい", "よんかい",   "ごかい",
                                   "ろっかい", "ななかい", "はっかい", "きゅうかい", "じゅっかい"};
    // rfind with position 0 tests whether the reading begins with the word. The voices are 51 to
    // 60.
    for (int k = 1; k <= 10; ++k) EXPECT_EQ(reading[50 + k].rfind(times[k - 1], 0), 0u) << "periods " << k;
    for (int k = 1; k <= 9; ++k) {
        // Voices 25 to 33 announce that a period begins, and 36 to 44 how many are left. The first
        // kind is recognised by a word anywhere in the reading, the second by its beginning.
        EXPECT_NE(reading[24 + k].find("かいめ"), std::string::npos) << "period " << k << " begins";
        EXPECT_EQ(reading[35 + k].rfind("のこり", 0), 0u) << k << " left";
    }
    // The two clicks are marked with @ in place of a spoken reading, and the phrases must not
    // carry that mark.
    EXPECT_EQ(reading[0][0], '@');
    EXPECT_EQ(reading[1][0], '@');
    for (int k = 176; k <= 190; ++k) EXPECT_NE(reading[k][0], '@') << "phrase " << k - 176;
}

TEST(GeneratedVoices, VoicePlayerLoadsEveryVoice) {
    REQUIRE_DATA();
    platform::RecordingWaveOut device;
    // The folder is passed with its closing slash. The device is declared before the player, so it
    // is destroyed after it and the player's reference stays valid.
    CVoicePlayer player(BinDir + "/", device);
    EXPECT_EQ(player.Status(), CVoicePlayer::Ready);
    for (int i = 0; i < CVoicePlayer::VoiceCount; ++i) EXPECT_GT(player.VoiceSize(i), 0) << i;
    EXPECT_EQ(player.Format().nSamplesPerSec, 22050u);
}

// A byoyomi count is said every second: whatever the clock says in the
// second before a count must have played by then.
TEST(GeneratedVoices, EverythingTheClockSaysFitsInASecond) {
    REQUIRE_DATA();
    // The player's progress is waited for with PumpUntil, which needs the application object to
    // exist.
    platform::EnsureApplication();
    platform::RecordingWaveOut device;
    CVoicePlayer player(BinDir + "/", device);
    ASSERT_EQ(player.Status(), CVoicePlayer::Ready);
    // Kept as a double so that the division below gives fractions of a second; in whole numbers
    // 1.9 seconds would pass as 1.
    const double bytes_per_second = player.Format().nAvgBytesPerSec;
    auto check = [&](const std::string& what) {
        // Waits until the player has finished, so that the buffers below belong to the call just
        // made. A case in which nothing is said leaves no buffer and passes.
        ASSERT_TRUE(platform::PumpUntil([&] { return !player.Busy(); }, 2000)) << what;
        for (const auto& buffer : device.played)
            EXPECT_LE(buffer.size() / bytes_per_second, 1.0) << what << " lasts " << buffer.size() / bytes_per_second;
        // Emptied after each case; otherwise a long buffer would be reported again under the names
        // of the cases that follow.
        device.played.clear();
    };
    // Goes through lengths that the training table does not use as well, such as 37 seconds, and
    // through each second before the end, once with 0 and once with 1 for the last argument.
    for (int byoyomi = 10; byoyomi <= 60; ++byoyomi)
        for (int elapsed = 1; elapsed < byoyomi; ++elapsed)
            for (int periods = 0; periods <= 1; ++periods) {
                player.SayByoyomi(elapsed, byoyomi, periods);
                check("SayByoyomi(" + std::to_string(elapsed) + ", " + std::to_string(byoyomi) + ", " +
                      std::to_string(periods) + ")");
            }
    for (int seconds = 1; seconds <= 60; ++seconds) {
        // The plain count of seconds is a separate call and has to meet the same limit, from 1 to
        // 60.
        player.SaySeconds(seconds);
        check("SaySeconds(" + std::to_string(seconds) + ")");
    }
}

TEST(GeneratedHelp, HelpPageIsThere) {
    REQUIRE_DATA();
    std::string page;
    ASSERT_TRUE(platform::ReadWholeFile(BinDir + "/html/sr2QHelp.html", page));
    // The tag is searched without its closing bracket, so attributes on it do not matter.
    EXPECT_NE(page.find("<html"), std::string::npos);
    EXPECT_NE(page.find("charset=\"utf-8\""), std::string::npos);
    EXPECT_NE(page.find("道場"), std::string::npos);
    // The size is in bytes, and kana and kanji take three each in UTF-8, so this is a low limit
    // that mainly catches a page cut short.
    EXPECT_GT(page.size(), 4000u);
}

}  // namespace
