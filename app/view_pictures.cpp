#include "app/view_pictures.h"

#include <cstdio>
#include <cstring>

#include "platform/file.h"

namespace {

const char MissingLayoutMessage[] =
    "必要なビットマップファイルが読み込めません。\nbitmaps\\ 以下のファイルが壊れている可能性があります。";
const char MissingSheetMessage[] =
    "必要なビットマップファイルが読み込めません。\nbitmaps フォルダ以下が壊れている可能性があります。";

// The picture name under the folder; null when it does not load, with why
// naming the file and the reader's reason.
std::unique_ptr<CDib> LoadPicture(const std::string& folder, const std::string& name, std::string& why) {
    auto dib = std::make_unique<CDib>();
    platform::DiskInputFile file;
    if (!file.Open(folder + name)) {
        why = name + ": " + platform::OpenReason(folder + name);
        return nullptr;
    }
    if (dib->Read(file) != 1) {
        why = name + ": " + dib->LastError();
        return nullptr;
    }
    return dib;
}

// Restores an area of the back buffer from the layout picture.
void Restore(CDib& back, const CDib& board, const DesignLayout& l, int x, int y, int w, int h) {
    back.Blt(x, y, w, h, board, x - l.Value(5), y - l.Value(6));
}

}  // namespace

DesignData* ViewPictures::ChooseLayout(DesignSet& designs, int& design_setting, int width, int height,
                                       int& size_index) {
    DesignData* d = designs.Design(design_setting);
    if (!d) {
        design_setting = 0;
        d = designs.Design(0);
    }
    if (!d) return nullptr;
    size_index = 0;
    for (int n = DesignData::SizeCount - 1; n >= 0; --n) {
        if (d->layouts[n].Value(5) <= width && d->layouts[n].Value(6) <= height) {
            size_index = n;
            break;
        }
    }
    DesignLayout& c = d->current;
    c = d->layouts[size_index];
    const int dx = (width - c.Value(3)) / 2, dy = (height - c.Value(4)) / 2;
    for (int k : {9, 11, 13, 17, 19, 23, 25, 29}) c.SetValue(k, c.Value(k) + dx);
    for (int k : {10, 12, 14, 18, 20, 24, 26, 30}) c.SetValue(k, c.Value(k) + dy);
    c.SetValue(5, dx);
    c.SetValue(6, dy);
    return d;
}

bool ViewPictures::Load(const std::string& install_folder, const DesignSet& designs, const DesignData& design,
                        int piece_set, int size_index, std::string& message) {
    if (size_index < 0 || size_index >= DesignData::SizeCount) size_index = 0;
    const DesignLayout& layout = design.current;
    const std::string folder = install_folder + "bitmaps/";
    load_error_.clear();
    board_ = LoadPicture(folder, layout.layout_picture, load_error_);
    if (!board_) {
        message = MissingLayoutMessage;
        return false;
    }
    tile_ = LoadPicture(folder, design.background, load_error_);
    if (!tile_) {
        message = MissingLayoutMessage;
        return false;
    }
    const std::string* set = designs.PieceSetFile(piece_set);
    piece_.reset();
    if (set) {
        char size[8];
        std::snprintf(size, sizeof size, "%02d", PieceSize(size_index));
        piece_ = LoadPicture(folder, *set + size + ".bmp", load_error_);
    } else {
        load_error_ = "piece set " + std::to_string(piece_set) + " is not in the list of " +
                      std::to_string(designs.PieceSetCount());
    }
    if (!piece_) {
        message = MissingSheetMessage;
        return false;
    }
    digit_ = LoadPicture(folder, layout.clock_picture, load_error_);
    if (!digit_) {
        message = MissingSheetMessage;
        return false;
    }

    // The merge, in the order the slots are given out.
    int next = MergeDibPalette(color_table_, *piece_, FirstSlot, SlotCount, 0);
    piece_->ReplaceColor(0, 0, 0, 15);
    piece_->ReplaceColor(136, 255, 8, 0);
    next = MergeDibPalette(color_table_, *board_, FirstSlot, SlotCount, next - FirstSlot);
    next = MergeDibPalette(color_table_, *tile_, FirstSlot, SlotCount, next - FirstSlot);
    MergeDibPalette(color_table_, *digit_, FirstSlot, SlotCount, next - FirstSlot);
    digit_->ReplaceColor(0, 0, 0, 15);
    digit_->ReplaceColor(192, 192, 192, 0);

    // Board colours from the uncentred layout: the average of the face just
    // inside the origin, its two-thirds shade, and the colours at the corner.
    // Reads outside the picture are skipped (the slot keeps its colour).
    const DesignLayout& plain = design.layouts[size_index];
    const int b = 4 * size_index + 10, ox = plain.Value(9), oy = plain.Value(10);
    long sum[3] = {0, 0, 0};
    int count = 0;
    for (int y = oy + 1; y <= oy + b; ++y)
        for (int x = ox + 1; x <= ox + b; ++x) {
            RGBQUAD c;
            if (!board_->GetPixelColor(x, y, c)) continue;
            sum[0] += c.rgbRed;
            sum[1] += c.rgbGreen;
            sum[2] += c.rgbBlue;
            ++count;
        }
    if (count == b * b) {
        const long area = static_cast<long>(b) * b;
        color_table_[12] = RGBQUAD{static_cast<uint8_t>(sum[2] / area), static_cast<uint8_t>(sum[1] / area),
                                   static_cast<uint8_t>(sum[0] / area), 0};
        color_table_[11] =
            RGBQUAD{static_cast<uint8_t>((2 * sum[2] / area) / 3), static_cast<uint8_t>((2 * sum[1] / area) / 3),
                    static_cast<uint8_t>((2 * sum[0] / area) / 3), 0};
    }
    RGBQUAD c;
    if (board_->GetPixelColor(ox - 1, oy - 1, c)) color_table_[10] = c;
    if (board_->GetPixelColor(ox, oy, c)) color_table_[13] = c;
    color_table_[10].rgbReserved = color_table_[13].rgbReserved = 0;

    for (CDib* dib : {board_.get(), tile_.get(), piece_.get(), digit_.get()})
        std::memcpy(dib->Colors(), color_table_, sizeof color_table_);
    message.clear();
    return true;
}

