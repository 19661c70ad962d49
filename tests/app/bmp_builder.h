// Builds BMP files in memory for the picture tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/dib.h"

namespace test_bmp {

struct Spec {
    int width = 5;
    int height = 3;
    int bits = 8;
    uint32_t compression = 0;
    uint32_t colours_used = 0;
    bool core = false;         // 12-byte core header
    int table_entries = 256;   // entries written to the file
    int32_t header_size = -1;  // -1: 40 or 12
    int64_t size_delta = 0;    // added to bfSize
    size_t cut = 0;            // bytes cut from the end
    int32_t height_field = 0;  // when non-zero, written instead of height
    int32_t width_field = 0;
};

// Pixel of (x, y) from the top is (x + 10 * y) & 0xff; colour i is (i, 255 - i, i / 2).
inline std::string Make(const Spec& s) {
    const int stride = ((s.width * s.bits + 31) / 32) * 4;
    const int entry = s.core ? 3 : 4;
    const uint32_t header = s.header_size >= 0 ? static_cast<uint32_t>(s.header_size) : s.core ? 12u : 40u;
    const uint32_t off = 14 + (s.core ? 12 : 40) + s.table_entries * entry;
    const uint32_t file_size = off + static_cast<uint32_t>(stride * s.height);
    std::string out;
    auto u16 = [&](uint32_t v) {
        out.push_back(static_cast<char>(v & 0xff));
        out.push_back(static_cast<char>((v >> 8) & 0xff));
    };
    auto u32 = [&](uint32_t v) {
        u16(v & 0xffff);
        u16(v >> 16);
    };
    out += "BM";
    u32(static_cast<uint32_t>(static_cast<int64_t>(file_size) + s.size_delta));
    u16(0);
    u16(0);
    u32(off);
    const int32_t w = s.width_field ? s.width_field : s.width;
    const int32_t h = s.height_field ? s.height_field : s.height;
    if (s.core) {
        u32(header);
        u16(static_cast<uint32_t>(w));
        u16(static_cast<uint32_t>(h));
        u16(1);
        u16(static_cast<uint32_t>(s.bits));
    } else {
        u32(header);
        u32(static_cast<uint32_t>(w));
        u32(static_cast<uint32_t>(h));
        u16(1);
        u16(static_cast<uint32_t>(s.bits));
        u32(s.compression);
        u32(0);
        u32(2835);
        u32(2835);
        u32(s.colours_used);
        u32(0);
    }
    for (int i = 0; i < s.table_entries; ++i) {
        out.push_back(static_cast<char>(i / 2));    // blue
        out.push_back(static_cast<char>(255 - i));  // green
        out.push_back(static_cast<char>(i));        // red
        if (!s.core) out.push_back(0);
    }
    for (int row = 0; row < s.height; ++row) {  // bottom-up
        const int y = s.height - 1 - row;
        std::string line(static_cast<size_t>(stride), '\0');
        if (s.bits == 8)
            for (int x = 0; x < s.width; ++x) line[static_cast<size_t>(x)] = static_cast<char>((x + 10 * y) & 0xff);
        out += line;
    }
    if (s.cut) out.resize(out.size() > s.cut ? out.size() - s.cut : 0);
    return out;
}

}  // namespace test_bmp
