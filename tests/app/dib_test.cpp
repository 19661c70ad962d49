/*
 * Checks CDib, an 8-bit image with a 256-colour table, by building BMP bytes in memory or filling
 * pixels by formula and comparing what comes back. Pixels are addressed from the top row down
 * while memory holds the bottom row first, and several results depend on that order. File reading
 * comes first, then copying and filling with clipping, then the merging of colour tables, where
 * one shared table goes from image to image along with the count of slots used. Drawing on a
 * canvas and opening files through scripted dialogs come last.
 */
#include "app/dib.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <unistd.h>

#include "platform/dialogs.h"
#include "platform/file.h"
#include "platform/image.h"
#include "platform/qt_app.h"
#include "tests/app/bmp_builder.h"

namespace {

bool ReadBmp(CDib& dib, const std::string& bytes) {
    platform::MemoryInputFile f(bytes);
    return dib.Read(f) == 1;
}

// An image whose pixel (x, y) is value(x, y).
template <class F>
void Fill(CDib& d, int w, int h, F value) {
    // Create makes a new image, so calling Fill again also wipes the old one. ASSERT works here
    // because the function returns void, but a failure leaves just Fill, and the calling test goes
    // on.
    ASSERT_EQ(d.Create(w, h), 1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) d.Row(y)[x] = static_cast<uint8_t>(value(x, y));
}

uint8_t At(const CDib& d, int x, int y) {
    uint8_t v = 0xee;
    EXPECT_TRUE(d.GetPixel(x, y, v)) << x << "," << y;
    return v;
}

// Later tests use this default width of 16 as the sign that a refused SetBits changed nothing.
TEST(Dib, ConstructsSixteenSquareGreyRamp) {
    CDib d;
    EXPECT_EQ(d.Width(), 16);
    EXPECT_EQ(d.Height(), 16);
    EXPECT_EQ(d.Colors()[0x80], (RGBQUAD{0x80, 0x80, 0x80, 0}));
    EXPECT_TRUE(d.OwnsBits());
}

TEST(Dib, CreateSizesRowsAndRefusesNonPositiveSides) {
    CDib d;
    ASSERT_EQ(d.Create(5, 3), 1);
    EXPECT_EQ(d.Stride(), 8);  // (5 + 3) rounded down to 4
    EXPECT_EQ(d.BitsSize(), 24u);
    EXPECT_EQ(d.Header()->biBitCount, 8);
    EXPECT_EQ(d.Header()->biPlanes, 1);
    for (size_t i = 0; i < d.BitsSize(); ++i) EXPECT_EQ(d.Bits()[i], 0);
    EXPECT_EQ(d.Create(0, 4), 0);
    EXPECT_EQ(d.Create(4, -1), 0);
    EXPECT_EQ(d.Width(), 5);  // unchanged by the refusals
    // Row 0 from the top is the last row in memory.
    EXPECT_EQ(d.Row(0), d.Bits() + 2 * 8);
    EXPECT_EQ(d.Row(3), nullptr);
}

TEST(Dib, ReadsInfoHeaderBmpTopDownFromBottomUpRows) {
    CDib d;
    ASSERT_TRUE(ReadBmp(d, test_bmp::Make({})));
    EXPECT_EQ(d.Width(), 5);
    EXPECT_EQ(d.Height(), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(At(d, x, y), x + 10 * y);
    // The struct's order is blue, green, red: entry 7 has red 7, green 255 - 7 = 248 and blue 3.
    EXPECT_EQ(d.Colors()[7], (RGBQUAD{3, 248, 7, 0}));
}

TEST(Dib, CoreHeaderWidensItsThreeByteTable) {
    test_bmp::Spec s;
    s.core = true;
    CDib d;
    ASSERT_TRUE(ReadBmp(d, test_bmp::Make(s)));
    // The 12-byte header is turned into a 40-byte one, and the three-byte colours gain a zero
    // fourth byte, so code that uses the image afterwards meets the same form as for an
    // info-header file.
    EXPECT_EQ(d.Header()->biSize, 40u);
    EXPECT_EQ(d.Width(), 5);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(d.Colors()[i].rgbRed, i);
        EXPECT_EQ(d.Colors()[i].rgbGreen, 255 - i);
        EXPECT_EQ(d.Colors()[i].rgbReserved, 0);
    }
    EXPECT_EQ(At(d, 4, 2), 24);
}

TEST(Dib, ShortColourTableIsEnoughForItsCount) {
    test_bmp::Spec s;
    s.colours_used = 40;
    s.table_entries = 40;
    s.width = 2;
    s.height = 2;
    CDib d;
    ASSERT_TRUE(ReadBmp(d, test_bmp::Make(s)));
    EXPECT_EQ(DibNumColors(d.Header()), 40);
    EXPECT_EQ(d.Colors()[39].rgbRed, 39);
}

struct BadBmp {
    const char* what;
    test_bmp::Spec spec;
    std::string bytes;  // used when not empty
    const char* why;
};

// The default picture is 5 x 3 (rows of 8 bytes, 24 in all) with 256
// colours, its pixels at offset 1078.  The reasons name the byte of the
// field at fault: the file header's size at 2 and pixel offset at 10, the
// info header at 14 (width 18, height 22, bit count 28, compression 30,
// colours used 46), a core header's width at 18, height 20, bit count 24.
TEST(Dib, RefusesMalformedFilesKeepsTheOldImageAndSaysWhy) {
    const std::string good = test_bmp::Make({});
    // Pixels said to start at 0 lie inside the file, so only the colour
    // table, cut after 100 of its bytes, is short.
    std::string table_cut = good.substr(0, 154);
    // Left at 1078, the pixel offset would be refused first, at byte 10, as in the "file cut in
    // the colour table" case. With 0, the 24 bytes of rows fit in the 154 that remain and the
    // check reaches the table, which begins at byte 54.
    std::memset(table_cut.data() + 10, 0, 4);
    // The "pixel size below the rows" case works on what the file header claims: 1078 + 24 = 1102,
    // less 1 is 1101, which leaves 23 bytes for 24. "core zero height" puts 0x10000 in a field of
    // 16 bits, so 0 is what arrives.
    const BadBmp cases[] = {
        {"24 bits", {.bits = 24, .table_entries = 0}, {}, "byte 28: bit count 24, only 8 bits per pixel are read"},
        {"4 bits", {.bits = 4, .table_entries = 16}, {}, "byte 28: bit count 4, only 8 bits per pixel are read"},
        {"1 bit", {.bits = 1, .table_entries = 2}, {}, "byte 28: bit count 1, only 8 bits per pixel are read"},
        {"RLE8", {.compression = 1}, {}, "byte 30: compression 1, only uncompressed pictures are read"},
        {"negative height", {.height_field = -3}, {}, "byte 22: height -3 is outside 1..16384"},
        {"negative width", {.width_field = -5}, {}, "byte 18: width -5 is outside 1..16384"},
        {"width beyond the limit", {.width_field = 0x10000}, {}, "byte 18: width 65536 is outside 1..16384"},
        {"huge width", {.width_field = 1 << 30}, {}, "byte 18: width 1073741824 is outside 1..16384"},
        {"300 colours", {.colours_used = 300}, {}, "byte 46: colour count 300 is outside 1..256"},
        {"pixel size below the rows",
         {.size_delta = -1},
         {},
         "byte 2: file size 1101 less pixel offset 1078 leaves fewer than the 24 bytes of the pixel rows"},
        {"file cut in the pixels",
         {.cut = 3},
         {},
         "byte 10: the 24 bytes of pixel rows at offset 1078 run past the end of the file"},
        {"V5 header size", {.header_size = 124}, {}, "byte 14: header size 124 is neither 40 nor 12"},
        {"file cut in the colour table",
         {.width = 1, .height = 1, .cut = 900},
         {},
         "byte 10: the 4 bytes of pixel rows at offset 1078 run past the end of the file"},
        {"core 24 bits",
         {.bits = 24, .core = true, .table_entries = 0},
         {},
         "byte 24: bit count 24, only 8 bits per pixel are read"},
        {"core zero height", {.core = true, .height_field = 0x10000}, {}, "byte 20: height 0 is outside 1..16384"},
        {"not BM", {}, "XM" + good.substr(2), "byte 0: not a BMP file (no \"BM\")"},
        {"empty", {}, "B", "byte 0: the file ends inside the 14-byte file header"},
        {"cut in the header size", {}, good.substr(0, 16), "byte 14: the file ends inside the bitmap header"},
        {"cut in the info header", {}, good.substr(0, 30), "byte 14: the file ends inside the bitmap header"},
        {"cut in the core header",
         {},
         test_bmp::Make({.core = true}).substr(0, 20),
         "byte 14: the file ends inside the 12-byte core header"},
        {"colour table cut", {}, table_cut, "byte 54: the file ends inside the colour table"},
    };
    for (const BadBmp& c : cases) {
        CDib d;
        // An image unlike the good file, 7 wide with a 99 at (3, 1), is in the object first, so a
        // refusal that had already changed the size or the pixels would show.
        ASSERT_EQ(d.Create(7, 2), 1);
        d.Row(1)[3] = 99;
        const std::string bytes = c.bytes.empty() ? test_bmp::Make(c.spec) : c.bytes;
        EXPECT_FALSE(ReadBmp(d, bytes)) << c.what;
        EXPECT_EQ(d.LastError(), c.why) << c.what;
        EXPECT_EQ(d.Width(), 7) << c.what;
        EXPECT_EQ(At(d, 3, 1), 99) << c.what;
        // A good file read after it leaves no reason behind.
        EXPECT_TRUE(ReadBmp(d, good)) << c.what;
        EXPECT_EQ(d.LastError(), "") << c.what;
    }
}

TEST(Dib, ReadStartsAtTheFilePosition) {
    const std::string bytes = "junk!" + test_bmp::Make({});
    platform::MemoryInputFile f(bytes);
    ASSERT_TRUE(f.Seek(5));
    CDib d;
    ASSERT_EQ(d.Read(f), 1);
    // The pixel offset in the file header counts from that header and not from the start of the
    // stream; otherwise the five extra bytes would shift the pixels.
    EXPECT_EQ(At(d, 2, 1), 12);
    // Places in a refusal are counted from the start of the file.
    const std::string bad_bytes = "junk!XM" + test_bmp::Make({}).substr(2);
    platform::MemoryInputFile bad(bad_bytes);
    ASSERT_TRUE(bad.Seek(5));
    EXPECT_EQ(d.Read(bad), 0);
    EXPECT_EQ(d.LastError(), "byte 5: not a BMP file (no \"BM\")");
}

TEST(Dib, NumColorsAndInfoHeader) {
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biBitCount = 8;
    EXPECT_EQ(DibNumColors(&h), 256);
    // A colour count in the header wins over the bit depth, so it goes back to 0 before the other
    // depths are tried.
    h.biClrUsed = 17;
    EXPECT_EQ(DibNumColors(&h), 17);
    h.biClrUsed = 0;
    h.biBitCount = 4;
    EXPECT_EQ(DibNumColors(&h), 16);
    h.biBitCount = 24;
    EXPECT_EQ(DibNumColors(&h), 0);
    EXPECT_EQ(DibHasInfoHeader(&h), 1);
    h.biSize = 12;
    EXPECT_EQ(DibHasInfoHeader(&h), 0);
}

TEST(Dib, NumColorsReadsACoreHeadersOwnBitCount) {
    // A 12-byte core header keeps its bit count at byte 10; the bytes after
    // it belong to something else.
    struct {
        BITMAPCOREHEADER core;
        uint8_t after[28];
    } block;
    // Whatever follows the core header reads as 0xff. Code that took the block for an info header
    // would look for the bit count at byte 14 and the colour count at byte 32, both inside the
    // filled part, and get a wrong answer.
    std::memset(&block, 0xff, sizeof block);
    const struct {
        uint16_t bits;
        int colours;
    } cases[] = {{1, 2}, {4, 16}, {8, 256}, {24, 0}};
    for (const auto& c : cases) {
        block.core = BITMAPCOREHEADER{12, 4, 4, 1, c.bits};
        const auto* h = reinterpret_cast<const BITMAPINFOHEADER*>(&block);
        EXPECT_EQ(DibNumColors(h), c.colours) << c.bits;
        EXPECT_EQ(DibHasInfoHeader(h), 0);
    }
}

TEST(Dib, CoreHeadersAreReadWithinTheirTwelveBytes) {
    // On the heap by itself, so that a read past its end is caught.
    auto core = std::make_unique<BITMAPCOREHEADER>(BITMAPCOREHEADER{12, 6, 4, 1, 8});
    const auto* h = reinterpret_cast<const BITMAPINFOHEADER*>(core.get());
    EXPECT_EQ(DibNumColors(h), 256);
    std::vector<uint8_t> pixels(8 * 4, 1);
    CDib d;
    EXPECT_EQ(d.SetBits(h, pixels.data(), pixels.size()), 0);
    EXPECT_EQ(d.Width(), 16);
    EXPECT_TRUE(d.OwnsBits());
}

TEST(Dib, CopiesWithExtremeCoordinatesStayInsideBothImages) {
    CDib src, tile, dst;
    // Source and tile hold no 0, so a stray copy onto the cleared destination lowers count(0).
    Fill(src, 4, 4, [](int x, int y) { return 1 + x + 4 * y; });
    Fill(tile, 2, 2, [](int x, int y) { return 20 + x + 2 * y; });
    constexpr int IntMin = std::numeric_limits<int>::min(), IntMax = std::numeric_limits<int>::max();
    auto clear = [&] { Fill(dst, 4, 4, [](int, int) { return 0; }); };
    auto count = [&](int value) {
        int n = 0;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) n += At(dst, x, y) == value;
        return n;
    };
    // Nothing to copy.
    clear();
    dst.Blt(IntMin, 0, 4, 4, src, 0, 0);
    // The bottom edge is INT_MIN + INT_MAX = -1, so the rectangle ends just above row 0, though
    // its size alone would cover the image.
    dst.Blt(0, IntMin, IntMax, IntMax, src, 0, 0);
    dst.Blt(0, 0, 4, 4, src, IntMin, IntMin);
    dst.Blt(2, 2, IntMin, IntMin, src, 0, 0);
    dst.Blt(IntMax, IntMax, IntMax, IntMax, src, IntMax, IntMax);
    dst.TransBlt(IntMin, IntMin, IntMin, IntMin, src, IntMin, IntMin);
    // Cutting the five columns left of the image moves the source start to INT_MAX + 5, which no
    // int can hold. If that sum wrapped, it would turn negative and pass for a start left of the
    // source.
    dst.TransBlt(-5, 0, IntMax, 4, src, IntMax, 0);
    dst.TileBlt(IntMax, IntMax, IntMax, IntMax, tile);
    dst.TileBlt(IntMin, 0, IntMax, 4, tile);  // ends at -1
    dst.FillRect(IntMax, 0, IntMax, 4, 9);
    dst.FillRect(IntMin, IntMin, IntMax, IntMax, 9);  // ends at -1, -1
    EXPECT_EQ(count(0), 16);
    // Rectangles reaching to the far end of the coordinates are cut.
    dst.Blt(-1, -1, IntMax, IntMax, src, 0, 0);  // source from (1, 1) on
    EXPECT_EQ(At(dst, 0, 0), 1 + 1 + 4);
    EXPECT_EQ(At(dst, 2, 2), 1 + 3 + 12);
    EXPECT_EQ(At(dst, 3, 3), 0);
    clear();
    dst.TileBlt(1, 1, IntMax, IntMax, tile);
    EXPECT_EQ(At(dst, 1, 1), 20);
    // Two right and one down from the start at (1, 1): 2 % 2 = 0 and 1 % 2 = 1 pick tile pixel (0,
    // 1), which is 22.
    EXPECT_EQ(At(dst, 3, 2), 20 + 2);
    EXPECT_EQ(At(dst, 0, 3), 0);
    clear();
    dst.FillRect(1, 2, IntMax, IntMax, 9);
    EXPECT_EQ(count(9), 6);
    EXPECT_EQ(At(dst, 3, 3), 9);
}

