// srtool usi: the search's progress as USI info lines.
#pragma once

#include <functional>
#include <string>

#include "engine/board/kyokumen.h"
#include "engine/search/convert.h"

// The info line of a completed depth: value is the search's (positive good
// for sente), turned to centipawns for the side to move (a pawn 78).
std::string UsiInfoLine(const Kyokumen& root, int depth, int value, long long nodes, unsigned ms, int line_length,
                        const PackedMove* line);

// Before a think: each completed depth writes its line through out.
void UsiReportBegins(const Kyokumen& root, const std::function<void(const std::string&)>& out);
// After it: when no depth was completed (a book move, a mate found before
// the search, a declaration), one line with the answer as its line.
void UsiReportEnds(const std::string& usi_move);
