#include "tools/mkbitmaps/indexed.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <unordered_map>

namespace mkbitmaps {

namespace {

struct ColourCount {
    QRgb rgb;
    uint64_t count;
};

int Channel(QRgb c, int ch) { return ch == 0 ? qRed(c) : ch == 1 ? qGreen(c) : qBlue(c); }

// One box of the median cut: a range of the colour list.
struct Box {
    size_t begin, end;
    uint64_t weight;
    int longest;  // channel with the largest range
    int range;
};

Box MakeBox(const std::vector<ColourCount>& colours, size_t begin, size_t end) {
    int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
    uint64_t weight = 0;
    for (size_t i = begin; i < end; ++i) {
        for (int ch = 0; ch < 3; ++ch) {
            int v = Channel(colours[i].rgb, ch);
            lo[ch] = std::min(lo[ch], v);
            hi[ch] = std::max(hi[ch], v);
        }
        weight += colours[i].count;
    }
    Box b{begin, end, weight, 0, -1};
    // Green counts a little more: the eye tells its steps apart best.
    const int scale[3] = {3, 4, 2};
    for (int ch = 0; ch < 3; ++ch) {
        int r = (hi[ch] - lo[ch]) * scale[ch];
        if (r > b.range) {
            b.range = r;
            b.longest = ch;
        }
    }
    return b;
}

QRgb Average(const std::vector<ColourCount>& colours, const Box& b) {
    uint64_t sum[3] = {0, 0, 0}, n = 0;
    for (size_t i = b.begin; i < b.end; ++i) {
        for (int ch = 0; ch < 3; ++ch) sum[ch] += uint64_t(Channel(colours[i].rgb, ch)) * colours[i].count;
        n += colours[i].count;
    }
    if (n == 0) return colours[b.begin].rgb;
    return qRgb(int((sum[0] + n / 2) / n), int((sum[1] + n / 2) / n), int((sum[2] + n / 2) / n));
}

int Distance(QRgb a, QRgb b) {
    int dr = qRed(a) - qRed(b), dg = qGreen(a) - qGreen(b), db = qBlue(a) - qBlue(b);
    return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

std::vector<QRgb> MedianCut(std::vector<ColourCount> colours, int n) {
    std::vector<QRgb> out;
    if (colours.empty() || n <= 0) return out;
    if (static_cast<int>(colours.size()) <= n) {
        for (auto& c : colours) out.push_back(c.rgb);
        return out;
    }
    std::vector<Box> boxes{MakeBox(colours, 0, colours.size())};
    while (static_cast<int>(boxes.size()) < n) {
        // Split the box that matters most: weight times spread, so that
        // large flat areas and small contrasting details both get entries.
        int best = -1;
        double best_score = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            if (boxes[i].end - boxes[i].begin < 2 || boxes[i].range <= 0) continue;
            double score = double(boxes[i].range) * (1.0 + std::sqrt(double(boxes[i].weight)));
            if (score > best_score) {
                best_score = score;
                best = static_cast<int>(i);
            }
        }
        if (best < 0) break;
        Box b = boxes[best];
        int ch = b.longest;
        std::sort(colours.begin() + b.begin, colours.begin() + b.end,
                  [ch](const ColourCount& x, const ColourCount& y) { return Channel(x.rgb, ch) < Channel(y.rgb, ch); });
        uint64_t half = b.weight / 2, acc = 0;
        size_t cut = b.begin;
        while (cut < b.end - 1 && acc + colours[cut].count <= half) acc += colours[cut++].count;
        if (cut == b.begin) cut = b.begin + 1;
        boxes[best] = MakeBox(colours, b.begin, cut);
        boxes.push_back(MakeBox(colours, cut, b.end));
    }
    for (auto& b : boxes) out.push_back(Average(colours, b));
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

}  // namespace

QImage IndexedImage::ToImage() const {
    QImage img(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) img.setPixel(x, y, palette[At(x, y)]);
    return img;
}

std::vector<IndexedImage> Quantize(const std::vector<QImage>& images, int max_colours, std::optional<QRgb> key) {
    std::unordered_map<QRgb, uint64_t> histogram;
    for (const QImage& src : images) {
        QImage img = src.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < img.height(); ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            for (int x = 0; x < img.width(); ++x) {
                QRgb c = row[x] | 0xff000000u;
                if (key && c == (*key | 0xff000000u)) continue;
                ++histogram[c];
            }
        }
    }
    std::vector<ColourCount> colours;
    colours.reserve(histogram.size());
    for (auto& [rgb, n] : histogram) colours.push_back({rgb, n});
    std::sort(colours.begin(), colours.end(), [](auto& a, auto& b) { return a.rgb < b.rgb; });

