// mkbitmaps: draws every picture of the bitmaps folder (layout pictures,
// piece sheets, clock sheets, background tiles, start-menu pictures) as 8-bit
// BMP files and writes the design file that names them.
//
//   mkbitmaps BITMAPS_DIR CONFIG_FILE [--png DIR]
//
// --png also writes true-colour PNG copies of the 8-bit results for looking
// at them.

#include <QDir>
#include <QGuiApplication>
#include <QPainter>

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/mkbitmaps/description.h"
#include "tools/mkbitmaps/indexed.h"
#include "tools/mkbitmaps/pictures.h"

using namespace mkbitmaps;

namespace {

std::string g_bitmaps;
QString g_png;
int g_failures = 0;

void Save(const std::string& name, const IndexedImage& img, int budget) {
    if (static_cast<int>(img.palette.size()) > budget) {
        std::fprintf(stderr, "mkbitmaps: %s has %zu colours, over its budget of %d\n", name.c_str(), img.palette.size(),
                     budget);
        ++g_failures;
    }
    if (!WriteBmp8(g_bitmaps + "/" + name, img)) {
        std::fprintf(stderr, "mkbitmaps: cannot write %s/%s\n", g_bitmaps.c_str(), name.c_str());
        ++g_failures;
    }
    if (!g_png.isEmpty()) {
        QString png = QString::fromStdString(name);
        png.replace(".bmp", ".png");
        QImage copy = img.ToImage();
        copy.save(g_png + "/" + png);
        // Small pictures also four times enlarged, pixel for pixel.
        if (copy.height() <= 64) copy.scaled(copy.size() * 4).save(g_png + "/x4_" + png);
    }
}

bool ToCp932(const std::string& utf8, std::string& out) {
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::string in = utf8;
    out.assign(in.size() * 2 + 16, '\0');
    char* src = in.data();
    size_t src_left = in.size();
    char* dst = out.data();
    size_t dst_left = out.size();
    size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1)) return false;
    out.resize(out.size() - dst_left);
    return true;
}

