// Sashite: one move of the engine, also one node of a doubly linked move list.
//
// Move lists: a generator writes consecutive records into a buffer its caller
// owns, links them in buffer order, stores the count and returns the first
// node (nullptr with count 0 when there is none).  Buffers passed to the list
// generators must hold SashiteBufferSize records; GenKomaSashite needs
// KomaSashiteBufferSize.  Debug builds assert that no generator writes past
// these sizes.
#pragma once

#include <cstdint>

#include "engine/board/koma.h"

struct Sashite {
    int from_x;      // 1..9; 0 drop; -2 pass
    int from_y;      // 1..9; not read for a drop
    int to_x;        // 1..9
    int to_y;        // 1..9
    int my_number;   // mover's piece index (drop: top of the kind's hand stack)
    int his_number;  // captured piece's index, 40 none
    Sashite* prev;
    Sashite* next;
    std::uint16_t flags;   // generator marks (check/evasion kinds)
    std::uint16_t offer;   // not set by generators; the search's exchange-offer mark
    KomaCode my_koma;      // mover's code before the move, with owner bit
    KomaCode his_koma;     // captured code, KomaNASHI none
    std::uint8_t promote;  // 1 when the move promotes
};

constexpr int SashitePassX = -2;

// Upper bound of the nodes any list generator of the engine board writes:
// board moves at most 340 (every piece's largest node count: dragons and
// horses 20, lances 16, silvers 10, knights 4, golds and promoted pieces 6,
// king 8, with 18 promoted pawns) plus drops at most 7 kinds x 81 squares.
constexpr int SashiteBufferSize = 1024;
// Upper bound of GenKomaSashite for one piece (a dragon or horse: 20).
constexpr int KomaSashiteBufferSize = 32;

// A pass move (from_x -2) of the side whose owner bit is in my_koma.
Sashite MakePassSashite(int side);

// Unlinks node from its list; returns head, or node->next when node was the
// head; a null node returns head.  The node's own links stay as they were.
Sashite* UnlinkSashite(Sashite* node, Sashite* head);

// Links count consecutive records of buf in buffer order; returns the head.
Sashite* LinkSashiteBuffer(Sashite* buf, int count);

// Same move (origin, destination, pieces, promotion); links and marks ignored.
bool SameSashite(const Sashite& a, const Sashite& b);
