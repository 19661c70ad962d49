// Request conversion between the user interface's board image and the engine
// position, the 32-bit packed move, and the reply encodings.
//
// The user interface keeps its own model of a game (GuiKoma codes, a 176-byte
// board image of 11 rows by 16 columns, cell rank * 16 + file).  An
// EngineRequest carries that image and the history as GuiMove records; the
// engine converts them here on entry and answers in the interface's
// coordinates and codes.
#pragma once

#include <cstdint>

#include "engine/board/kyokumen.h"
#include "engine/board/sashite.h"

// ---------------------------------------------------------------------------
// GuiKoma: 1 pawn, 2 lance, 3 knight, 4 silver, 5 gold, 6 bishop, 7 rook,
// 8 king; promoted = kind + 8 (9, 10, 11, 12, 14, 15; 13 is no piece);
// +0x10 for gote's pieces.
using GuiKoma = std::uint8_t;

constexpr GuiKoma GuiGoteBit = 0x10;

// GuiKoma -> KomaCode (table by g & 0xf, owner bit from g & 0x10); 0 stays 0.
KomaCode GuiToEngineKoma(int g);
// KomaCode -> GuiKoma; codes that have no GuiKoma give 0.
GuiKoma EngineToGuiKoma(int c);

// ---------------------------------------------------------------------------
// Board image (the Banmen board).
constexpr int GuiBanSize = 176;
// Cell of square (file x, rank y) in the image.
constexpr int GuiBanCell(int x, int y) { return y * 16 + x; }
// Hand count cell of GuiKoma kind g (1..7) for side (0 sente, 1 gote).
constexpr int GuiHandCell(int side, int g) { return g * 16 + 11 + side; }
// Piece box cell of GuiKoma kind g (1..8).
constexpr int GuiBoxCell(int g) { return g * 16 + 13; }
constexpr std::uint8_t GuiBorder = 0xff;

// ---------------------------------------------------------------------------
// GuiMove: the 8-byte history record of an EngineRequest.
struct GuiMove {
    std::uint8_t from_x;  // file 1..9; 0 for a drop
    std::uint8_t from_y;  // rank; for a drop the GuiKoma kind
    std::uint8_t to_x;
    std::uint8_t to_y;
    std::uint8_t koma;      // moving piece's GuiKoma (gote bit), before promotion
    std::uint8_t captured;  // captured piece's GuiKoma, 0 none
    std::uint8_t promote;   // 1 promotes
    std::uint8_t valid;     // 1 a move, 0 ends the list
};
static_assert(sizeof(GuiMove) == 8);

// EngineRequest: request and reply block of every engine entry.  The layout
// follows the interface's block; with 64-bit pointers the block is 240 bytes.
struct EngineRequest {
    int start_time;                // in: millisecond clock when the request was made
    int mochi;                     // in: main time left, 1/100 s
    int byou;                      // in: byoyomi, 1/100 s
    int periods;                   // in: 60-second periods (not used by the engine)
    int tesuu;                     // in: move number
    int teban;                     // in: side to move of the board image
    int level;                     // in: computer level 0..6
    int tsume_index;               // in: mate-solving entry only
    int senkei;                    // in/out: strategy number
    int yosoku;                    // in: think-ahead flag; out: predicted reply
    int kifu_count;                // in: history records to walk back
    GuiMove* kifu;                 // in: history, newest first, ended by valid 0
    std::uint8_t ban[GuiBanSize];  // in: board image
    std::uint8_t reply[8];         // out: the answer move
};

// ---------------------------------------------------------------------------
// PackedMove: an engine move in 32 bits.
//   bits  0-3   from_x (0 for a drop)
//   bits  4-7   from_y (0 for a drop)
//   bits  8-11  to_x
//   bits 12-15  to_y
//   bits 16-22  my_koma (with its owner bit)
//   bits 23-29  his_koma (0 for a drop)
//   bits 30-31  promote (0 for a drop)
// 0xFFFFFFFE is a pass.
using PackedMove = std::uint32_t;

constexpr PackedMove PackedMovePass = 0xFFFFFFFEu;

PackedMove PackSashite(const Sashite& s);
// Unpacks on the position the move is to be made in: piece indexes come from
// the board (a drop takes the top of its kind's hand stack; when neither hand
// holds the kind, my_number is 40; a board move with a square off the board
// gets 40 for both).  Links, flags and offer are cleared.
void UnpackSashite(const Kyokumen& k, PackedMove p, Sashite* s);

constexpr int PackedFromX(PackedMove p) { return p & 0xf; }
constexpr int PackedFromY(PackedMove p) { return (p >> 4) & 0xf; }
constexpr int PackedToX(PackedMove p) { return (p >> 8) & 0xf; }
constexpr int PackedToY(PackedMove p) { return (p >> 12) & 0xf; }
constexpr int PackedMyKoma(PackedMove p) { return (p >> 16) & 0x7f; }
constexpr int PackedHisKoma(PackedMove p) { return (p >> 23) & 0x7f; }
constexpr int PackedPromote(PackedMove p) { return (p >> 30) & 0x3; }

// ---------------------------------------------------------------------------
// Board image -> engine position.  Returns 0, or -1 (with a debug line) when
// the board does not fit the piece slots: two kings of one side, more pieces
// of a kind on the board, or on the board and in the hands, than the game
// has, or an unpromoted knight, lance or pawn on a rank from which it could
// never move, or two unpromoted pawns of one side on a file, or a side to
// move other than 0 and 1.  On -1 *k is left exactly
// as it was: a half-built position is never handed out.
int SetKyokumenFromGui(Kyokumen* k, const std::uint8_t* ban, int side);

// Engine position -> board image: squares, both hands, the piece box (slots
// not in play, a missing king in row 8) and the border.  Feeding the result
// to SetKyokumenFromGui gives the same position up to the piece indexes.
void SetGuiFromKyokumen(const Kyokumen& k, std::uint8_t* ban);
// Fills a request's board image and side to move from the position.
void SetEngineRequestPosition(EngineRequest* r, const Kyokumen& k);

// A history record -> the engine move, on the position after that move, so
// that UndoSashite with it restores the position before the move.  Returns 0,
// or -1 (then *s is a pass) when the record's squares are off the board or
// the record does not fit the position: its piece is not the side not to
// move's piece on the destination, a board move's origin is occupied, or the
// captured piece is not an opponent's piece whose kind the mover holds.
int SetSashiteFromGui(const Kyokumen& after, const GuiMove& g, Sashite* s);

// An engine move -> a history record (valid 1); for tests and callers that
// build requests from engine positions.  A pass gives valid 0.
GuiMove SashiteToGuiMove(const Sashite& s);

// ---------------------------------------------------------------------------
// Replies.
// The 8-byte reply of a chosen move; teban is the request's side to move.
// Bytes 4 and 5 are left as they were.
void SetReplyFromSashite(const Sashite& m, int teban, std::uint8_t* reply);
// The predicted reply as the interface stores it: bits 0-3 from-file (drop:
// 11 + side of the reply), 4-7 from-rank (drop: GuiKoma kind), 8-11 to-file,
// 12-15 to-rank, bit 16 promote.  after is the position after the chosen
// move (its side to move plays the reply).  A pass gives 0.
int EncodeYosoku(const Kyokumen& after, PackedMove p);
