// Stage generator of discovered attacks: moves of an own piece standing
// between an own rook, bishop or lance and an opponent piece, so that the
// move uncovers an attack on that piece; where the blocker's own move is
// quiet it must threaten something as well.
//
// Writes at most StageListCapacity records into the caller's buffer, links
// them in emission order and returns the first (null with count 0).  No
// flags mark; no pin or self-check test.
#pragma once

#include "engine/board/kyokumen.h"
#include "engine/board/sashite.h"

// The steps a blocker may take that leave the line it blocks, by blocker
// (gold-mover, silver, king, a dragon's diagonal steps), line (diagonal 4
// or 6, diagonal 5 or 7, the own lance's file) and side; -1 ends a row.
constexpr int DiscoverGoldMover = 0;
constexpr int DiscoverSilver = 1;
constexpr int DiscoverKing = 2;
constexpr int DiscoverDragonStep = 3;
constexpr int DiscoverLineDiagonal46 = 0;
constexpr int DiscoverLineDiagonal57 = 1;
constexpr int DiscoverLineLanceFile = 2;
extern const int DiscoverStepTable[4][3][2][7];

// depth, the remaining depth, only feeds the exchange filter (while
// ExchangeKey is set a candidate must hit the target squares or uncover a
// piece on one).
Sashite* GenDiscoveredSashite(const Kyokumen& pos, int* count, int depth, Sashite* buf);
