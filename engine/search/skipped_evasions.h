// The evasions the search's own generator leaves out (interpositions onto
// squares the side in check does not yet defend, non-promoting twins, moves
// the exchange filter rejects).  A node in check whose generated evasions
// all lose searches these before it is scored as mated.
#pragma once

#include "engine/board/kyokumen.h"
#include "engine/board/sashite.h"
#include "engine/search/search_shared.h"

// Every evasion of the engine's generator that GenNodeEvasions does not
// list, for the side to move, which is in check: written into buf
// (SashiteBufferSize records) and linked; the count in *count.
Sashite* GenSkippedEvasions(const Kyokumen& pos, int* count, Sashite* buf);

// The skipped evasions as a list of stage code, valued by exchange and
// sorted, in entries (StageListCapacity) with the moves in buf
// (SashiteBufferSize), their number in *count; null when there are none.
RootEntry* SkippedEvasionList(const Kyokumen& pos, RootEntry* entries, Sashite* buf, int stage, int* count);
