// The pictures the board view draws with, for one design, piece set and
// board size: choosing the layout for a client size, loading the layout
// picture, background tile, piece sheet and clock sheet, merging their
// colours into the view's one 256-colour table, and composing the board and
// the stands into the 8-bit back buffer.
//
// Slots of the shared table: 0..7 and 248..255 the fixed colours, 10..13 the
// board colours derived from the layout picture, 15 black, 16..239 the
// pictures' colours; transparent pixels of the piece and clock sheets are 0.
#pragma once

#include <memory>
#include <string>

#include "app/design_data.h"
#include "app/dib.h"

// Whether a picture name from the design file names a file right in the
// bitmaps folder: not empty, no path separator ('/' or '\\') and no "..".
bool IsPlainPictureName(const std::string& name);
// Reads the picture name from the folder (with its trailing "/"); null when
// the name is not a plain one or the file does not load, with why naming the
// file and the reason.  Every picture the design file names is read here.
std::unique_ptr<CDib> LoadDesignPicture(const std::string& folder, const std::string& name, std::string& why);

struct StandRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
};

class ViewPictures {
public:
    static constexpr int FirstSlot = 16;
    static constexpr int SlotCount = 224;

    // Piece size of board size n: 8n + 24.
    static int PieceSize(int size_index) { return 8 * size_index + 24; }

    // Takes the design at design_setting (set back to 0, and the first design
    // taken, when the list is shorter); chooses the largest size whose
    // smallest client size fits width x height (else 0) and copies it into
    // the design's current layout, centred: fields 5 and 6 of the copy become
    // the offsets of the layout picture.  Null when there are no designs.
    static DesignData* ChooseLayout(DesignSet& designs, int& design_setting, int width, int height, int& size_index);

    // Loads the four pictures of the design's current size and merges their
    // colours.  On failure message holds the text to show, the picture that
    // failed is null and LoadError() says which file and why.  A piece set
    // outside the list is set back to 0 and the first set taken; an empty
    // list counts as a missing piece sheet.
    bool Load(const std::string& install_folder, const DesignSet& designs, const DesignData& design, int& piece_set,
              int size_index, std::string& message);
    // Why the last Load failed ("tile.bmp: byte 0: not a BMP file (no
    // \"BM\")"); empty after a Load that succeeded.
    const std::string& LoadError() const { return load_error_; }

    const RGBQUAD* ColorTable() const { return color_table_; }
    RGBQUAD* ColorTable() { return color_table_; }
    const CDib* Board() const { return board_.get(); }
    const CDib* Tile() const { return tile_.get(); }
    const CDib* Pieces() const { return piece_.get(); }
    const CDib* Digits() const { return digit_.get(); }

private:
    std::unique_ptr<CDib> board_, tile_, piece_, digit_;
    RGBQUAD color_table_[256] = {};
    std::string load_error_;
};

// The stand rectangles of the current layout (index side * 8: [0] the whole
// stand, [1..7] the slot of each kind); the side at the bottom (sente in the
// normal orientation) uses the first stand.
void LayoutStands(const DesignLayout& current, int piece_size, bool normal, StandRect stands[16]);

// Top-left corner of the square of file and rank (1..9) in the current
// layout: file 9, rank 1 at the board origin in the normal orientation.
void SquareTopLeft(const DesignLayout& current, int file, int rank, bool normal, int& x, int& y);

// Copies an area of the back buffer from the layout picture at the same
// place less the centring offset (fields 5 and 6 of the current layout).
void RestoreArea(CDib& back, const CDib& board, const DesignLayout& current, int x, int y, int width, int height);

// Board-image codes as the view shows them: a board cell's code (turned with
// 0x10 when the board is reversed, the blank piece in column 13 in a
// blindfold game at level 0, nothing at a higher level) and a hand's sheet
// column and count.  blind_level -1: not a blindfold game.
int ShownBoardCode(int code, bool normal, int blind_level);
void ShownHand(int kind, int count, int blind_level, int& column, int& shown);

// The piece image of a shown code (column code & 15, row code >> 4) centred
// in the square at (x, y); nothing for 0.
void DrawSquarePiece(CDib& back, const CDib& sheet, const DesignLayout& current, int piece_size, int x, int y,
                     int code);
// count pieces of one sheet column and row in a stand slot: one centred, two
// pawns side by side in the middle, else spread from the left edge to the
// right edge.
void DrawStandPieces(CDib& back, const CDib& sheet, const StandRect& slot, int piece_size, int kind, int column,
                     int row, int count);

// Every square and both stands of the board image (176 bytes, cell = rank *
// 16 + file, hands in columns 11 and 12 of rows 1..7), each area restored
// first, into the back buffer.
void DrawPosition(CDib& back, const ViewPictures& pictures, const DesignLayout& current, int size_index,
                  const uint8_t* ban, bool normal, int blind_level = -1);

// The background tile over the whole back buffer and the layout picture at
// its centring offset (nothing of a picture that is missing).
void ComposeBackground(CDib& back, const ViewPictures& pictures, const DesignLayout& current);

// Composes the back buffer with the board as the view does after a resize:
// ComposeBackground, DrawPosition, then the shared colour table.
void ComposeBoard(CDib& back, const ViewPictures& pictures, const DesignLayout& current, int size_index,
                  const uint8_t* ban, bool normal);
