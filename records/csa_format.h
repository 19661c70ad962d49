// CSA format helpers shared with QKR and exposed for tests.
#pragma once

#include <string>

#include "records/banmen.h"
#include "records/kifu_list.h"
#include "records/kifu_stream.h"

// Kind of two CSA piece letters (FU 1 .. RY 15), 0 for anything else.
int CsaKomaCode(const char* letters);
// Parses a move or result token against the position; 1 when it is one.
int ParseCsaMove(const char* token, const Banmen& position, KifuMove& out);
// The line of one record node as the CSA writer writes it ("" for the types
// that write nothing).
std::string CsaNodeLine(const KifuNode& node);
