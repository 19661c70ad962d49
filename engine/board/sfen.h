// SFEN positions and USI move texts, for tools and tests.
#pragma once

#include <string>

#include "engine/board/kyokumen.h"
#include "engine/board/sashite.h"

// What KyokumenFromSfen does with a position whose side not to move is in
// check, so that the side to move could capture a king: no game reaches one,
// so the reader refuses it; tests that set up a king capture on purpose
// allow it.
enum class SfenOpponentInCheck { Refuse, Allow };

// "startpos" or SFEN text (board, side, hands, optional move number).  On
// failure returns false with the reason in *error (when not null) and leaves
// *k partly written.
bool KyokumenFromSfen(const char* sfen, Kyokumen* k, std::string* error,
                      SfenOpponentInCheck opponent_in_check = SfenOpponentInCheck::Refuse);
std::string KyokumenToSfen(const Kyokumen& k);
// 7g7f, P*5e, 8h2b+; a pass is "pass".
std::string SashiteToUsi(const Sashite& s);
// Fills a move from its USI text and the position (pieces, captures, piece
// indexes); false when the text is malformed or does not fit the position
// (no own piece on the origin, own piece on the destination, no such piece
// in hand, occupied drop square, a promotion outside the camp or of a piece
// that cannot promote, a piece left where it could never move).  Does not
// test whether the piece reaches the destination (CheckSashite does).
bool UsiToSashite(const Kyokumen& k, const char* usi, Sashite* s);