    std::vector<QRgb> palette;
    if (key) palette.push_back(*key | 0xff000000u);
    std::vector<QRgb> cut = MedianCut(colours, max_colours - static_cast<int>(palette.size()));
    for (QRgb c : cut) {
        if (key && c == palette[0]) c = qRgb(qRed(c), qGreen(c), qBlue(c) ^ 1);  // never the key
        palette.push_back(c | 0xff000000u);
    }

    // Nearest entry for every colour that occurs.
    std::unordered_map<QRgb, uint8_t> map;
    const size_t first = key ? 1 : 0;
    for (auto& cc : colours) {
        int best = -1, best_d = 0;
        for (size_t i = first; i < palette.size(); ++i) {
            int d = Distance(cc.rgb, palette[i]);
            if (best < 0 || d < best_d) {
                best = static_cast<int>(i);
                best_d = d;
            }
        }
        map[cc.rgb] = static_cast<uint8_t>(best);
    }

    std::vector<IndexedImage> out;
    for (const QImage& src : images) {
        QImage img = src.convertToFormat(QImage::Format_RGB32);
        IndexedImage ix;
        ix.width = img.width();
        ix.height = img.height();
        ix.palette = palette;
        ix.pixels.resize(static_cast<size_t>(ix.width) * ix.height);
        for (int y = 0; y < img.height(); ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            for (int x = 0; x < img.width(); ++x) {
                QRgb c = row[x] | 0xff000000u;
                ix.pixels[static_cast<size_t>(y) * ix.width + x] = (key && c == palette[0]) ? 0 : map.at(c);
            }
        }
        out.push_back(std::move(ix));
    }
    return out;
}

IndexedImage Quantize(const QImage& image, int max_colours, std::optional<QRgb> key) {
    return Quantize(std::vector<QImage>{image}, max_colours, key).front();
}

namespace {
void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(v & 0xff);
    b.push_back((v >> 8) & 0xff);
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xffff);
    Put16(b, v >> 16);
}
}  // namespace

bool WriteBmp8(const std::string& path, const IndexedImage& image) {
    if (image.width <= 0 || image.height <= 0 || image.palette.empty() || image.palette.size() > 256) return false;
    const uint32_t stride = (static_cast<uint32_t>(image.width) + 3) & ~3u;
    const uint32_t pixel_bytes = stride * static_cast<uint32_t>(image.height);
    const uint32_t offset = 14 + 40 + 1024;
    std::vector<uint8_t> b;
    b.reserve(offset + pixel_bytes);
    b.push_back('B');
    b.push_back('M');
    Put32(b, offset + pixel_bytes);
    Put32(b, 0);
    Put32(b, offset);
    Put32(b, 40);
    Put32(b, static_cast<uint32_t>(image.width));
    Put32(b, static_cast<uint32_t>(image.height));
    Put16(b, 1);
    Put16(b, 8);
    Put32(b, 0);  // BI_RGB
    Put32(b, pixel_bytes);
    Put32(b, 2835);  // 72 dpi
    Put32(b, 2835);
    Put32(b, 0);  // all 256 entries
    Put32(b, 0);
    for (int i = 0; i < 256; ++i) {
        QRgb c = i < static_cast<int>(image.palette.size()) ? image.palette[i] : image.palette[0];
        b.push_back(static_cast<uint8_t>(qBlue(c)));
        b.push_back(static_cast<uint8_t>(qGreen(c)));
        b.push_back(static_cast<uint8_t>(qRed(c)));
        b.push_back(0);
    }
    for (int y = image.height - 1; y >= 0; --y) {
        const uint8_t* row = &image.pixels[static_cast<size_t>(y) * image.width];
        b.insert(b.end(), row, row + image.width);
        for (uint32_t pad = image.width; pad < stride; ++pad) b.push_back(0);
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    ok = (std::fclose(f) == 0) && ok;
    return ok;
}

}  // namespace mkbitmaps
