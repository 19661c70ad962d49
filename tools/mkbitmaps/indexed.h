#pragma once
// 8-bit pictures for the program's bitmaps folder: colour reduction of a
// drawn true-colour picture to a small palette, and the BMP writer.

#include <QImage>
#include <QRgb>

#include <optional>
#include <string>
#include <vector>

namespace mkbitmaps {

struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // top row first, width bytes a row
    std::vector<QRgb> palette;    // at most 256 opaque colours

    uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    QImage ToImage() const;
};

// Reduces the pictures to one shared palette of at most max_colours entries
// (median cut, no dithering: dither noise ruins small pieces and digits).
// A key colour, when given, keeps its exact value and its own entry, and no
// other entry takes that value.  The alpha channel is ignored.
std::vector<IndexedImage> Quantize(const std::vector<QImage>& images, int max_colours,
                                   std::optional<QRgb> key = std::nullopt);
IndexedImage Quantize(const QImage& image, int max_colours, std::optional<QRgb> key = std::nullopt);

// Writes an uncompressed 8-bit BMP with a 40-byte header and a full
// 256-entry colour table (unused entries repeat entry 0).
bool WriteBmp8(const std::string& path, const IndexedImage& image);

}  // namespace mkbitmaps
