// BMP reader: any bytes either load as an 8-bit picture whose every row can
// be copied, tiled, filled and merged without leaving its blocks, or are
// refused with the image left as it was and a reason given.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/dib.h"
#include "platform/file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::MemoryInputFile file(std::string_view(reinterpret_cast<const char*>(data), size));
    CDib dib;
    if (!dib.Read(file)) {
        if (dib.Width() != 16 || dib.Height() != 16 || dib.LastError().empty()) __builtin_trap();
        return 0;
    }
    if (!dib.LastError().empty()) __builtin_trap();
    if (dib.BitsSize() < static_cast<size_t>(dib.Stride()) * static_cast<size_t>(dib.Height())) __builtin_trap();
    CDib target;
    target.Create(40, 30);
    target.Blt(-3, -2, dib.Width(), dib.Height(), dib, 0, 0);
    target.TransBlt(5, 5, 100, 100, dib, 1, 1);
    target.TileBlt(0, 0, 40, 30, dib);
    dib.FillRect(dib.Width() - 2, dib.Height() - 2, 5, 5, 9);
    dib.ReplaceColor(136, 255, 8, 0);
    RGBQUAD table[256] = {};
    CPalette palette;
    CreateIdentityPalette(palette, table);
    const int next = MergeDibPalette(table, dib, 16, 224, 0);
    if (next < 16 || next > 240) __builtin_trap();
    RGBQUAD c;
    dib.GetPixelColor(dib.Width(), 0, c);
    dib.GetPixelColor(0, dib.Height() - 1, c);
    return 0;
}
