// srtool: USI move texts checked and played, and packed search lines as USI
// text (srtool search and srtool usi).
#pragma once

#include <string>

#include "engine/board/kyokumen.h"
#include "engine/board/sashite.h"
#include "engine/search/convert.h"
#include "tools/refshogi/refshogi.h"

// Plays the USI move on both positions (the reference rules' and the
// engine's) when the reference rules list it among the legal moves and the
// engine reads it; *played is the engine's move.  False (nothing played)
// otherwise.
bool PlayCheckedUsiMove(refshogi::Position* ref, Kyokumen* k, const std::string& usi, Sashite* played);

// " m1 m2 ..." of a packed line played from root, up to its first pass.
std::string PackedLineText(const Kyokumen& root, int length, const PackedMove* line);
