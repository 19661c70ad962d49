// Banmen: the user interface's own position (side to move, handicap code and a
// 176-byte board image with both hands and the piece box), with the rules of
// play that work on it.
//
// Board image: 11 rows x 16 columns, cell (row r, column c) = byte r*16 + c.
//   rows 1..9, columns 1..9   squares: row = rank (rank 1 is gote's back row),
//                             column = file; a GuiKoma byte, 0 empty
//   rows 1..7, column 11/12   sente's/gote's hand: count of kind r (1 pawn..7 rook)
//   row 8, columns 11/12      kings in hand (only board editing puts one there)
//   rows 1..8, column 13      piece box: pieces of kind r in neither board nor hand
//   everything else           border, 0xff
#pragma once

#include <cstdint>
#include <string>

#include "records/kifu_move.h"

class KifuOutStream;

// Teaiwari codes: bits name pieces removed from the even start.
enum Teaiwari : int {
    Hirate = 0,
    KyoOchi = 1,
    KakuOchi = 256,
    HishaOchi = 512,
    HikyoOchi = 513,
    NimaiOchi = 768,
    YonmaiOchi = 771,
    RokumaiOchi = 783,
    HachimaiOchi = 831,
    JumaiOchi = 1023,
    TsumeShogi = 1024,
    OtherPosition = 0x8000,
};
bool IsNamedHandicap(int code);

// Pieces of each kind in the set, by kind 0..8 (king 2).
inline constexpr int SetCount[9] = {0, 18, 4, 4, 4, 4, 2, 2, 2};
// MaxKomaCount: the same for kinds 0..7.
inline constexpr int MaxKomaCount[8] = {0, 18, 4, 4, 4, 4, 2, 2};

// Every caller of the generator passes a buffer of this many entries.
inline constexpr int MoveBufferSize = 600;

inline constexpr int BoardBytes = 176;
inline constexpr int BanmenImageBytes = 184;

class Banmen {
public:
    Banmen() { Init(Hirate); }

    int Init(int code);
    void Copy(const Banmen& other) { *this = other; }
    // Loads from a 184-byte image: side (int32 LE), code (int32 LE), board.
    void Set(const void* image);
    // The same image written out.
    void Get(void* image) const;

    int DoMove(const KifuMove& move, int strict);
    int UndoMove(const KifuMove& move);
    void SwapSides();
    void BoardToHand(int side);
    void HandToHand(int side);
    int FillKomaBox();
    int DetectHandicap();

    // Move rules.
    int CompleteMove(KifuMove& move) const;
    int IsLegalMove(const KifuMove& move, int strict) const;
    // Pseudo-legal moves of the side to move passing the filters (255 = any),
    // written into out; never more than capacity entries.
    int GenerateMoves(KifuMove* out, int capacity, int from_file, int from_rank, int to_file, int to_rank, int piece,
                      int captured, int promote) const;
    int GenerateMoves(KifuMove* out, int from_file = 255, int from_rank = 255, int to_file = 255, int to_rank = 255,
                      int piece = 255, int captured = 255, int promote = 255) const {
        return GenerateMoves(out, MoveBufferSize, from_file, from_rank, to_file, to_rank, piece, captured, promote);
    }
    int IsInCheck(int side) const;
    int IsUchifuzume(const KifuMove& drop) const;
    int HasLegalMove() const;
    int IsValidForPlay() const;

    // True when no kind has more pieces on the board and in the hands than the
    // set holds and no square holds a code that is no piece.  Positions read
    // from files are refused unless this holds, so the generator's buffer is
    // always large enough.
    bool IsPlausible() const;

    // Notation (records/notation.cpp), UTF-8.
    int MoveText(const KifuMove& move, std::string& out, const KifuMove* previous) const;
    int MoveTextOf(const KifuMove& move, std::string& out, int prev_to_file, int prev_to_rank) const;

    // Repetition key (records/kifu_list.cpp).
    void PositionKey(std::uint32_t out[2]) const;

    // The position blocks of the record formats (records/*_format.cpp).
    void WriteKif(KifuOutStream& out) const;
    void WriteCsa(KifuOutStream& out) const;
    void WriteQkr(KifuOutStream& out) const;

    // A text picture of the position (for diagnostics).
    std::string Dump() const;

    // Accessors.
    int side() const { return side_; }
    void set_side(int s) { side_ = s; }
    int code() const { return code_; }
    void set_code(int c) { code_ = c; }
    std::uint8_t& cell(int file, int rank) { return board_[rank * 16 + file]; }
    std::uint8_t cell(int file, int rank) const { return board_[rank * 16 + file]; }
    std::uint8_t& square(int file, int rank) { return board_[rank * 16 + file]; }
    std::uint8_t square(int file, int rank) const { return board_[rank * 16 + file]; }
    // Hand count of kind (1..8) of side (0 sente, 1 gote).
    std::uint8_t& hand(int side, int kind) { return board_[kind * 16 + 11 + side]; }
    std::uint8_t hand(int side, int kind) const { return board_[kind * 16 + 11 + side]; }
    std::uint8_t& box(int kind) { return board_[kind * 16 + 13]; }
    std::uint8_t box(int kind) const { return board_[kind * 16 + 13]; }
    const std::uint8_t* board() const { return board_; }
    std::uint8_t* board() { return board_; }

    bool operator==(const Banmen&) const = default;

private:
    int side_ = 0;
    int code_ = 0;
    std::uint8_t board_[BoardBytes] = {};
};

// The even start position, with borders.
const Banmen& HirateBanmen();

// Byte offset of a cell in the board image; true when (file, rank) is a square.
inline bool OnBoard(int file, int rank) { return file >= 1 && file <= 9 && rank >= 1 && rank <= 9; }