TEST(Dib, BltClipsAtEveryEdge) {
    CDib src, dst;
    Fill(src, 10, 8, [](int x, int y) { return 1 + x + 16 * y; });
    // Wholly outside either image: nothing.
    Fill(dst, 6, 6, [](int, int) { return 0; });
    dst.Blt(6, 0, 3, 3, src, 0, 0);
    dst.Blt(0, -3, 3, 3, src, 0, 0);
    dst.Blt(0, 0, 3, 3, src, 10, 0);
    dst.Blt(0, 0, 3, 3, src, 0, -3);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) ASSERT_EQ(At(dst, x, y), 0);
    // A destination at (-3, -2) copies the source from (3, 2) on.
    dst.Blt(-3, -2, 6, 6, src, 0, 0);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            // Three columns and two rows of the 6 x 6 rectangle fall off the left and top, which
            // leaves 3 x 4 pixels. The source start moves by the same amount, or the picture would
            // shift instead of being cut.
            const int expect = (x < 3 && y < 4) ? 1 + (x + 3) + 16 * (y + 2) : 0;
            ASSERT_EQ(At(dst, x, y), expect) << x << "," << y;
        }
    // A negative source origin moves the destination; right and bottom cut.
    Fill(dst, 6, 6, [](int, int) { return 0; });
    // The source start of (-2, -1) is cut to (0, 0) and the destination moves by as much, from (1,
    // 1) to (3, 2). So (5, 5) shows source (2, 3), 1 + 2 + 48 = 51, and (2, 2) keeps its 0.
    dst.Blt(1, 1, 100, 100, src, -2, -1);
    EXPECT_EQ(At(dst, 3, 2), 1);  // source (0,0) lands at (3,2)
    EXPECT_EQ(At(dst, 5, 5), 1 + 2 + 16 * 3);
    EXPECT_EQ(At(dst, 2, 2), 0);
}

