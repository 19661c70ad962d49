// The escape and interposition stages: answers to a threat the opponent's
// last move made against the side's pieces.
//
// A threatened square holds an s piece (or is an empty square of s's own
// camp), is attacked by o, had its attackers changed by the last recorded
// move in o's favour (s lost one or o gained one), and o's exchange there is
// worth more than 99.  Squares are scanned by file 1..9, in each rank 1..9.
//
// Both write into buf, at most capacity records, link the kept records in
// buffer order and return the first (null with *count 0 when none).  No
// flags mark is written; no pin, self-check or pawn-drop-mate test is made.
#pragma once

#include "engine/board/kyokumen.h"
#include "engine/board/sashite.h"

// 1 when (x, y) is threatened for the side to move.
int IsThreatenedSquare(const Kyokumen& pos, int x, int y);

// The first fully safe escapes of each threatened s piece other than an
// unpromoted pawn; (avoid_x, avoid_y) is the node's exchange square ((0, 0)
// none).
Sashite* GenNigeSashite(const Kyokumen& pos, int* count, int r, int avoid_x, int avoid_y, Sashite* buf, int capacity);

// For each threatened square: the first fully safe support moves, then on
// each cell between it and an attacking rook, bishop or lance a drop of the
// cheapest piece in hand and the move of the first defender of that cell;
// a move listed twice is kept once.
Sashite* GenAigomaUchiSashite(const Kyokumen& pos, int* count, int r, Sashite* buf, int capacity);
