#pragma once
// Drawing of every picture in true colour; main.cpp reduces them to 8 bits.

#include <QFont>
#include <QImage>

#include <utility>

#include "tools/mkbitmaps/description.h"

namespace mkbitmaps {

// Fails loudly when the font is not installed: the pictures would silently
// come out in some other face.
QFont RequireFont(const QString& family, int pixel_size, bool bold = false);

QImage DrawLayout(const Design& d, const Layout& l);
QImage DrawTile(const Design& d);
// Transparent cells are the key colour (192, 192, 192).
QImage DrawClockSheet(const Design& d, const Layout& l);
// 16 x 2 cells of the piece size; transparent pixels are the key (136, 255, 8).
QImage DrawPieceSheet(const PieceSet& p, int n);
// Normal and highlighted start-menu pictures.
std::pair<QImage, QImage> DrawMenu(const Design& d, const MenuLayout& m);

}  // namespace mkbitmaps