void LayoutStands(const DesignLayout& current, int g, bool normal, StandRect stands[16]) {
    for (int s = 0; s < 2; ++s) {
        const int x = current.Value(s == 0 ? 11 : 13), y = current.Value(s == 0 ? 12 : 14);
        const int side = normal ? s : 1 - s;
        StandRect* r = stands + side * 8;
        r[0] = StandRect{x, y, x + 4 * g, y + 5 * g};
        for (int j = 1; j <= 7; ++j) {
            const int row = s == 0 ? 3 - j / 2 : j / 2;
            const int top = y + g / 2 + row * g;
            int left, width;
            if (j == 1) {
                left = x + g / 4;
                width = 14 * g / 4;
            } else {
                left = (j & 1) == s ? x + 2 * g : x + g / 4;
                width = 7 * g / 4;
            }
            r[j] = StandRect{left, top, left + width, top + g};
        }
    }
}

void ComposeBoard(CDib& back, const ViewPictures& pictures, const DesignLayout& l, int size_index, const uint8_t* ban,
                  bool normal) {
    const CDib* board = pictures.Board();
    const CDib* tile = pictures.Tile();
    const CDib* piece = pictures.Pieces();
    if (!board || !tile || !piece || !ban) return;
    back.TileBlt(0, 0, back.Width(), back.Height(), *tile);
    back.Blt(l.Value(5), l.Value(6), board->Width(), board->Height(), *board, 0, 0);

    const int g = ViewPictures::PieceSize(size_index);
    const int w = l.Value(7), h = l.Value(8), X = l.Value(9), Y = l.Value(10);
    for (int rank = 1; rank <= 9; ++rank)
        for (int file = 1; file <= 9; ++file) {
            const int x = normal ? X + w * (9 - file) : X + w * (file - 1);
            const int y = normal ? Y + h * (rank - 1) : Y + h * (9 - rank);
            Restore(back, *board, l, x, y, w, h);
            int code = ban[rank * 16 + file];
            if (code == 0) continue;
            if (!normal) code ^= 0x10;
            back.TransBlt(x + (w - g) / 2, y + (h - g) / 2, g, g, *piece, (code & 15) * g, (code >> 4) * g);
        }

    StandRect stands[16];
    LayoutStands(l, g, normal, stands);
    for (int side = 0; side < 2; ++side) {
        const StandRect* r = stands + side * 8;
        Restore(back, *board, l, r[0].left, r[0].top, r[0].Width(), r[0].bottom - r[0].top);
        const bool bottom = (side == 0) == normal;
        for (int j = 1; j <= 7; ++j) {
            const int c = ban[j * 16 + 11 + side];
            if (c <= 0) continue;
            const int L = r[j].left, T = r[j].top, S = r[j].Width(), sy = bottom ? 0 : g;
            if (c == 1) {
                back.TransBlt(L + S / 2 - g / 2, T, g, g, *piece, j * g, sy);
            } else if (c == 2 && j == 1) {
                back.TransBlt(L + S / 2 - g, T, g, g, *piece, j * g, sy);
                back.TransBlt(L + S / 2, T, g, g, *piece, j * g, sy);
            } else {
                const int step = (S - g) / (c - 1);
                for (int k = 0; k < c; ++k) back.TransBlt(L + k * step, T, g, g, *piece, j * g, sy);
            }
        }
    }
    std::memcpy(back.Colors(), pictures.ColorTable(), 256 * sizeof(RGBQUAD));
}
