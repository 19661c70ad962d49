// SFEN positions and USI moves, the interchange forms of shogi software.
#pragma once

#include <string>

#include "records/banmen.h"

// "lnsgkgsnl/1r5b1/... b - 1" (the move number given).
std::string ToSfen(const Banmen& position, int move_number = 1);
// Sets position from an SFEN (code from handicap detection); false when the
// text is no position (position unchanged).
bool FromSfen(const std::string& sfen, Banmen& position);
// "7g7f", "8h2b+", "P*5e"; "" for a node that is no move.
std::string ToUsi(const KifuMove& move);
// Completes a USI move against the position (piece, captured); false when
// it names no piece of the side to move.
bool FromUsi(const std::string& usi, const Banmen& position, KifuMove& move);