// A board as the view composes it, for looking at the pictures together:
// tile, layout picture, pieces of a sample position, hands and a clock.
QImage Preview(const IndexedImage& layout, const IndexedImage& tile, const IndexedImage& pieces,
               const IndexedImage& clock, const Layout& l) {
    const int pad = 24;
    QImage out(layout.width + 2 * pad, layout.height + 2 * pad, QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x)
            out.setPixel(x, y, tile.palette[tile.At(x % tile.width, y % tile.height)]);
    for (int y = 0; y < layout.height; ++y)
        for (int x = 0; x < layout.width; ++x) out.setPixel(pad + x, pad + y, layout.palette[layout.At(x, y)]);
    auto piece = [&](int code, int dx, int dy) {
        const int g = l.g, col = code & 15, row = code >> 4;
        for (int y = 0; y < g; ++y)
            for (int x = 0; x < g; ++x) {
                uint8_t i = pieces.At(col * g + x, row * g + y);
                if (i != 0) out.setPixel(pad + dx + x, pad + dy + y, pieces.palette[i]);
            }
    };
    // file, rank, code (0x10 = gote)
    static const int PreviewPieces[][3] = {
        {9, 1, 0x12}, {8, 1, 0x13}, {7, 1, 0x14}, {6, 1, 0x15}, {5, 1, 0x18}, {4, 1, 0x15}, {3, 1, 0x14},
        {1, 1, 0x12}, {8, 2, 0x1f}, {2, 2, 0x16}, {9, 3, 0x11}, {7, 3, 0x11}, {6, 3, 0x11}, {5, 3, 0x1c},
        {4, 4, 0x11}, {3, 3, 0x11}, {2, 3, 0x11}, {1, 3, 0x11}, {8, 4, 0x19}, {3, 5, 9},    {7, 6, 1},
        {6, 6, 1},    {5, 6, 1},    {4, 6, 1},    {9, 7, 1},    {3, 7, 1},    {2, 7, 1},    {1, 7, 1},
        {8, 8, 14},   {2, 8, 7},    {9, 9, 2},    {8, 9, 3},    {7, 9, 4},    {6, 9, 5},    {5, 9, 8},
        {4, 9, 5},    {3, 9, 12},   {2, 9, 11},   {1, 9, 10},   {5, 5, 13},   {4, 7, 0x1a}, {6, 4, 0x1b}};
    for (auto& b : PreviewPieces)
        piece(b[2], l.board.x() + l.square_w * (9 - b[0]) + (l.square_w - l.g) / 2,
              l.board.y() + l.square_h * (b[1] - 1) + (l.square_h - l.g) / 2);
    for (int s = 0; s < 2; ++s)
        for (int j = 1; j <= 7; ++j) {
            const int g = l.g, x = l.stand[s].x(), y = l.stand[s].y();
            const int r = s == 0 ? 3 - j / 2 : j / 2;
            const int left = j == 1 ? x + g / 4 : ((j & 1) == s ? x + 2 * g : x + g / 4);
            const int width = j == 1 ? 14 * g / 4 : 7 * g / 4;
            const int count = j == 1 ? 3 : (j % 3 == s ? 1 : 0);
            for (int c = 0; c < count; ++c) {
                int px = count == 1 ? left + width / 2 - g / 2 : left + c * (width - g) / (count - 1);
                piece(j | (s ? 0x10 : 0), px, y + g / 2 + r * g);
            }
        }
    // Clock of the bottom side in byoyomi: "残り 00:00", "秒読 12/30", "考慮 ..".
    auto cell = [&](int sx, int sy, int w, int dx, int dy) {
        for (int y = 0; y < l.row_h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t i = clock.At(sx + x, sy + y);
                if (i != 0) out.setPixel(pad + dx + x, pad + dy + y, clock.palette[i]);
            }
    };
    for (int s = 0; s < 2; ++s) {
        const int R = l.row_h, D = l.large_w, L = l.label_w, P = l.period_w;
        const int left = l.clock[s].x(), right = left + l.clock_w;
        const int y0 = l.clock[s].y() + (l.clock_h - 3 * R) / 2;
        for (int k = 0; k < 3; ++k) cell((k + 2) * L, 0, L, left, y0 + k * R);
        const int t = s == 0 ? 0 : 754;  // seconds
        const int digits[4] = {t / 600, t / 60 % 10, t % 60 / 10, t % 10};
        cell(digits[0] * D, R, D, right - 4 * D - D / 2, y0);
        cell(digits[1] * D, R, D, right - 3 * D - D / 2, y0);
        cell(11 * D, R, D / 2, right - 2 * D - D / 2, y0);
        cell(digits[2] * D, R, D, right - 2 * D, y0);
        cell(digits[3] * D, R, D, right - D, y0);
        const int a = s == 0 ? 12 : 0;
        cell(a / 10 * D, R, D, right - 5 * D, y0 + R);
        cell(a % 10 * D, R, D, right - 4 * D, y0 + R);
        cell(10 * D, R, D, right - 3 * D, y0 + R);
        cell(3 * D, R, D, right - 2 * D, y0 + R);
        cell(0, R, D, right - D, y0 + R);
        cell(0, R, D, right - 2 * D, y0 + 2 * R);
        cell(0, R, D, right - D, y0 + 2 * R);
        for (int k = 0; k < 3; ++k) cell(12 * D, R, P, right - 2 * D - (3 + k) * P, y0 + 2 * R);
        cell(13 * D, R, l.marker_w, left + L, y0 + (s == 0 ? R : 0));
    }
    // Coordinates as the view draws them: three passes of bold text in the
    // board colours it derives (shadow at +1, light at -1, face in place).
    {
        const int X = l.board.x(), Y = l.board.y(), b = 4 * l.n + 10, g = l.g;
        long sum[3] = {0, 0, 0};
        for (int y = Y + 1; y <= Y + b; ++y)
            for (int x = X + 1; x <= X + b; ++x) {
                QRgb c = layout.palette[layout.At(x, y)];
                sum[0] += qRed(c), sum[1] += qGreen(c), sum[2] += qBlue(c);
            }
        const QColor face(int(sum[0] / (b * b)), int(sum[1] / (b * b)), int(sum[2] / (b * b)));
        const QColor light = QColor(layout.palette[layout.At(X - 1, Y - 1)]);
        const QColor shadow = QColor(layout.palette[layout.At(X, Y)]);
        QPainter p(&out);
        const int v = g == 24 ? 0 : 2, t = g / 2 - 2 * v;
        QFont f("IPAPGothic");
        f.setPixelSize(std::max(1, t));
        f.setWeight(QFont::Black);
        f.setStyleStrategy(QFont::NoAntialias);
        p.setFont(f);
        static const char* const FileDigits[9] = {"１", "２", "３", "４", "５", "６", "７", "８", "９"};
        static const char* const RankNumerals[9] = {"一", "二", "三", "四", "五", "六", "七", "八", "九"};
        for (int k = 0; k < 9; ++k) {
            const int fx = X + l.square_w * (8 - k) + l.square_w / 2 - g / 4 + v;
            const int ry = Y + l.square_h * k + l.square_h / 2 - g / 4 + v;
            const QRect fbox(pad + fx, pad + Y - g / 2 + v, t, t), rbox(pad + X + 9 * l.square_w + v, pad + ry, t, t);
            for (auto [box, text] : {std::pair{fbox, FileDigits[k]}, std::pair{rbox, RankNumerals[k]}}) {
                p.setPen(shadow);
                p.drawText(box.translated(1, 1), Qt::AlignCenter, QString::fromUtf8(text));
                p.setPen(light);
                p.drawText(box.translated(-1, -1), Qt::AlignCenter, QString::fromUtf8(text));
                p.setPen(face);
                p.drawText(box, Qt::AlignCenter, QString::fromUtf8(text));
            }
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 3 && !(argc == 5 && std::string(argv[3]) == "--png")) {
        std::fprintf(stderr, "usage: mkbitmaps BITMAPS_DIR CONFIG_FILE [--png DIR]\n");
        return 2;
    }
    g_bitmaps = argv[1];
    QDir().mkpath(QString::fromLocal8Bit(argv[1]));
    if (argc == 5) {
        g_png = QString::fromLocal8Bit(argv[4]);
        QDir().mkpath(g_png);
    }

    for (const Design& d : Designs()) {
        Save(TileFile(d), Quantize(DrawTile(d), TileColours), TileColours);
        for (int n = 0; n < SizeCount; ++n) {
            const Layout l = MakeLayout(n);
            Save(LayoutFile(d, n), Quantize(DrawLayout(d, l), LayoutColours), LayoutColours);
            Save(ClockFile(d, n), Quantize(DrawClockSheet(d, l), ClockColours, ClockKey), ClockColours);
        }
        auto [normal, lit] = DrawMenu(d, MakeMenuLayout());
        auto menus = Quantize(std::vector<QImage>{normal, lit}, MenuColours);
        Save(MenuBase(d) + "0.bmp", menus[0], MenuColours);
        Save(MenuBase(d) + "3.bmp", menus[1], MenuColours);
    }
    for (const PieceSet& set : PieceSets())
        for (int n = 0; n < SizeCount; ++n)
            Save(PieceFile(set, n), Quantize(DrawPieceSheet(set, n), PieceColours, PieceKey), PieceColours);

    if (!g_png.isEmpty()) {
        for (size_t i = 0; i < Designs().size(); ++i) {
            const Design& d = Designs()[i];
            const PieceSet& set = PieceSets()[i % PieceSets().size()];
            for (int n : {0, 2, 5}) {
                const Layout l = MakeLayout(n);
                QImage img = Preview(Quantize(DrawLayout(d, l), LayoutColours), Quantize(DrawTile(d), TileColours),
                                     Quantize(DrawPieceSheet(set, n), PieceColours, PieceKey),
                                     Quantize(DrawClockSheet(d, l), ClockColours, ClockKey), l);
                if (n == 0) img = img.scaled(img.size() * 2);
                img.save(g_png + "/preview_" + QString::fromStdString(d.key + "_" + set.file) + QString::number(n) +
                         ".png");
            }
        }
    }

    std::string text;
    if (!ToCp932(DesignFileText(), text)) {
        std::fprintf(stderr, "mkbitmaps: the design file text does not convert to CP932\n");
        return 1;
    }
    FILE* f = std::fopen(argv[2], "wb");
    if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "mkbitmaps: cannot write %s: %s\n", argv[2], std::strerror(errno));
        return 1;
    }
    return g_failures == 0 ? 0 : 1;
}
