// refshogi: a plain reference move generator, written from the rules of
// shogi for testing.  Every legal move is generated, non-promotions included;
// a pawn drop that mates is not legal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace refshogi {

// Piece types; a gote piece is the negated value on the board.
enum Type : int {
    Empty = 0,
    Pawn = 1,
    Lance,
    Knight,
    Silver,
    Gold,
    Bishop,
    Rook,
    King,
    ProPawn = 9,
    ProLance,
    ProKnight,
    ProSilver,
    Horse = 14,
    Dragon,
};
constexpr int Promote = 8;  // Pawn + 8 == ProPawn, ..., Rook + 8 == Dragon

struct Move {
    int from = -1;  // square index, -1 for a drop
    int to = 0;
    int piece = 0;  // the moving or dropped type (unsigned, before the move)
    bool promote = false;
    int captured = 0;  // signed board value taken
};

// Squares: index (file - 1) * 9 + (rank - 1), file and rank 1..9.
constexpr int Square(int file, int rank) { return (file - 1) * 9 + (rank - 1); }
constexpr int FileOf(int sq) { return sq / 9 + 1; }
constexpr int RankOf(int sq) { return sq % 9 + 1; }

class Position {
public:
    // "startpos" or an SFEN text; false with a message on error.
    bool SetSfen(const std::string& sfen, std::string* error);
    int side() const { return side_; }
    int at(int sq) const { return board_[sq]; }
    int hand(int side, int type) const { return hand_[side][type]; }

    // Every legal move of the side to move; with include_pawn_drop_mate the
    // pawn drops that mate are kept too (for comparisons only).
    void LegalMoves(std::vector<Move>* out, bool include_pawn_drop_mate = false);
    // SFEN text of the position (move number 1).
    std::string Sfen() const;
    void Make(const Move& m);
    void Unmake(const Move& m);
    bool InCheck() const;
    // USI text of a move (7g7f, P*5e, 8h2b+).
    static std::string Usi(const Move& m);

private:
    void PseudoMoves(Move* out, int* n) const;
    bool Attacked(int sq, int by) const;
    bool LeavesKingSafe(const Move& m);
    bool HasLegalMove();

    std::int8_t board_[81] = {};
    int hand_[2][8] = {};
    int side_ = 0;
    int king_[2] = {-1, -1};
};

// Leaf counts for depth 1..depth.
std::vector<std::uint64_t> Perft(Position* p, int depth);
std::uint64_t PerftCount(Position* p, int depth);

}  // namespace refshogi
