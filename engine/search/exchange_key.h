// Exchange keys: while the opponent takes up an exchange offered on a square,
// the search narrows the replies to those that take part in the exchange or
// newly attack a target square (a square whose attackers the last recorded
// move changed, extended along slider lines).
//
// ExchangeKey, 0 when no exchange is in progress, else for the answer r:
//   bits  0-3  r.from_x, bits 4-7 r.from_y (both 0 for a drop)
//   bits  8-11 r.to_x, bits 12-15 r.to_y (the exchange square)
//   bits 16-23 plain kind of a non-pawn piece that the offer captured with a
//              more valuable piece, else 0
//   bits 24-31 file of the offer's destination when the offer was an
//              unpromoted pawn's move without capture, else 0
#pragma once

#include <cstdint>

#include "engine/board/kyokumen.h"
#include "engine/board/sashite.h"

// In the search's state block (search_shared.h).
extern std::uint32_t& ExchangeKey;

// The fields of a key.
constexpr int ExchangeKeyFromX(std::uint32_t key) { return int(key & 0xf); }
constexpr int ExchangeKeyFromY(std::uint32_t key) { return int((key >> 4) & 0xf); }
constexpr int ExchangeKeyToX(std::uint32_t key) { return int((key >> 8) & 0xf); }
constexpr int ExchangeKeyToY(std::uint32_t key) { return int((key >> 12) & 0xf); }
constexpr int ExchangeKeyCapturedKind(std::uint32_t key) { return int((key >> 16) & 0xff); }
constexpr int ExchangeKeyPawnFile(std::uint32_t key) { return int(key >> 24); }
// A key's parts: the answer's squares (from 0, 0 for a drop), the captured
// kind and the pawn file.
constexpr std::uint32_t ExchangeKeyAnswer(int from_x, int from_y, int to_x, int to_y) {
    return (std::uint32_t(to_y) << 12) | (std::uint32_t(to_x) << 8) | (std::uint32_t(from_y) << 4) |
           std::uint32_t(from_x);
}
constexpr std::uint32_t ExchangeKeyCapturedPart(int kind) { return std::uint32_t(kind) << 16; }
constexpr std::uint32_t ExchangeKeyPawnFilePart(int file) { return std::uint32_t(file) << 24; }

// offer: the opponent's offering move; r: the side's answer just made; pos
// is the position after r.  Records line target squares too.
std::uint32_t CalcExchangeKeyAndLines(const Kyokumen& pos, const Sashite& offer, const Sashite& r);
// The same key without recording squares.
std::uint32_t CalcExchangeKey(const Sashite& offer, const Sashite& r);
// The key when the opponent passed in between: offer three plies back,
// between two plies back (the side's move), then the pass, then r.
std::uint32_t CalcReplyExchangeKey(const Sashite& offer, const Sashite& between, const Sashite& r);

// Extends the target-square list (the last recorded move's changed squares)
// along the lines of the side to move's sliders through (x, y).
void RecordLineTargetSquares(const Kyokumen& pos, int x, int y);
// 1 when the target-square list holds (x, y).
int IsSquareInPlyList(int x, int y);

// Whether the side to move's piece number, moved (drop: flag 1, number the
// top of the hand stack) to (x, y), takes part in the exchange or newly
// attacks a target square.
int MoveHitsTargetSquares(const Kyokumen& pos, int number, int promote, int flag, int x, int y, int depth);
// The same for a piece given by its code (drops: the bare kind), simpler.
int MoveHitsTargetSquaresByCode(const Kyokumen& pos, int code, int promote, int flag, int x, int y);