TEST(Dib, TransBltKeepsDestinationUnderIndexZero) {
    CDib src, dst;
    // A chessboard of 0 and 7. Index 0 counts as transparent, so the 3 underneath has to show
    // through wherever x + y is even.
    Fill(src, 4, 4, [](int x, int y) { return (x + y) % 2 ? 7 : 0; });
    Fill(dst, 4, 4, [](int, int) { return 3; });
    dst.TransBlt(0, 0, 4, 4, src, 0, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(At(dst, x, y), (x + y) % 2 ? 7 : 3);
}

TEST(Dib, TileBltRepeatsFromTheCutRectanglesCorner) {
    CDib tile, dst;
    Fill(tile, 3, 2, [](int x, int y) { return 1 + x + 3 * y; });
    Fill(dst, 8, 5, [](int, int) { return 0; });
    dst.TileBlt(1, 1, 7, 3, tile);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 1 && y >= 1 && y < 4;
            const int expect = inside ? 1 + (x - 1) % 3 + 3 * ((y - 1) % 2) : 0;
            ASSERT_EQ(At(dst, x, y), expect) << x << "," << y;
        }
    // Cut at the left and top edge without shifting the pattern.
    Fill(dst, 8, 5, [](int, int) { return 0; });
    // The pattern starts at the visible corner: (0, 0) gets tile pixel (0, 0), value 1, where a
    // pattern anchored at (-2, -1) would give tile pixel (2, 1), value 6.
    dst.TileBlt(-2, -1, 100, 100, tile);
    EXPECT_EQ(At(dst, 0, 0), 1);
    EXPECT_EQ(At(dst, 4, 3), 1 + 1 + 3);
}

