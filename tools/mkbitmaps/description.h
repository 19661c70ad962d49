#pragma once
// The one description from which both the pictures under bitmaps/ and the
// design file data/configV5.dat are made, so that layouts and pictures
// always agree.

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>

#include <array>
#include <string>
#include <vector>

namespace mkbitmaps {

inline constexpr int SizeCount = 6;  // square 8n + 24 px, n = 0..5
inline int PieceSize(int n) { return 8 * n + 24; }

// Colour budgets.  The board view merges piece sheet, layout picture,
// background tile and clock sheet into 224 shared slots; the start menu
// merges its two pictures into 128.  Each picture keeps to its share so that
// every design fits with every piece set at every size.
inline constexpr int PieceColours = 60;  // includes the transparent key
inline constexpr int LayoutColours = 112;
inline constexpr int TileColours = 16;
inline constexpr int ClockColours = 24;  // includes the transparent key
inline constexpr int MenuColours = 120;  // both menu pictures together
static_assert(PieceColours + LayoutColours + TileColours + ClockColours <= 224);
static_assert(MenuColours <= 128);

// Least width of the move-list window: "999手：▲１二銀右引不成" (the widest
// line of a record, 140 pixels in a 12-pixel Gothic) with a vertical scroll
// bar and the list's frame and margins.
inline constexpr int KifuListWidth = 176;

inline constexpr unsigned PieceKey = 0xff88ff08u;  // (136, 255, 8)
inline constexpr unsigned ClockKey = 0xffc0c0c0u;  // (192, 192, 192)

enum class TileStyle { Tatami, Seigaiha };

struct Design {
    std::string key;  // prefix of its file names
    QString name;     // shown in the settings
    TileStyle tile;
    QColor backdrop;  // picture area outside board, stands and panels
    QColor frame;     // board margin with the coordinates
    QColor wood;      // board surface
    QColor grain;     // board grain
    QColor line;      // grid lines
    QColor bevel;     // light edge just outside the grid
    QColor stand_wood, stand_grain;
    QColor panel, digit, label, marker;  // clock panels
    QColor paper, paper_border;          // name boxes
    QColor title;                        // lettering on the title plate
    QColor tile_a, tile_b;               // background tile colours
    QColor menu_top, menu_bottom, button, button_lit, button_text, accent;
};

struct PieceSet {
    std::string file;     // "%s%02d.bmp" with the piece size
    QString name;         // shown in the settings
    bool two_characters;  // two-character faces from 48 px on
    QColor face_light, face_dark, edge;
    QString font;
};

// Positions of one board size in its layout picture (uncentred).
struct Layout {
    int n = 0, g = 24;
    int width = 0, height = 0;  // layout picture
    int min_width = 0, min_height = 0;
    int square_w = 0, square_h = 0;
    QPoint board;     // top-left corner of file 9, rank 1
    QPoint stand[2];  // first (bottom side), second
    QPoint clock[2];
    int clock_w = 0, clock_h = 0;
    QPoint name[2];
    int name_w = 0, name_h = 0;
    QRect kifu;   // where the move-list window floats
    QRect plate;  // title plate
    // Clock sheet cells.
    int period_w = 0, small_w = 0, large_w = 0, marker_w = 0, label_w = 0, row_h = 0;

    int StandW() const { return 4 * g; }
    int StandH() const { return 5 * g; }
    QRect BoardFrame() const { return QRect(board.x() - g, board.y() - g, 9 * square_w + 2 * g, 9 * square_h + 2 * g); }
};

struct MenuLayout {
    int width = 512, height = 416;
    std::array<QRect, 13> items{};  // empty rectangles for items without a button
};

const std::vector<Design>& Designs();
const std::vector<PieceSet>& PieceSets();
Layout MakeLayout(int n);
MenuLayout MakeMenuLayout();

std::string LayoutFile(const Design& d, int n);
std::string ClockFile(const Design& d, int n);
std::string TileFile(const Design& d);
std::string MenuBase(const Design& d);
std::string PieceFile(const PieceSet& p, int n);

// The design file text (UTF-8; the caller converts it to CP932).
std::string DesignFileText();

}  // namespace mkbitmaps
