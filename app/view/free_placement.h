// Free placement on the board view in board-edit and mate-problem modes: a
// lifted piece put on a square or a stand, and the right button's turn of a
// piece.  Placement keeps no counts or rules; a position is tested for play
// when a game starts.
#pragma once

#include "records/banmen.h"

// Puts piece (a GuiKoma code, already taken from its source) lifted from
// (from_file, from_rank) (a square, or stand 11/12 with the kind as rank) on
// (to_file, to_rank) (a square, or stand 11/12).  On a square the occupant
// makes room: it goes into the source stand as its unpromoted kind, or onto
// the source square when the piece came from the board (the two swap); a
// king is never displaced by a piece from a stand.  On a stand the piece
// counts as its unpromoted kind; a king cannot go there.  A piece from a
// stand arrives unpromoted.  False, with nothing changed, when refused.
bool PlaceFreely(Banmen& position, int from_file, int from_rank, int piece, int to_file, int to_rank);

// The unpromoted kind of a code (1..8), 0 for no piece.
int UnpromotedKind(int code);

// The code after one turn: a gold or a king changes colour; any other piece
// goes sente -> sente promoted -> gote -> gote promoted -> sente.
int TurnedPiece(int code);