TEST(Dib, FillRectClips) {
    CDib d;
    Fill(d, 5, 5, [](int, int) { return 0; });
    d.FillRect(-2, 3, 4, 10, 9);
    d.FillRect(2, 2, 0, 3, 8);  // empty
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(At(d, x, y), (x < 2 && y >= 3) ? 9 : 0);
}

TEST(Dib, ReplaceColorRenumbersEveryByteIncludingPadding) {
    CDib d;
    ASSERT_EQ(d.Create(3, 2), 1);  // stride 4: one padding byte per row
    d.Colors()[5] = RGBQUAD{8, 255, 136, 0};
    d.Colors()[6] = RGBQUAD{8, 255, 136, 0};
    // Indexes 5 and 6 carry the same colour, so both have to be renumbered, not just the first
    // match. The loop also writes the padding, bytes 3 and 7, and the check at the end expects
    // those changed too.
    for (size_t i = 0; i < d.BitsSize(); ++i) d.Bits()[i] = i % 2 ? 5 : 6;
    d.Bits()[0] = 1;
    // The arguments go red, green, blue, then the new index, while RGBQUAD is laid out blue first:
    // {8, 255, 136} is red 136, green 255, blue 8.
    d.ReplaceColor(136, 255, 8, 0);
    EXPECT_EQ(d.Bits()[0], 1);
    for (size_t i = 1; i < d.BitsSize(); ++i) EXPECT_EQ(d.Bits()[i], 0) << i;
}

