#include "app/dib.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/dialogs.h"
#include "platform/file.h"
#include "platform/image.h"
#include "platform/profile.h"

namespace {

constexpr uint16_t BmpType = 0x4D42;  // "BM"

size_t RowStride(int width) { return static_cast<size_t>((width + 3) & ~3); }

// The standard colours a display without a palette keeps, as (r, g, b).
struct Rgb {
    uint8_t r, g, b;
};
constexpr Rgb LowColours[8] = {{0, 0, 0},   {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                               {0, 0, 128}, {128, 0, 128}, {0, 128, 128}, {192, 192, 192}};
constexpr Rgb HighColours[8] = {{128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

}  // namespace

int DibNumColors(const BITMAPINFOHEADER* header) {
    if (!header) return 0;
    uint16_t bits;
    if (header->biSize == sizeof(BITMAPCOREHEADER)) {
        // A core header is 12 bytes: its bit count is its own last field.
        BITMAPCOREHEADER core;
        std::memcpy(&core, header, sizeof core);
        bits = core.bcBitCount;
    } else {
        if (header->biClrUsed != 0) return static_cast<int>(std::min<uint32_t>(header->biClrUsed, 0x7fffffff));
        bits = header->biBitCount;
    }
    switch (bits) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

int DibHasInfoHeader(const BITMAPINFOHEADER* header) {
    return header && header->biSize != sizeof(BITMAPCOREHEADER) ? 1 : 0;
}

CDib::CDib() { Create(16, 16); }

CDib::~CDib() { FreeAll(); }

void CDib::FreeAll() {
    delete header_;
    header_ = nullptr;
    if (owns_bits_) delete[] bits_;
    bits_ = nullptr;
    owns_bits_ = 0;
    bits_size_ = 0;
}

int CDib::Create(int width, int height) {
    if (width <= 0 || height <= 0 || width > DibMaxSide || height > DibMaxSide) return 0;
    FreeAll();
    auto* header = new (std::nothrow) DibHeaderBlock{};
    if (!header) return 0;
    const size_t size = RowStride(width) * static_cast<size_t>(height);
    auto* bits = new (std::nothrow) uint8_t[size]();
    if (!bits) {
        delete header;
        return 0;
    }
    header->header.biSize = sizeof(BITMAPINFOHEADER);
    header->header.biWidth = width;
    header->header.biHeight = height;
    header->header.biPlanes = 1;
    header->header.biBitCount = 8;
    for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<uint8_t>(i);
        header->colors[i] = RGBQUAD{v, v, v, 0};
    }
    header_ = header;
    bits_ = bits;
    bits_size_ = size;
    owns_bits_ = 1;
    return 1;
}

int CDib::SetBits(const BITMAPINFOHEADER* header, uint8_t* bits, size_t bits_size) {
    // A core header is shorter than the fields tested here.
    if (!header || !bits || header->biSize < sizeof(BITMAPINFOHEADER) || header->biBitCount != 8 ||
        header->biWidth <= 0 || header->biHeight <= 0 || header->biWidth > DibMaxSide || header->biHeight > DibMaxSide)
        return 0;
    if (bits_size < RowStride(header->biWidth) * static_cast<size_t>(header->biHeight)) return 0;
    auto* block = new (std::nothrow) DibHeaderBlock{};
    if (!block) return 0;
    // The colours follow the header in the caller's block.
    const int count = std::clamp(DibNumColors(header), 0, 256);
    std::memcpy(&block->header, header, sizeof(BITMAPINFOHEADER));
    std::memcpy(block->colors, reinterpret_cast<const uint8_t*>(header) + sizeof(BITMAPINFOHEADER),
                static_cast<size_t>(count) * sizeof(RGBQUAD));
    FreeAll();
    header_ = block;
    bits_ = bits;
    bits_size_ = bits_size;
    owns_bits_ = 0;
    return 1;
}

int CDib::Read(platform::InputFile& file) {
    last_error_.clear();
    const uint64_t start = file.Tell();
    // Refusals name the byte of the field at fault, counted from the file's start.
    auto refuse = [&](uint64_t at, const std::string& what) {
        last_error_ = platform::ByteReason(start + at, what);
        return 0;
    };
    BITMAPFILEHEADER fh;
    if (file.Read(&fh, sizeof fh) != sizeof fh) return refuse(0, "the file ends inside the 14-byte file header");
    if (fh.bfType != BmpType) return refuse(0, "not a BMP file (no \"BM\")");

    BITMAPINFOHEADER ih{};
    bool core = false;
    const size_t got_header = file.Read(&ih, sizeof ih);
    if (got_header != sizeof ih || ih.biSize != sizeof(BITMAPINFOHEADER)) {
        // An old core header: 12 bytes, 16-bit sides.  Other header sizes
        // (V4, V5, damaged) are refused rather than misread.
        if (got_header < sizeof ih.biSize) return refuse(sizeof fh, "the file ends inside the bitmap header");
        if (ih.biSize != sizeof(BITMAPCOREHEADER)) {
            if (ih.biSize == sizeof(BITMAPINFOHEADER))
                return refuse(sizeof fh, "the file ends inside the bitmap header");
            return refuse(sizeof fh, "header size " + std::to_string(ih.biSize) + " is neither 40 nor 12");
        }
        BITMAPCOREHEADER ch;
        if (!file.Seek(start + sizeof fh) || file.Read(&ch, sizeof ch) != sizeof ch)
            return refuse(sizeof fh, "the file ends inside the 12-byte core header");
        ih = BITMAPINFOHEADER{};
        ih.biSize = sizeof(BITMAPINFOHEADER);
        ih.biWidth = ch.bcWidth;
        ih.biHeight = ch.bcHeight;
        ih.biPlanes = ch.bcPlanes;
        ih.biBitCount = ch.bcBitCount;
        core = true;
    }
    // Where a header field stands in the file, by the header's kind.
    auto field = [&](size_t info_at, size_t core_at) { return sizeof fh + (core ? core_at : info_at); };

    // Everything below works on 8-bit, uncompressed, bottom-up pictures;
    // check the sizes the file gives before anything is allocated or copied.
    if (ih.biBitCount != 8)
        return refuse(field(14, 10), "bit count " + std::to_string(ih.biBitCount) + ", only 8 bits per pixel are read");
    if (ih.biCompression != 0)
        return refuse(field(16, 0),
                      "compression " + std::to_string(ih.biCompression) + ", only uncompressed pictures are read");
    const std::string sides = " is outside 1.." + std::to_string(DibMaxSide);
    if (ih.biWidth <= 0 || ih.biWidth > DibMaxSide)
        return refuse(field(4, 4), "width " + std::to_string(ih.biWidth) + sides);
    if (ih.biHeight <= 0 || ih.biHeight > DibMaxSide)
        return refuse(field(8, 6), "height " + std::to_string(ih.biHeight) + sides);
    const int count = DibNumColors(&ih);
    if (count < 1 || count > 256)
        return refuse(field(32, 0), "colour count " + std::to_string(ih.biClrUsed) + " is outside 1..256");
    const int64_t pixel_size = static_cast<int64_t>(fh.bfSize) - static_cast<int64_t>(fh.bfOffBits);
    const size_t rows_size = RowStride(ih.biWidth) * static_cast<size_t>(ih.biHeight);
    if (pixel_size < static_cast<int64_t>(rows_size))
        return refuse(2, "file size " + std::to_string(fh.bfSize) + " less pixel offset " +
                             std::to_string(fh.bfOffBits) + " leaves fewer than the " + std::to_string(rows_size) +
                             " bytes of the pixel rows");
    // Nor may the header promise more rows than the file holds.
    const uint64_t pixels_at = start + fh.bfOffBits;
    if (pixels_at > file.Size() || file.Size() - pixels_at < rows_size)
        return refuse(10, "the " + std::to_string(rows_size) + " bytes of pixel rows at offset " +
                              std::to_string(fh.bfOffBits) + " run past the end of the file");

    auto* header = new (std::nothrow) DibHeaderBlock{};
    if (!header) {
        last_error_ = "out of memory";
        return 0;
    }
    header->header = ih;
    const uint64_t table_at = file.Tell() - start;
    if (!core) {
        const size_t got = file.Read(header->colors, sizeof header->colors);
        if (got < static_cast<size_t>(count) * sizeof(RGBQUAD)) {
            delete header;
            return refuse(table_at, "the file ends inside the colour table");
        }
        std::memset(reinterpret_cast<uint8_t*>(header->colors) + got, 0, sizeof header->colors - got);
    } else {
        uint8_t triple[3];
        for (int i = 0; i < count; ++i) {
            if (file.Read(triple, 3) != 3) {
                delete header;
                return refuse(table_at, "the file ends inside the colour table");
            }
            header->colors[i] = RGBQUAD{triple[0], triple[1], triple[2], 0};
        }
    }

    auto* bits = new (std::nothrow) uint8_t[rows_size];
    if (!bits) {
        delete header;
        last_error_ = "out of memory";
        return 0;
    }
    if (!file.Seek(start + fh.bfOffBits) || file.Read(bits, rows_size) != rows_size) {
        delete[] bits;
        delete header;
        return refuse(fh.bfOffBits, "the file ends inside the pixel rows");
    }
    FreeAll();
    header_ = header;
    bits_ = bits;
    bits_size_ = rows_size;
    owns_bits_ = 1;
    return 1;
}

int CDib::Open(const std::string& file_name) {
    std::string name = file_name;
    if (name.empty()) {
        platform::FileDialogRequest request;
        request.filter = "Image files (*.DIB, *.BMP)|*.DIB;*.BMP|All files (*.*)|*.*||";
        if (!platform::Dialogs().AskFileName(nullptr, request, name)) return 0;
    }
    platform::DiskInputFile file;
    if (!file.Open(name)) {
        platform::Dialogs().MessageBox(nullptr, "Failed to open file", platform::AppTitle, platform::MB_OK);
        return 0;
    }
    const int result = Read(file);
    file.Close();
    if (!result) platform::Dialogs().MessageBox(nullptr, "Failed to load file", platform::AppTitle, platform::MB_OK);
    return result;
}

platform::IndexedImageRef DibImageRef(const CDib& dib) {
    platform::IndexedImageRef ref;
    ref.width = dib.Width();
    ref.height = dib.Height();
    ref.stride = dib.Stride();
    ref.bits = const_cast<uint8_t*>(dib.Bits());
    ref.bottom_up = true;
    ref.colours = reinterpret_cast<const uint8_t*>(dib.Colors());
    return ref;
}

int CDib::DrawPart(platform::Canvas& dc, int x, int y, int sx, int sy, int width, int height) {
    if (IsEmpty()) return 0;
    width = std::min(width, Width());
    height = std::min(height, Height());
    return dc.DrawIndexed(x, y, DibImageRef(*this), sx, sy, width, height);
}

int CDib::Draw(platform::Canvas& dc, int x, int y) {
    if (IsEmpty()) return 0;
    return dc.DrawIndexed(x, y, DibImageRef(*this), 0, 0, Width(), Height());
}

void CDib::ReplaceColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t index) {
    if (IsEmpty()) return;
    bool match[256];
    for (int i = 0; i < 256; ++i) {
        const RGBQUAD& c = header_->colors[i];
        match[i] = c.rgbRed == red && c.rgbGreen == green && c.rgbBlue == blue;
    }
    for (size_t i = 0; i < bits_size_; ++i)
        if (match[bits_[i]]) bits_[i] = index;
}

uint8_t* CDib::Row(int y) {
    if (IsEmpty() || y < 0 || y >= Height()) return nullptr;
    return bits_ + static_cast<size_t>(Height() - 1 - y) * RowStride(Width());
}

const uint8_t* CDib::Row(int y) const { return const_cast<CDib*>(this)->Row(y); }

bool CDib::GetPixel(int x, int y, uint8_t& index) const {
    const uint8_t* row = Row(y);
    if (!row || x < 0 || x >= Width()) return false;
    index = row[x];
    return true;
}

bool CDib::GetPixelColor(int x, int y, RGBQUAD& colour) const {
    uint8_t i;
    if (!GetPixel(x, y, i)) return false;
    colour = header_->colors[i];
    return true;
}

namespace {

// Clips a copy of (x, y, w, h) from src at (sx, sy); false when nothing is left.
// Worked in 64 bits: callers may pass any int, and what is left lies inside
// both images.
bool ClipCopy(int& x, int& y, int& w, int& h, int& sx, int& sy, const CDib& dst, const CDib& src) {
    if (dst.IsEmpty() || src.IsEmpty()) return false;
    int64_t X = x, Y = y, W = w, H = h, SX = sx, SY = sy;
    if (X < 0) {
        SX -= X;
        W += X;
        X = 0;
    }
    if (Y < 0) {
        SY -= Y;
        H += Y;
        Y = 0;
    }
    if (SX < 0) {
        X -= SX;
        W += SX;
        SX = 0;
    }
    if (SY < 0) {
        Y -= SY;
        H += SY;
        SY = 0;
    }
    W = std::min(W, src.Width() - SX);
    H = std::min(H, src.Height() - SY);
    W = std::min(W, dst.Width() - X);
    H = std::min(H, dst.Height() - Y);
    if (W <= 0 || H <= 0) return false;
    x = static_cast<int>(X);
    y = static_cast<int>(Y);
    w = static_cast<int>(W);
    h = static_cast<int>(H);
    sx = static_cast<int>(SX);
    sy = static_cast<int>(SY);
    return true;
}

// Cuts (x, y, w, h) to the image, in 64 bits; false when nothing is left.
bool ClipToImage(const CDib& image, int x, int y, int width, int height, int& x0, int& y0, int& x1, int& y1) {
    const int64_t l = std::max<int64_t>(x, 0), t = std::max<int64_t>(y, 0);
    const int64_t r = std::min<int64_t>(int64_t{x} + width, image.Width());
    const int64_t b = std::min<int64_t>(int64_t{y} + height, image.Height());
    if (r - l < 1 || b - t < 1) return false;
    x0 = static_cast<int>(l);
    y0 = static_cast<int>(t);
    x1 = static_cast<int>(r);
    y1 = static_cast<int>(b);
    return true;
}

}  // namespace

void CDib::Blt(int x, int y, int width, int height, const CDib& src, int sx, int sy) {
    if (!ClipCopy(x, y, width, height, sx, sy, *this, src)) return;
    for (int r = 0; r < height; ++r) std::memmove(Row(y + r) + x, src.Row(sy + r) + sx, static_cast<size_t>(width));
}

void CDib::TransBlt(int x, int y, int width, int height, const CDib& src, int sx, int sy) {
    if (!ClipCopy(x, y, width, height, sx, sy, *this, src)) return;
    for (int r = 0; r < height; ++r) {
        uint8_t* d = Row(y + r) + x;
        const uint8_t* s = src.Row(sy + r) + sx;
        for (int i = 0; i < width; ++i)
            if (s[i]) d[i] = s[i];
    }
}

void CDib::TileBlt(int x, int y, int width, int height, const CDib& src) {
    if (IsEmpty() || src.IsEmpty()) return;
    int x0, y0, x1, y1;
    if (!ClipToImage(*this, x, y, width, height, x0, y0, x1, y1)) return;
    const int sw = src.Width(), sh = src.Height();
    for (int yy = y0; yy < y1; ++yy) {
        uint8_t* d = Row(yy);
        const uint8_t* s = src.Row((yy - y0) % sh);
        for (int xx = x0; xx < x1;) {
            const int col = (xx - x0) % sw;
            const int n = std::min(sw - col, x1 - xx);
            std::memmove(d + xx, s + col, static_cast<size_t>(n));
            xx += n;
        }
    }
}

void CDib::FillRect(int x, int y, int width, int height, uint8_t index) {
    if (IsEmpty()) return;
    int x0, y0, x1, y1;
    if (!ClipToImage(*this, x, y, width, height, x0, y0, x1, y1)) return;
    for (int yy = y0; yy < y1; ++yy) std::memset(Row(yy) + x0, index, static_cast<size_t>(x1 - x0));
}

int CreateIdentityPalette(CPalette& palette, RGBQUAD* table) {
    if (!table) return 0;
    // Displays here have no hardware palette: fix the 16 standard colours.
    for (int i = 0; i < 8; ++i) {
        table[i] = RGBQUAD{LowColours[i].b, LowColours[i].g, LowColours[i].r, 0};
        table[248 + i] = RGBQUAD{HighColours[i].b, HighColours[i].g, HighColours[i].r, 0};
    }
    for (int i = 0; i < 256; ++i) palette.entries[i] = RGBQUAD{table[i].rgbBlue, table[i].rgbGreen, table[i].rgbRed, 0};
    palette.created = true;
    return 1;
}

int MergeDibPalette(RGBQUAD* table, CDib& image, int first, int count, int used) {
    // Keep every slot the merge may touch inside the 256-entry table.
    first = std::clamp(first, 0, 256);
    count = std::clamp(count, 0, 256 - first);
    used = std::clamp(used, 0, count);
    if (!table || image.IsEmpty()) return first + used;
    const RGBQUAD* colours = image.Colors();

    int map[256];
    for (int c = 0; c < 256; ++c) {
        map[c] = -1;
        auto find = [&](int lo, int hi) {
            for (int s = lo; s < hi && map[c] < 0; ++s)
                if (table[s] == colours[c]) map[c] = s;
        };
        find(first, first + used);
        find(0, 8);
        find(248, 256);
    }

    const int room = count - used;
    int added = 0;
    for (int y = image.Height() - 1; y >= 0 && added < room; --y) {  // first row in memory
        const uint8_t* row = image.Row(y);
        for (int x = 0; x < image.Width() && added < room; ++x) {
            const uint8_t p = row[x];
            if (map[p] >= 0) continue;
            map[p] = first + used + added;
            table[map[p]] = colours[p];
            ++added;
        }
    }
    uint8_t lut[256];
    for (int c = 0; c < 256; ++c) lut[c] = static_cast<uint8_t>(map[c] < 0 ? 0 : map[c]);
    uint8_t* bits = image.Bits();
    for (size_t i = 0; i < image.BitsSize(); ++i) bits[i] = lut[bits[i]];
    std::memcpy(image.Colors(), table, 256 * sizeof(RGBQUAD));
    return first + used + added;
}
