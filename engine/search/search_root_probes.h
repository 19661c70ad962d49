// The mate probes of the main node at the root's moves.
#pragma once

#include "engine/board/kyokumen.h"
#include "engine/board/sashite.h"
#include "engine/search/search_hash.h"
#include "engine/search/search_key.h"

// After the root move m (pos after it, O to move; the hash entry of the
// child absent or a tactical one): with KingAreaChange's answer, asks
// whether O mates now (stores the mate marker and returns 1 with the
// mating move), or whether S mates after O's recapture on m's destination,
// O's best capture or O's pass, which is then stored as a refutation of m
// and becomes *h.  Returns 0 when m is not shown lost.  pos is unchanged.
int RootMateProbes(Kyokumen* pos, const Sashite& m, const SearchKey& child_key, int gives_check, SearchHashEntry** h,
                   Sashite* mating);