TEST(Dib, SetBitsAttachesWithoutOwningAndRefusesShortBlocks) {
    CDib source;
    ASSERT_EQ(source.Create(6, 4), 1);
    source.Colors()[3] = RGBQUAD{1, 2, 3, 0};
    std::vector<uint8_t> pixels(8 * 4, 3);
    CDib d;
    EXPECT_EQ(d.SetBits(source.Header(), pixels.data(), pixels.size() - 1), 0);
    EXPECT_EQ(d.Width(), 16);
    ASSERT_EQ(d.SetBits(source.Header(), pixels.data(), pixels.size()), 1);
    // The image works on the caller's block, so pixels must outlive its use; declared before d, it
    // is destroyed after it. The FillRect below writes through to the vector at 3 * 8 = 24.
    EXPECT_FALSE(d.OwnsBits());
    EXPECT_EQ(d.Width(), 6);
    EXPECT_EQ(d.Colors()[3], (RGBQUAD{1, 2, 3, 0}));
    d.FillRect(0, 0, 1, 1, 4);
    EXPECT_EQ(pixels[3 * 8], 4);  // the top row is the last in memory
}

TEST(Dib, PixelReadsOutsideTheImageFail) {
    CDib d;
    ASSERT_EQ(d.Create(4, 4), 1);
    uint8_t v;
    RGBQUAD c;
    EXPECT_FALSE(d.GetPixel(-1, 0, v));
    EXPECT_FALSE(d.GetPixel(4, 0, v));
    EXPECT_FALSE(d.GetPixelColor(0, 4, c));
    EXPECT_TRUE(d.GetPixelColor(3, 3, c));
}

