// CDib: the program's own 8-bit device-independent bitmap.  Every picture of
// the board view and the start menu is loaded into one, composed into another
// with clipped rectangle copies, and drawn to a canvas.
//
// Memory layout: a 1064-byte header block (a 40-byte BITMAPINFOHEADER and 256
// RGBQUAD colour entries) and the pixel rows, bottom-up, each row padded to a
// multiple of 4 bytes.  Pixel (x, y), y counted from the top row, lies in
// memory row height - 1 - y.  Colour index 0 is transparent to TransBlt.
//
// BMP files read by CDib::Read: "BM" file header (14 bytes), then either a
// 40-byte info header followed by the colour table (RGBQUAD, up to 256
// entries) or a 12-byte core header followed by its colour count of 3-byte
// (blue, green, red) entries; 8 bits per pixel, uncompressed (BI_RGB),
// positive width and height (bottom-up rows).  The file header's file size
// minus its pixel offset must cover every row.  Anything else is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {
class Canvas;
class InputFile;
struct IndexedImageRef;
}  // namespace platform

#pragma pack(push, 1)
struct RGBQUAD {
    uint8_t rgbBlue;
    uint8_t rgbGreen;
    uint8_t rgbRed;
    uint8_t rgbReserved;
    friend bool operator==(const RGBQUAD&, const RGBQUAD&) = default;
};

struct BITMAPFILEHEADER {
    uint16_t bfType;  // "BM" = 0x4D42
    uint32_t bfSize;
    uint16_t bfReserved1;
    uint16_t bfReserved2;
    uint32_t bfOffBits;
};

struct BITMAPCOREHEADER {
    uint32_t bcSize;  // 12
    uint16_t bcWidth;
    uint16_t bcHeight;
    uint16_t bcPlanes;
    uint16_t bcBitCount;
};

struct BITMAPINFOHEADER {
    uint32_t biSize;  // 40
    int32_t biWidth;
    int32_t biHeight;
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biCompression;
    uint32_t biSizeImage;
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;
    uint32_t biClrImportant;
};

// The header block every CDib owns.
struct DibHeaderBlock {
    BITMAPINFOHEADER header;
    RGBQUAD colors[256];
};
#pragma pack(pop)

static_assert(sizeof(BITMAPFILEHEADER) == 14);
static_assert(sizeof(BITMAPCOREHEADER) == 12);
static_assert(sizeof(BITMAPINFOHEADER) == 40);
static_assert(sizeof(DibHeaderBlock) == 1064);

// Number of colour entries of a header: a non-zero colours-used field of a
// 40-byte header, else 2, 16 or 256 for 1, 4 or 8 bits, 0 for other depths.
int DibNumColors(const BITMAPINFOHEADER* header);
// 1 unless the header is a 12-byte core header.
int DibHasInfoHeader(const BITMAPINFOHEADER* header);

// Largest width or height CDib accepts from a file or in Create.
inline constexpr int DibMaxSide = 16384;

class CDib {
public:
    CDib();  // an empty 16 x 16 image
    virtual ~CDib();
    CDib(const CDib&) = delete;
    CDib& operator=(const CDib&) = delete;

    // Replaces the header by a copy of header and its DibNumColors colours
    // and attaches pixels without owning them.  bits_size is the size of the
    // caller's block; 0 (leaving the image unchanged) when it is smaller than
    // the rows the header describes, or the header is not 8-bit.
    virtual int SetBits(const BITMAPINFOHEADER* header, uint8_t* bits, size_t bits_size);
    // 0 when a side is not positive (or above DibMaxSide); else a zeroed
    // image with the grey ramp as colour table; 1.
    virtual int Create(int width, int height);
    // Opens and reads a BMP file (UTF-8 path).  An empty name asks with the
    // file dialog; failures are shown in message boxes.  1 or 0.
    virtual int Open(const std::string& file_name);
    // Reads a BMP from the file's current position; 1 on success, 0 leaving
    // the image unchanged and LastError() saying why and at which byte.
    virtual int Read(platform::InputFile& file);
    // Draws part of the image 1:1; returns the number of lines drawn.
    virtual int DrawPart(platform::Canvas& dc, int x, int y, int sx, int sy, int width, int height);
    virtual int Draw(platform::Canvas& dc, int x, int y);

    // Every pixel byte (padding included) whose colour entry equals the
    // colour gets the new index.
    void ReplaceColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t index);
    // Clipped rectangle copies into this image; coordinates from the top.
    void Blt(int x, int y, int width, int height, const CDib& src, int sx, int sy);
    void TransBlt(int x, int y, int width, int height, const CDib& src, int sx, int sy);
    // Fills the rectangle by repeating src from the rectangle's top-left.
    void TileBlt(int x, int y, int width, int height, const CDib& src);
    void FillRect(int x, int y, int width, int height, uint8_t index);

    int Width() const { return header_ ? header_->header.biWidth : 0; }
    int Height() const { return header_ ? header_->header.biHeight : 0; }
    int Stride() const { return (Width() + 3) & ~3; }
    bool IsEmpty() const { return !header_ || !bits_; }
    BITMAPINFOHEADER* Header() { return header_ ? &header_->header : nullptr; }
    const BITMAPINFOHEADER* Header() const { return header_ ? &header_->header : nullptr; }
    RGBQUAD* Colors() { return header_ ? header_->colors : nullptr; }
    const RGBQUAD* Colors() const { return header_ ? header_->colors : nullptr; }
    uint8_t* Bits() { return bits_; }
    const uint8_t* Bits() const { return bits_; }
    size_t BitsSize() const { return bits_size_; }
    bool OwnsBits() const { return owns_bits_ != 0; }
    // Why the last Read refused its file ("byte 30: compression 1, only
    // uncompressed pictures are read"); empty after a Read that succeeded.
    const std::string& LastError() const { return last_error_; }

    // Bounds-checked pixel reads (y from the top); false outside the image.
    bool GetPixel(int x, int y, uint8_t& index) const;
    bool GetPixelColor(int x, int y, RGBQUAD& colour) const;
    // Row y counted from the top; null outside the image.
    uint8_t* Row(int y);
    const uint8_t* Row(int y) const;

private:
    void FreeAll();

    DibHeaderBlock* header_ = nullptr;
    uint8_t* bits_ = nullptr;
    int owns_bits_ = 0;
    size_t bits_size_ = 0;
    std::string last_error_;
};

// The image's pixels and colours as the platform layer draws and writes text
// into them.
platform::IndexedImageRef DibImageRef(const CDib& dib);

// The view's palette object: 256 entries, as the display is asked to show
// them.  Stands in for the Windows logical palette.
struct CPalette {
    RGBQUAD entries[256] = {};
    bool created = false;
};

// Builds a 256-entry palette from the table and fixes the system colours of
// the display in both (on a display without a palette, as every display here
// is: the 16 standard colours in slots 0..7 and 248..255).  Nonzero on success.
int CreateIdentityPalette(CPalette& palette, RGBQUAD* table);

// Adds the image's colours to the shared table (slots first .. first + count
// - 1, of which used are filled), renumbers its pixels and gives it the whole
// shared table.  Returns the next free slot.
int MergeDibPalette(RGBQUAD* table, CDib& image, int first, int count, int used);
