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
    // outside the list counts as a missing piece sheet.
    bool Load(const std::string& install_folder, const DesignSet& designs, const DesignData& design, int piece_set,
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

// Composes the back buffer as the view does after a resize: background tile,
// layout picture at its centring offset, every square and both stands of the
// board image (176 bytes, cell = rank * 16 + file, hands in columns 11 and 12
// of rows 1..7), then the shared colour table.
void ComposeBoard(CDib& back, const ViewPictures& pictures, const DesignLayout& current, int size_index,
                  const uint8_t* ban, bool normal);