RGBQUAD Q(uint8_t r, uint8_t g, uint8_t b) { return RGBQUAD{b, g, r, 0}; }

TEST(Dib, IdentityPaletteFixesTheSixteenStandardColours) {
    std::array<RGBQUAD, 256> table{};
    for (auto& c : table) c = Q(1, 2, 3);
    CPalette pal;
    ASSERT_NE(CreateIdentityPalette(pal, table.data()), 0);
    EXPECT_TRUE(pal.created);
    EXPECT_EQ(table[0], Q(0, 0, 0));
    EXPECT_EQ(table[1], Q(128, 0, 0));
    EXPECT_EQ(table[7], Q(192, 192, 192));
    // The standard colours take slots 0 to 7 and 248 to 255; those between keep what the caller
    // put there, which leaves room for images to be merged in.
    EXPECT_EQ(table[8], Q(1, 2, 3));
    EXPECT_EQ(table[247], Q(1, 2, 3));
    EXPECT_EQ(table[248], Q(128, 128, 128));
    EXPECT_EQ(table[252], Q(0, 0, 255));
    EXPECT_EQ(table[255], Q(255, 255, 255));
    for (int i = 0; i < 256; ++i) EXPECT_EQ(pal.entries[i], table[i]);
}

TEST(Dib, MergeDibPaletteSharesSlotsAndRenumbersPixels) {
    std::array<RGBQUAD, 256> table{};
    CPalette pal;
    CreateIdentityPalette(pal, table.data());
    CDib a;
    Fill(a, 4, 1, [](int x, int) { return x; });
    a.Colors()[0] = Q(255, 255, 255);  // a fixed colour: slot 255
    a.Colors()[1] = Q(10, 20, 30);
    a.Colors()[2] = Q(40, 50, 60);
    a.Colors()[3] = Q(10, 20, 30);  // same colour again: a slot of its own
    // The numbers are the first slot of the range, its length and how many of its slots are used;
    // the result is the next free slot. White is found in slot 255, outside the range, and takes
    // none. The other three take 16, 17 and 18, so 16 + 3 = 19 comes back. Colour 3 doesn't share
    // slot 16 with its twin, which was added in this same call.
    const int next = MergeDibPalette(table.data(), a, 16, 224, 0);
    EXPECT_EQ(next, 19);
    EXPECT_EQ(At(a, 0, 0), 255);
    EXPECT_EQ(At(a, 1, 0), 16);
    EXPECT_EQ(At(a, 2, 0), 17);
    EXPECT_EQ(At(a, 3, 0), 18);
    EXPECT_EQ(table[17], Q(40, 50, 60));
    EXPECT_EQ(a.Colors()[17], Q(40, 50, 60));  // the image took the shared table

    CDib b;
    Fill(b, 3, 1, [](int x, int) { return 9 + x; });
    b.Colors()[9] = Q(40, 50, 60);   // already in slot 17
    b.Colors()[10] = Q(70, 80, 90);  // new
    b.Colors()[11] = Q(1, 1, 1);     // new, but no room left
    // Three of four slots are in use, so one is left. The first colour is found in slot 17 from
    // the earlier call, the second takes 19, and the third gets 0. The count passed must be the
    // previous result less the first slot, 19 - 16 = 3, or slots in use would be given out again.
    const int after = MergeDibPalette(table.data(), b, 16, 4, next - 16);
    EXPECT_EQ(after, 20);
    EXPECT_EQ(At(b, 0, 0), 17);
    EXPECT_EQ(At(b, 1, 0), 19);
    EXPECT_EQ(At(b, 2, 0), 0);  // full table: mapped to slot 0
}

