/*
 * Loads the pictures of a board design, merges their colours into one table and composes the board
 * from them. ViewPictures::ChooseLayout has to run first: it picks the size and writes the centred
 * positions to the design's current layout, which Load and the drawing functions read. Load then
 * fills the four pictures and the colour table. ComposeBoard lays the tile and the board picture,
 * lets DrawPosition draw squares and stands over them, and gives the back picture the same colour
 * table, so that pixel indices mean the same colours throughout.
 */
#include "app/view_pictures.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/file.h"

namespace {

const char MissingLayoutMessage[] =
    "必要なビットマップファイルが読み込めません。\nbitmaps\\ 以下のファイルが壊れている可能性があります。";
const char MissingSheetMessage[] =
    "必要なビットマップファイルが読み込めません。\nbitmaps フォルダ以下が壊れている可能性があります。";

}  // namespace

// An empty name would make the path the folder itself. The test for ".." also turns away a name
// such as "a..b.bmp".
bool IsPlainPictureName(const std::string& name) {
    return !name.empty() && name.find_first_of("/\\") == std::string::npos && name.find("..") == std::string::npos;
}

// The folder must end in a slash, as the name is simply appended. On failure the result is null
// and why holds the reason; on success why is left as it was, so Load clears it beforehand.
std::unique_ptr<CDib> LoadDesignPicture(const std::string& folder, const std::string& name, std::string& why) {
    if (!IsPlainPictureName(name)) {
        why = name + ": not a plain file name in the bitmaps folder";
        return nullptr;
    }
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

DesignData* ViewPictures::ChooseLayout(DesignSet& designs, int& design_setting, int width, int height,
                                       int& size_index) {
    // An unknown design number is set back to 0 in the caller's setting too; null comes back if
    // design 0 does not exist either.
    DesignData* d = designs.Design(design_setting);
    if (!d) {
        design_setting = 0;
        d = designs.Design(0);
    }
    if (!d) return nullptr;
    size_index = 0;
    // From the last size down, the first whose values 5 and 6 fit the window wins; if none fits,
    // size 0 stays.
    for (int n = DesignData::SizeCount - 1; n >= 0; --n) {
        if (d->layouts[n].Value(5) <= width && d->layouts[n].Value(6) <= height) {
            size_index = n;
            break;
        }
    }
    DesignLayout& c = d->current;
    // Copied afresh at each call, because the steps below shift the copy; design.layouts keeps the
    // unshifted values.
    c = d->layouts[size_index];
    // Half of the space left over: a width of 1000 with value 3 at 800 gives dx 100. It is
    // negative when the window is smaller.
    const int dx = (width - c.Value(3)) / 2, dy = (height - c.Value(4)) / 2;
    for (int k : {9, 11, 13, 17, 19, 23, 25, 29}) c.SetValue(k, c.Value(k) + dx);
    for (int k : {10, 12, 14, 18, 20, 24, 26, 30}) c.SetValue(k, c.Value(k) + dy);
    // From here on values 5 and 6 of the current layout are the board picture's offset in the
    // window, no longer the size limits tested above. RestoreArea and ComposeBackground depend on
    // this.
    c.SetValue(5, dx);
    c.SetValue(6, dy);
    return d;
}

// On false, message is the text for the user and load_error_ the exact reason. Pictures loaded
// before the failure have already replaced the old ones, while the colour table is still
// untouched.
bool ViewPictures::Load(const std::string& install_folder, const DesignSet& designs, const DesignData& design,
                        int& piece_set, int size_index, std::string& message) {
    if (size_index < 0 || size_index >= DesignData::SizeCount) size_index = 0;
    const DesignLayout& layout = design.current;
    const std::string folder = install_folder + "bitmaps/";
    load_error_.clear();
    board_ = LoadDesignPicture(folder, layout.layout_picture, load_error_);
    if (!board_) {
        message = MissingLayoutMessage;
        return false;
    }
    tile_ = LoadDesignPicture(folder, design.background, load_error_);
    if (!tile_) {
        message = MissingLayoutMessage;
        return false;
    }
    // An unknown piece set becomes 0 in the caller's variable as well.
    if (!designs.PieceSetFile(piece_set)) piece_set = 0;
    const std::string* set = designs.PieceSetFile(piece_set);
    piece_.reset();
    if (set) {
        char size[8];
        // The piece size is part of the file name: a size of 32 adds "32.bmp" to the name of the
        // set.
        std::snprintf(size, sizeof size, "%02d", PieceSize(size_index));
        piece_ = LoadDesignPicture(folder, *set + size + ".bmp", load_error_);
    } else {
        load_error_ = "the list of piece sets is empty";
    }
    if (!piece_) {
        message = MissingSheetMessage;
        return false;
    }
    digit_ = LoadDesignPicture(folder, layout.clock_picture, load_error_);
    if (!digit_) {
        message = MissingSheetMessage;
        return false;
    }

    // The merge, in the order the slots are given out.
    int next = MergeDibPalette(color_table_, *piece_, FirstSlot, SlotCount, 0);
    piece_->ReplaceColor(0, 0, 0, 15);
    piece_->ReplaceColor(136, 255, 8, 0);
    // The merge returns a slot number but takes the number of slots already used, hence the
    // subtraction of FirstSlot. The pieces come first, so the later pictures get what is left.
    next = MergeDibPalette(color_table_, *board_, FirstSlot, SlotCount, next - FirstSlot);
    next = MergeDibPalette(color_table_, *tile_, FirstSlot, SlotCount, next - FirstSlot);
    MergeDibPalette(color_table_, *digit_, FirstSlot, SlotCount, next - FirstSlot);
    digit_->ReplaceColor(0, 0, 0, 15);
    digit_->ReplaceColor(192, 192, 192, 0);

    // Board colours from the uncentred layout: the average of the face just
    // inside the origin, its two-thirds shade, and the colours at the corner.
    // The positions come from the design file: a read outside the picture is
    // not made (the slot keeps its colour), and so is the average of a face
    // block that does not lie wholly inside.
    const DesignLayout& plain = design.layouts[size_index];
    // The side of the sampled block grows with the size: 10, 14, 18 for sizes 0, 1, 2.
    const int b = 4 * size_index + 10;
    // The unshifted layout is needed because these are positions in the board picture, not in the
    // window. 64 bits keep ox + b from overflowing.
    const int64_t ox = plain.Value(9), oy = plain.Value(10);
    auto inside = [this](int64_t x, int64_t y) {
        return x >= 0 && y >= 0 && x < board_->Width() && y < board_->Height();
    };
    // Two opposite corners inside mean that the whole block is inside.
    if (inside(ox + 1, oy + 1) && inside(ox + b, oy + b)) {
        long sum[3] = {0, 0, 0};
        for (int y = 1; y <= b; ++y)
            for (int x = 1; x <= b; ++x) {
                RGBQUAD c{};
                board_->GetPixelColor(static_cast<int>(ox + x), static_cast<int>(oy + y), c);
                sum[0] += c.rgbRed;
                sum[1] += c.rgbGreen;
                sum[2] += c.rgbBlue;
            }
        const long area = static_cast<long>(b) * b;
        color_table_[12] = RGBQUAD{static_cast<uint8_t>(sum[2] / area), static_cast<uint8_t>(sum[1] / area),
                                   static_cast<uint8_t>(sum[0] / area), 0};
        // Two thirds of the average: a channel averaging 150 becomes 100.
        color_table_[11] =
            RGBQUAD{static_cast<uint8_t>((2 * sum[2] / area) / 3), static_cast<uint8_t>((2 * sum[1] / area) / 3),
                    static_cast<uint8_t>((2 * sum[0] / area) / 3), 0};
    }
    RGBQUAD c;
    if (inside(ox - 1, oy - 1) && board_->GetPixelColor(static_cast<int>(ox - 1), static_cast<int>(oy - 1), c))
        color_table_[10] = c;
    if (inside(ox, oy) && board_->GetPixelColor(static_cast<int>(ox), static_cast<int>(oy), c)) color_table_[13] = c;
    color_table_[10].rgbReserved = color_table_[13].rgbReserved = 0;

    for (CDib* dib : {board_.get(), tile_.get(), piece_.get(), digit_.get()})
        std::memcpy(dib->Colors(), color_table_, sizeof color_table_);
    message.clear();
    return true;
}

// s is the place on the screen, side the owner; with normal false they are swapped. The owner's
// eight entries start at side * 8: first the whole stand, then the slots for kinds 1 to 7.
void LayoutStands(const DesignLayout& current, int g, bool normal, StandRect stands[16]) {
    for (int s = 0; s < 2; ++s) {
        const int x = current.Value(s == 0 ? 11 : 13), y = current.Value(s == 0 ? 12 : 14);
        const int side = normal ? s : 1 - s;
        StandRect* r = stands + side * 8;
        r[0] = StandRect{x, y, x + 4 * g, y + 5 * g};
        for (int j = 1; j <= 7; ++j) {
            // At place 0 kind 1 has the lowest row, 3, and kinds 6 and 7 the top row, 0. Place 1
            // runs the other way, and its left and right slots are exchanged too, so it looks like
            // place 0 turned round.
            const int row = s == 0 ? 3 - j / 2 : j / 2;
            const int top = y + g / 2 + row * g;
            int left, width;
            if (j == 1) {
                // Kind 1 has a row to itself: with g 32 its slot is 112 wide, the others 56.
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

void SquareTopLeft(const DesignLayout& l, int file, int rank, bool normal, int& x, int& y) {
    // Seen normally, file 9 is at the left and rank 1 at the top: file 7 lies two squares from the
    // left edge, or six with the board turned.
    x = l.Value(9) + l.Value(7) * (normal ? 9 - file : file - 1);
    y = l.Value(10) + l.Value(8) * (normal ? rank - 1 : 9 - rank);
}

void RestoreArea(CDib& back, const CDib& board, const DesignLayout& l, int x, int y, int w, int h) {
    // Window coordinates become board picture coordinates by taking off the offset, so l must be
    // the current layout from ChooseLayout.
    back.Blt(x, y, w, h, board, x - l.Value(5), y - l.Value(6));
}

int ShownBoardCode(int code, bool normal, int blind_level) {
    if (code == 0) return 0;
    // A turned board swaps the facing of the pieces, so 0x13 is shown as 3.
    if (!normal) code ^= 0x10;
    if (blind_level > 0) return 0;
    // Level 0 hides the kind but keeps the owner: 0x13 becomes 0x1D. A level above 0 shows
    // nothing, one below 0 the real piece.
    if (blind_level == 0) return (code & 0x10) | 13;  // the blank piece, the owner's row
    return code;
}

void ShownHand(int kind, int count, int blind_level, int& column, int& shown) {
    column = blind_level == 0 ? 13 : kind;
    // Above 0, one piece of the kind is shown whatever is held, even when the count is 0.
    shown = blind_level > 0 ? 1 : count;
}

void DrawSquarePiece(CDib& back, const CDib& sheet, const DesignLayout& l, int g, int x, int y, int code) {
    if (code == 0) return;
    // The low four bits are the column in the sheet, the next bit the row: 0x1D is column 13, row
    // 1. The piece is centred in its square.
    back.TransBlt(x + (l.Value(7) - g) / 2, y + (l.Value(8) - g) / 2, g, g, sheet, (code & 15) * g, (code >> 4) * g);
}

void DrawStandPieces(CDib& back, const CDib& sheet, const StandRect& slot, int g, int kind, int column, int row,
                     int count) {
    if (count <= 0) return;
    const int L = slot.left, T = slot.top, S = slot.Width(), sx = column * g, sy = row * g;
    if (count == 1) {
        back.TransBlt(L + S / 2 - g / 2, T, g, g, sheet, sx, sy);
    } else if (count == 2 && kind == 1) {
        back.TransBlt(L + S / 2 - g, T, g, g, sheet, sx, sy);
        back.TransBlt(L + S / 2, T, g, g, sheet, sx, sy);
    } else {
        // Overlapped to fit the slot: width 56, g 32 and three pieces give a step of 12, and the
        // last one ends at 24 + 32 = 56. Rounding down keeps it within the right edge.
        const int step = (S - g) / (count - 1);
        for (int k = 0; k < count; ++k) back.TransBlt(L + k * step, T, g, g, sheet, sx, sy);
    }
}

void DrawPosition(CDib& back, const ViewPictures& pictures, const DesignLayout& l, int size_index, const uint8_t* ban,
                  bool normal, int blind_level) {
    const CDib* board = pictures.Board();
    const CDib* piece = pictures.Pieces();
    if (!board || !piece || !ban) return;
    const int g = ViewPictures::PieceSize(size_index);
    for (int rank = 1; rank <= 9; ++rank)
        for (int file = 1; file <= 9; ++file) {
            int x, y;
            SquareTopLeft(l, file, rank, normal, x, y);
            // The board is put back before the piece is drawn, so the last position need not be
            // known. The squares are in ban at rank * 16 + file.
            RestoreArea(back, *board, l, x, y, l.Value(7), l.Value(8));
            DrawSquarePiece(back, *piece, l, g, x, y, ShownBoardCode(ban[rank * 16 + file], normal, blind_level));
        }
    StandRect stands[16];
    LayoutStands(l, g, normal, stands);
    for (int side = 0; side < 2; ++side) {
        const StandRect* r = stands + side * 8;
        RestoreArea(back, *board, l, r[0].left, r[0].top, r[0].Width(), r[0].bottom - r[0].top);
        // The sheet row follows the facing on the screen: side 0 uses row 0 normally and row 1 on
        // a turned board.
        const int row = (side == 0) == normal ? 0 : 1;
        for (int j = 1; j <= 7; ++j) {
            int column, count;
            // The count of kind j is in ban at j * 16 + 11 for side 0 and one further for side 1,
            // beyond the nine files of the row.
            ShownHand(j, ban[j * 16 + 11 + side], blind_level, column, count);
            DrawStandPieces(back, *piece, r[j], g, j, column, row, count);
        }
    }
}

void ComposeBackground(CDib& back, const ViewPictures& pictures, const DesignLayout& l) {
    // The tile covers the whole back picture, so it must come before the board.
    if (const CDib* tile = pictures.Tile()) back.TileBlt(0, 0, back.Width(), back.Height(), *tile);
    if (const CDib* board = pictures.Board())
        back.Blt(l.Value(5), l.Value(6), board->Width(), board->Height(), *board, 0, 0);
}

void ComposeBoard(CDib& back, const ViewPictures& pictures, const DesignLayout& l, int size_index, const uint8_t* ban,
                  bool normal) {
    if (!pictures.Board() || !pictures.Tile() || !pictures.Pieces() || !ban) return;
    ComposeBackground(back, pictures, l);
    DrawPosition(back, pictures, l, size_index, ban, normal);
    std::memcpy(back.Colors(), pictures.ColorTable(), 256 * sizeof(RGBQUAD));
}
