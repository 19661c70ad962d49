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

// Sashite::flags: the marks the check and evasion generators write.
//
//   bits 0-2  kind or distance: 1 a direct check (checks) or a king move
//             (evasions), 2 a capture of the checking piece (evasions); with
//             bit 3, 4 or 6 set, a distance d from the enemy (checks) or own
//             (evasions) king, stored as d - 1
//   bit 3     a drop: a check dropped on a line at distance 3 or more, or an
//             interposing drop
//   bit 4     an interposing board move (evasions)
//   bit 5     one of a pair of nodes that differ only in promotion; the
//             promoting node comes first
//   bit 6     a discovered check, the distance being the uncovered slider's
//   bit 7     with bit 6: the move also checks directly (marks 0xC0 and up)
constexpr std::uint16_t SashiteMarkDirect = 0x01;    // checks
constexpr std::uint16_t SashiteMarkKingMove = 0x01;  // evasions
constexpr std::uint16_t SashiteMarkCapture = 0x02;   // evasions
constexpr std::uint16_t SashiteMarkKindMask = 0x03;  // kind of an evasion without bits 3-4
constexpr std::uint16_t SashiteMarkDistanceMask = 0x07;
constexpr std::uint16_t SashiteMarkDrop = 0x08;
constexpr std::uint16_t SashiteMarkInterpose = 0x10;
constexpr std::uint16_t SashiteMarkTwin = 0x20;
constexpr std::uint16_t SashiteMarkDiscovered = 0x40;
constexpr std::uint16_t SashiteMarkAlsoDirect = 0x80;
constexpr std::uint16_t SashiteMarkDouble = SashiteMarkDiscovered | SashiteMarkAlsoDirect;

// The mark of a distance d (1..8) with its kind bit (SashiteMarkDrop,
// SashiteMarkInterpose or SashiteMarkDiscovered).
constexpr std::uint16_t SashiteDistanceMark(int d, std::uint16_t kind) {
    return static_cast<std::uint16_t>(((d - 1) & SashiteMarkDistanceMask) | kind);
}
// The distance stored in a mark's low bits.
constexpr int SashiteMarkDistance(std::uint16_t flags) { return (flags & SashiteMarkDistanceMask) + 1; }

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