TEST(Dib, MergeGivesSlotsInMemoryOrderFromTheBottomRow) {
    std::array<RGBQUAD, 256> table{};
    CDib a;
    // Top row: colours 1 and 2; bottom row (first in memory): 3 and 4.
    Fill(a, 2, 2, [](int x, int y) { return y == 0 ? 1 + x : 3 + x; });
    for (int i = 1; i <= 4; ++i) a.Colors()[i] = Q(static_cast<uint8_t>(50 * i), 1, 2);
    // The bottom row's indexes 3 and 4 are met first and get 20 and 21, then the top row's 1 and 2
    // get 22 and 23. Slot 20 therefore holds red 3 * 50 = 150 and slot 23 red 2 * 50 = 100.
    EXPECT_EQ(MergeDibPalette(table.data(), a, 20, 10, 0), 24);
    EXPECT_EQ(At(a, 0, 1), 20);
    EXPECT_EQ(At(a, 1, 1), 21);
    EXPECT_EQ(At(a, 0, 0), 22);
    EXPECT_EQ(At(a, 1, 0), 23);
    EXPECT_EQ(table[20], Q(150, 1, 2));
    EXPECT_EQ(table[23], Q(100, 1, 2));
    // With room for two, the top row's colours find none.
    CDib b;
    Fill(b, 2, 2, [](int x, int y) { return y == 0 ? 1 + x : 3 + x; });
    for (int i = 1; i <= 4; ++i) b.Colors()[i] = Q(static_cast<uint8_t>(50 * i), 9, 9);
    EXPECT_EQ(MergeDibPalette(table.data(), b, 20, 6, 4), 26);
    EXPECT_EQ(At(b, 0, 1), 24);
    EXPECT_EQ(At(b, 1, 1), 25);
    EXPECT_EQ(At(b, 0, 0), 0);
    EXPECT_EQ(At(b, 1, 0), 0);
}

