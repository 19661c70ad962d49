// Helpers of the picture tests: BMP files written from a colour function,
// pictures read back, the even start as a board image, a back buffer shown
// through the platform's image window, and the check of one piece box
// against the unmerged files.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/dib.h"
#include "platform/file.h"
#include "platform/image.h"

namespace picture_check {

namespace fs = std::filesystem;

inline RGBQUAD Rgb(int r, int g, int b) {
    return RGBQUAD{static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r), 0};
}

// Writes an 8-bit BMP whose pixel (x, y) has colour f(x, y) (at most 256 colours).
template <class F>
inline void WriteBmp(const fs::path& path, int w, int h, F f) {
    CDib d;
    ASSERT_EQ(d.Create(w, h), 1);
    std::vector<RGBQUAD> colours;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const RGBQUAD c = f(x, y);
            size_t i = 0;
            while (i < colours.size() && !(colours[i] == c)) ++i;
            if (i == colours.size()) colours.push_back(c);
            ASSERT_LT(i, 256u);
            d.Row(y)[x] = static_cast<uint8_t>(i);
        }
    for (size_t i = 0; i < colours.size(); ++i) d.Colors()[i] = colours[i];
    const uint32_t off = 14 + 40 + 1024;
    const uint32_t size = off + static_cast<uint32_t>(d.BitsSize());
    std::string out = "BM";
    auto u32 = [&](uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    u32(size);
    u32(0);
    u32(off);
    out.append(reinterpret_cast<const char*>(d.Header()), 40);
    out.append(reinterpret_cast<const char*>(d.Colors()), 1024);
    out.append(reinterpret_cast<const char*>(d.Bits()), d.BitsSize());
    std::ofstream(path, std::ios::binary).write(out.data(), static_cast<std::streamsize>(out.size()));
}

inline std::unique_ptr<CDib> Load(const std::string& path) {
    auto d = std::make_unique<CDib>();
    platform::DiskInputFile f;
    if (!f.Open(path) || d->Read(f) != 1) return nullptr;
    return d;
}

// The even start as a board image.
inline std::vector<uint8_t> EvenStart() {
    std::vector<uint8_t> ban(176, 0xff);
    for (int r = 1; r <= 9; ++r)
        for (int f = 1; f <= 9; ++f) ban[r * 16 + f] = 0;
    for (int j = 1; j <= 7; ++j) ban[j * 16 + 11] = ban[j * 16 + 12] = 0;
    const uint8_t back[10] = {0, 2, 3, 4, 5, 8, 5, 4, 3, 2};  // file 1..9
    for (int f = 1; f <= 9; ++f) {
        ban[1 * 16 + f] = 0x10 | back[f];
        ban[9 * 16 + f] = back[f];
        ban[3 * 16 + f] = 0x11;
        ban[7 * 16 + f] = 1;
    }
    ban[2 * 16 + 8] = 0x17;  // gote's rook on 8二
    ban[2 * 16 + 2] = 0x16;
    ban[8 * 16 + 8] = 6;  // sente's bishop on 8八
    ban[8 * 16 + 2] = 7;
    return ban;
}

inline QImage Show(const CDib& back) {
    platform::ImageWidget window;
    window.SetImage(DibImageRef(back));
    return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

inline QRgb ToQRgb(const RGBQUAD& c) { return qRgb(c.rgbRed, c.rgbGreen, c.rgbBlue); }

// Counts pixels of the g x g box at (x, y) of the shown window that differ
// from the piece cell (col, row) over the layout picture, both taken from
// the unmerged files: the key colour shows the board, black stays black.
inline int PieceMismatches(const QImage& shown, int x, int y, int g, const CDib& sheet, int col, int row,
                           const CDib& board, int ox, int oy) {
    int wrong = 0;
    for (int dy = 0; dy < g; ++dy)
        for (int dx = 0; dx < g; ++dx) {
            RGBQUAD c;
            if (!sheet.GetPixelColor(col * g + dx, row * g + dy, c)) return -1;
            if (c == Rgb(136, 255, 8) && !board.GetPixelColor(x + dx - ox, y + dy - oy, c)) return -1;
            if (x + dx < 0 || y + dy < 0 || x + dx >= shown.width() || y + dy >= shown.height()) continue;
            wrong += shown.pixel(x + dx, y + dy) != ToQRgb(c);
        }
    return wrong;
}

}  // namespace picture_check
