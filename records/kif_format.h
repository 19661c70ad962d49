// KIF format helpers exposed for tests.  Texts are CP932.
#pragma once

#include <string_view>

#include "records/banmen.h"
#include "records/kifu_stream.h"

// Kind of the piece name at text (kind -1 when none); returns its length.
int ParseKifKoma(std::string_view text, int& kind);
// 一..九 and １..９ at the start of text give 1..9; anything else 0.
int ParseKanjiDigit(std::string_view text);
// Sets the hand counts of side from a hand line ("先手の持駒：歩二　角一").
void ParseKifHands(std::string_view line, Banmen& position, int side);
// The next line that does not begin with "#", without its line end trimmed;
// line, when given, counts every line read (comments too).
int ReadKifLine(KifuInStream& in, char* buffer, int size, int* line = nullptr);