TEST(Dib, MergeWithAFullTableAddsNothing) {
    std::array<RGBQUAD, 256> table{};
    CDib a;
    Fill(a, 2, 2, [](int, int) { return 5; });
    a.Colors()[5] = Q(3, 4, 5);
    EXPECT_EQ(MergeDibPalette(table.data(), a, 16, 10, 10), 26);
    EXPECT_EQ(At(a, 1, 1), 0);
    // Ranges beyond the table are kept inside it.
    CDib b;
    Fill(b, 2, 2, [](int x, int) { return x + 1; });
    b.Colors()[1] = Q(9, 9, 9);
    b.Colors()[2] = Q(8, 8, 8);
    // A range of 100 from slot 255 would run far past the 256 entries. Just slot 255 is usable, so
    // the second colour gets 0.
    EXPECT_EQ(MergeDibPalette(table.data(), b, 255, 100, 0), 256);
    EXPECT_EQ(At(b, 0, 0), 255);
    EXPECT_EQ(At(b, 1, 0), 0);
}

TEST(Dib, DrawShowsTheColoursOnACanvas) {
    platform::EnsureApplication();
    CDib d;
    Fill(d, 4, 3, [](int x, int y) { return x + 4 * y; });
    for (int i = 0; i < 12; ++i) d.Colors()[i] = Q(static_cast<uint8_t>(20 * i), 7, 200);
    QImage target(10, 10, QImage::Format_RGB32);
    target.fill(Qt::black);
    {
        QPainter p(&target);
        platform::Canvas canvas(p);
        EXPECT_EQ(d.Draw(canvas, 1, 2), 3);
        EXPECT_EQ(d.DrawPart(canvas, 6, 6, 1, 1, 2, 100), 2);  // height cut to the image
    }
    // Draw puts image (0, 0) at (1, 2), so canvas (4, 4) is image (3, 2), index 3 + 8 = 11. The
    // part starts at image (1, 1), so (6, 6) is index 5 and (7, 7) is index 10. Its width of 2
    // leaves (8, 6) black.
    EXPECT_EQ(target.pixel(1, 2), qRgb(0, 7, 200));
    EXPECT_EQ(target.pixel(4, 4), qRgb(20 * 11, 7, 200));
    EXPECT_EQ(target.pixel(6, 6), qRgb(20 * 5, 7, 200));
    EXPECT_EQ(target.pixel(7, 7), qRgb(20 * 10, 7, 200));
    EXPECT_EQ(target.pixel(8, 6), qRgb(0, 0, 0));
}

TEST(Dib, OpenReportsFailuresThroughTheDialogSeam) {
    platform::ScriptedDialogs dialogs;
    platform::ScopedDialogs scope(dialogs);
    CDib d;
    EXPECT_EQ(d.Open("/nonexistent/picture.bmp"), 0);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, "Failed to open file");
    // An empty name asks for a file; cancelling reads nothing.
    EXPECT_EQ(d.Open(""), 0);
    ASSERT_EQ(dialogs.file_requests.size(), 1u);
    EXPECT_EQ(dialogs.file_requests[0].filter, "Image files (*.DIB, *.BMP)|*.DIB;*.BMP|All files (*.*)|*.*||");
    // A file that is not a BMP.
    const std::string path = testing::TempDir() + "/not_a_bmp_" + std::to_string(getpid()) + ".bmp";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fputs("hello", f);
    std::fclose(f);
    // The queued path answers the next file request. Opening works this time, but the five bytes
    // of "hello" are shorter than the 14-byte file header, so the message is about loading and not
    // opening.
    dialogs.file_answers.push_back(path);
    EXPECT_EQ(d.Open(""), 0);
    EXPECT_EQ(dialogs.shown.back().text, "Failed to load file");
    // And a good one.
    const std::string good = test_bmp::Make({});
    const std::string gpath = testing::TempDir() + "/good_" + std::to_string(getpid()) + ".bmp";
    f = std::fopen(gpath.c_str(), "wb");
    std::fwrite(good.data(), 1, good.size(), f);
    std::fclose(f);
    EXPECT_EQ(d.Open(gpath), 1);
    EXPECT_EQ(d.Width(), 5);
}

}  // namespace
