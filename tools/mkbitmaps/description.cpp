#include "tools/mkbitmaps/description.h"

#include <algorithm>
#include <cstdio>

namespace mkbitmaps {

const std::vector<Design>& Designs() {
    static const std::vector<Design> designs = [] {
        std::vector<Design> v;
        Design kaya;
        kaya.key = "kaya";
        kaya.name = QStringLiteral("本榧");
        kaya.tile = TileStyle::Tatami;
        kaya.backdrop = QColor(58, 38, 24);
        kaya.frame = QColor(92, 52, 28);
        kaya.wood = QColor(228, 180, 96);
        kaya.grain = QColor(196, 138, 60);
        kaya.line = QColor(40, 26, 14);
        kaya.bevel = QColor(250, 214, 140);
        kaya.stand_wood = QColor(206, 150, 80);
        kaya.stand_grain = QColor(168, 108, 48);
        kaya.panel = QColor(26, 22, 18);
        kaya.digit = QColor(255, 190, 60);
        kaya.label = QColor(232, 214, 176);
        kaya.marker = QColor(232, 64, 40);
        kaya.paper = QColor(246, 238, 214);
        kaya.paper_border = QColor(120, 84, 50);
        kaya.title = QColor(236, 206, 140);
        kaya.tile_a = QColor(78, 92, 44);
        kaya.tile_b = QColor(104, 120, 60);
        kaya.menu_top = QColor(70, 42, 24);
        kaya.menu_bottom = QColor(30, 18, 10);
        kaya.button = QColor(120, 78, 42);
        kaya.button_lit = QColor(214, 150, 64);
        kaya.button_text = QColor(250, 236, 204);
        kaya.accent = QColor(255, 214, 120);
        v.push_back(kaya);

        Design ai;
        ai.key = "ai";
        ai.name = QStringLiteral("藍染");
        ai.tile = TileStyle::Seigaiha;
        ai.backdrop = QColor(22, 36, 66);
        ai.frame = QColor(30, 52, 96);
        ai.wood = QColor(236, 206, 150);
        ai.grain = QColor(210, 172, 112);
        ai.line = QColor(24, 28, 44);
        ai.bevel = QColor(252, 236, 196);
        ai.stand_wood = QColor(220, 184, 124);
        ai.stand_grain = QColor(186, 146, 90);
        ai.panel = QColor(12, 20, 40);
        ai.digit = QColor(120, 226, 255);
        ai.label = QColor(200, 214, 240);
        ai.marker = QColor(255, 120, 90);
        ai.paper = QColor(240, 244, 250);
        ai.paper_border = QColor(60, 80, 130);
        ai.title = QColor(200, 220, 255);
        ai.tile_a = QColor(28, 48, 92);
        ai.tile_b = QColor(64, 96, 156);
        ai.menu_top = QColor(36, 64, 120);
        ai.menu_bottom = QColor(10, 18, 40);
        ai.button = QColor(44, 76, 136);
        ai.button_lit = QColor(90, 150, 230);
        ai.button_text = QColor(236, 242, 255);
        ai.accent = QColor(160, 220, 255);
        v.push_back(ai);
        return v;
    }();
    return designs;
}

const std::vector<PieceSet>& PieceSets() {
    static const std::vector<PieceSet> sets = {
        {"koma_", QStringLiteral("一字駒"), false, QColor(252, 226, 160), QColor(222, 176, 100), QColor(110, 70, 30),
         QStringLiteral("IPAMincho")},
        {"koma2_", QStringLiteral("二字駒"), true, QColor(250, 236, 196), QColor(226, 196, 136), QColor(120, 84, 44),
         QStringLiteral("IPAMincho")},
    };
    return sets;
}

Layout MakeLayout(int n) {
    Layout l;
    l.n = n;
    l.g = PieceSize(n);
    const int g = l.g;
    l.square_w = g + 4;
    l.square_h = (l.square_w * 11 + 5) / 10;
    const int margin = g / 2;
    const int gap = std::max(4, g / 4);
    // The side columns are a stand wide; the left one also holds the
    // move-list window, which needs KifuListWidth for its longest line and
    // its scroll bar: at the small sizes that column is wider, its name box,
    // stand and clock standing in its middle.
    const int col_w = l.StandW();
    const int list_col_w = std::max(col_w, KifuListWidth);
    const int inset = (list_col_w - col_w) / 2;
    const int frame_x = margin + list_col_w + margin;
    const int frame_w = 9 * l.square_w + 2 * g;
    const int frame_h = 9 * l.square_h + 2 * g;
    l.board = QPoint(frame_x + g, margin + g);
    l.width = frame_x + frame_w + margin + col_w + margin;
    l.height = margin + frame_h + margin;
    l.min_width = l.width;
    l.min_height = l.height;

    // Clock sheet cells: rows of R pixels; digits a little over half a row wide.
    l.row_h = g / 2 + 2;
    const int font = l.row_h - 2;
    l.large_w = (font * 55 + 50) / 100 + 1;
    l.small_w = ((font * 80 / 100) * 55 + 50) / 100 + 1;
    l.label_w = 2 * font + 2;
    l.marker_w = l.large_w;
    l.period_w = std::max(4, l.large_w * 2 / 3);

    l.name_w = col_w;
    l.name_h = 4 * n + 12 + 8 + n;
    l.clock_h = 3 * l.row_h + 6 + n;

    const int left = margin, right = frame_x + frame_w + margin;
    // Second side (top): name, stand, clock down the left column, then the
    // move list.  First side (bottom): the same upwards in the right column,
    // with the title plate above.
    l.name[1] = QPoint(left + inset, margin);
    l.stand[1] = QPoint(left + inset, l.name[1].y() + l.name_h + gap);
    l.clock[1] = QPoint(left + inset + 3, l.stand[1].y() + l.StandH() + gap + 3);
    const int kifu_top = l.clock[1].y() + l.clock_h + 3 + gap;
    l.kifu = QRect(left, kifu_top, list_col_w, l.height - margin - kifu_top);

    l.name[0] = QPoint(right, l.height - margin - l.name_h);
    l.stand[0] = QPoint(right, l.name[0].y() - gap - l.StandH());
    l.clock[0] = QPoint(right + 3, l.stand[0].y() - gap - 3 - l.clock_h);
    l.plate = QRect(right, margin, col_w, l.clock[0].y() - 3 - gap - margin);
    l.clock_w = col_w - 6;  // the face; its rim lies 3 pixels outside
    return l;
}

MenuLayout MakeMenuLayout() {
    MenuLayout m;
    const int bw = 224, bh = 44, x = (m.width - bw) / 2;
    int y = 152;
    for (int item : {0, 2, 10, 11}) {
        m.items[item] = QRect(x, y, bw, bh);
        y += bh + 12;
    }
    m.items[12] = QRect(x - 20, m.height - 40, bw + 40, 28);
    return m;
}

std::string LayoutFile(const Design& d, int n) { return d.key + std::to_string(PieceSize(n)) + ".bmp"; }
std::string ClockFile(const Design& d, int n) { return d.key + "_clock" + std::to_string(PieceSize(n)) + ".bmp"; }
std::string TileFile(const Design& d) { return d.key + "_tile.bmp"; }
std::string MenuBase(const Design& d) { return d.key + "_menu"; }
std::string PieceFile(const PieceSet& p, int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", PieceSize(n));
    return p.file + buf + ".bmp";
}

namespace {
std::string R(const QRect& r) {
    // left top right bottom, right and bottom exclusive as the menu tests them
    return std::to_string(r.x()) + " " + std::to_string(r.y()) + " " + std::to_string(r.x() + r.width()) + " " +
           std::to_string(r.y() + r.height());
}
std::string P(QPoint p) { return std::to_string(p.x()) + " " + std::to_string(p.y()); }
}  // namespace

std::string DesignFileText() {
    const auto& designs = Designs();
    std::string s;
    s += "# Screen designs of the board view and the start menu.\n";
    s += "# Made by tools/mkbitmaps together with the pictures under bitmaps/; edit the\n";
    s += "# description there, not this file.\n";
    s += "#\n";
    s += "# %data: unused, picture, picture w h, smallest client w h, square w h,\n";
    s += "#        board x y, stand 1 x y, stand 2 x y, 0 0, clock 1 x y, clock 2 x y,\n";
    s += "#        clock w h, name 1 x y, name 2 x y, name w h, move list x y w h,\n";
    s += "#        clock sheet, period mark w, small digit w, large digit w,\n";
    s += "#        marker w, label w, row h\n";
    s += "%total " + std::to_string(designs.size()) + "\n";
    for (size_t i = 0; i < designs.size(); ++i) {
        const Design& d = designs[i];
        s += "\n%number " + std::to_string(i) + " " + TileFile(d) + " " + d.name.toStdString() + "\n";
        for (int n = 0; n < SizeCount; ++n) {
            Layout l = MakeLayout(n);
            s += "%data " + std::to_string(n) + " " + LayoutFile(d, n);
            s += " " + std::to_string(l.width) + " " + std::to_string(l.height);
            s += " " + std::to_string(l.min_width) + " " + std::to_string(l.min_height);
            s += " " + std::to_string(l.square_w) + " " + std::to_string(l.square_h);
            s += " " + P(l.board);
            s += " " + P(l.stand[0]) + " " + P(l.stand[1]) + " 0 0";
            s += " " + P(l.clock[0]) + " " + P(l.clock[1]);
            s += " " + std::to_string(l.clock_w) + " " + std::to_string(l.clock_h);
            s += " " + P(l.name[0]) + " " + P(l.name[1]);
            s += " " + std::to_string(l.name_w) + " " + std::to_string(l.name_h);
            s += " " + P(l.kifu.topLeft()) + " " + std::to_string(l.kifu.width()) + " " +
                 std::to_string(l.kifu.height());
            s += " " + ClockFile(d, n);
            s += " " + std::to_string(l.period_w) + " " + std::to_string(l.small_w) + " " + std::to_string(l.large_w);
            s += " " + std::to_string(l.marker_w) + " " + std::to_string(l.label_w) + " " + std::to_string(l.row_h);
            s += "\n";
        }
        MenuLayout m = MakeMenuLayout();
        s += "%menufile " + MenuBase(d) + " " + std::to_string(m.width) + " " + std::to_string(m.height) + "\n";
        for (int k = 0; k < 13; ++k) s += "%menuitem " + R(m.items[k]) + "\n";
    }
    const auto& sets = PieceSets();
    s += "\n%koma " + std::to_string(sets.size()) + "\n";
    for (const PieceSet& p : sets) s += "%data " + p.file + " " + p.name.toStdString() + "\n";
    return s;
}

}  // namespace mkbitmaps
