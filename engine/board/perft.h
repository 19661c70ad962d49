// Leaf counts of the engine's own generators: GenAllSashite's pseudo-legal
// moves, keeping those after which the mover's king is not attacked.  For
// the developer tool and the tests.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/board/kyokumen.h"

// Number of leaf positions depth plies below k (k is restored).
std::uint64_t EnginePerft(Kyokumen* k, int depth);
