// Rules every record reader applies, so that what one of them accepts is
// what the writers can write back: a file is refused, with its reason,
// rather than read into something a save would change.
#pragma once

#include <climits>
#include <string>

#include "records/banmen.h"
#include "records/kifu_move.h"

// The longest time of one move a record keeps, in seconds: the readers
// refuse a longer one rather than cut it.
inline constexpr long long MaxMoveSeconds = INT_MAX;

// Taking a king ends a game before the move is made (the king does not go
// into a hand, so the piece count would change): no reader takes such a
// move into a record.
inline bool CapturesKing(const KifuMove& m) { return m.type == NodeMove && (m.captured & 0xf) == Ou; }

// Why a position read from a file is no position of one set ("the position
// has 3 角 (a set has 2)"); empty when it is one (Banmen::IsPlausible).
std::string PositionFault(const Banmen& position);

// "５三", UTF-8.
std::string SquareName(int file, int rank);
