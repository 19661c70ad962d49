// The piece stages: moves about one own piece or one square, for the
// threat-reply and escape stages.  s is the side to move, o the opponent.
//
// Each generator writes unlinked Sashite records from buf[0] (no flags
// mark), at most capacity of them, and returns how many it wrote.  A move
// these rules make promoting has no non-promoting twin.  No pin or
// self-check test is made.
#pragma once

#include "engine/board/kyokumen.h"
#include "engine/board/sashite.h"

// The moves that take s's piece on (x, y) to a cell where it is safe (0 when
// the cell holds no s piece).  r is the remaining depth (read by the lance);
// first_only keeps, in each direction or for the whole piece, only up to the
// first fully safe cell; (avoid_x, avoid_y) is a cell never moved to, (0, 0)
// for none.
int GenKomaNigeSashite(const Kyokumen& pos, int x, int y, int r, int first_only, int avoid_x, int avoid_y, Sashite* buf,
                       int capacity);

// The moves of s's unpromoted bishop on (x, y) along the diagonal that
// crosses the one from (x, y) to (a, b), where the attacking piece starts:
// the forward half first.  0 when (a, b) is not on a diagonal of (x, y).
int GenKakuLineSashite(const Kyokumen& pos, int x, int y, int a, int b, int r, int first_only, Sashite* buf,
                       int capacity);

// Rook and bishop moves onto the line behind each of s's direct attackers of
// (x, y), backing that attacker up.
int GenLineSlideSashite(const Kyokumen& pos, int x, int y, Sashite* buf, int capacity);

// Every move (by GenKomaSashite's rules) of the s pieces that the piece on
// (x, y), read as s's, attacks.
int GenAttackedKomaSashite(const Kyokumen& pos, int x, int y, Sashite* buf, int capacity);
