// Piece codes, piece slots, directions and movement tables of the engine.
//
// A KomaCode is one byte:
//   bits 0-3  kind (1 rook .. 7 pawn, 8 king, 9 frame)
//   bit  4    promoted (0x10)
//   bit  5    sente's piece (0x20)
//   bit  6    gote's piece (0x40)
// A frame cell is 0x69: kind 9 with both owner bits, so a walk that stops at
// an own piece also stops at the frame.
#pragma once

#include <cstdint>

using KomaCode = std::uint8_t;

constexpr KomaCode KomaNASHI = 0;
constexpr KomaCode KomaHISHA = 1;
constexpr KomaCode KomaKAKU = 2;
constexpr KomaCode KomaKIN = 3;
constexpr KomaCode KomaGIN = 4;
constexpr KomaCode KomaKEI = 5;
constexpr KomaCode KomaKYOU = 6;
constexpr KomaCode KomaFU = 7;
constexpr KomaCode KomaOU = 8;
constexpr KomaCode KomaRYU = 0x11;  // dragon
constexpr KomaCode KomaUMA = 0x12;  // horse
constexpr KomaCode KomaNARIGIN = 0x14;
constexpr KomaCode KomaNARIKEI = 0x15;
constexpr KomaCode KomaNARIKYOU = 0x16;
constexpr KomaCode KomaTOKIN = 0x17;
constexpr KomaCode KomaWAKU = 0x69;  // frame cell

constexpr KomaCode KomaNARI = 0x10;   // promoted bit
constexpr KomaCode KomaSENTE = 0x20;  // sente's owner bit
constexpr KomaCode KomaGOTE = 0x40;   // gote's owner bit

constexpr int SENTE = 0;
constexpr int GOTE = 1;

// Owner bit of side s (0 sente, 1 gote).
constexpr int KomaOwnerBit(int side) { return 0x20 << side; }
// 1 when the code belongs to side s (a frame cell belongs to both).
constexpr int IsKomaOf(int code, int side) { return (code >> (side + 5)) & 1; }
// Kind plus promoted bit, owner bits removed.
constexpr int KomaNoOwner(int code) { return code & 0x9f; }
// Plain kind 0..9.
constexpr int KomaKind(int code) { return code & 0x8f; }
constexpr bool IsKomaPromoted(int code) { return (code & KomaNARI) != 0; }
// Row of KomaMoveTable and KomaDirTable (kind plus promoted bit, 0..23 for
// every piece; a frame cell reads the empty row 9).
constexpr int KomaTableRow(int code) { return code & 0x1f; }

// Piece indexes: 0..39 the pieces (0 sente's king, 1 gote's king), 40 the
// empty entry, 41..80 the frame cells.
constexpr int KomaCount = 40;
constexpr int NumberNASHI = 40;
constexpr int FrameFirst = 41;
constexpr int KomaEntryCount = 81;

// x of a koma entry for a piece in a hand, and for a slot not in play.
constexpr std::uint8_t KomaInHand = 0;
constexpr std::uint8_t KomaNotInPlay = 0xFF;

// The fixed piece slots: kind k owns indexes first[k] .. first[k]+count[k]-1;
// kind[i] is the kind of piece index i.
struct KomaSlotTableType {
    int first[9];
    int count[9];
    int kind[KomaCount];
};
extern const KomaSlotTableType KomaSlotTable;

// Sort key of attacker lists by piece index 0..40 (king 32 .. pawn 2, 40 -> 0).
extern const std::uint8_t AttackerSortKey[41];

// Directions 0..7 as (dx, dy); d ^ 2 reverses d, d | 2 names a line.
struct Direction {
    int dx;
    int dy;
};
extern const Direction DirectionTable[8];
// Index 3*sign(dx) + sign(dy) + 4 -> direction id (-1 for the same square).
extern const int DirectionBySign[9];
// Forward dy per side: {-1, +1}.
extern const int TebanForward[2];
// Whether direction d is diagonal (4..7) rather than orthogonal (0..3).
constexpr bool IsDiagonal(int d) { return d >= 4; }
// Direction id of a side's forward step: 3 for sente, 1 for gote.
constexpr int ForwardDirection(int side) { return side == 0 ? 3 : 1; }

// Direction from (x1, y1) toward (x2, y2); meaningful on a common line only.
inline int DirectionFromTo(int x1, int y1, int x2, int y2) {
    const int sx = (x2 > x1) - (x2 < x1);
    const int sy = (y2 > y1) - (y2 < y1);
    return DirectionBySign[3 * sx + sy + 4];
}

// Rows of KomaMoveTable and KomaDirTable: one per code without owner bits.
constexpr int KomaTableRows = 24;

// Movement by code without owner bits (0..23), in sente's orientation.
struct KomaMove {
    int step_count;
    std::int8_t steps[8][2];  // (dx, dy)
    int slide_count;
    int slides[4];  // direction ids
};
extern const KomaMove KomaMoveTable[KomaTableRows];

// By code without owner bits (0..23) and direction (sente's orientation):
// 2 slides that way, 1 one step that way, 0 neither (the king is 0 everywhere).
extern const std::uint8_t KomaDirTable[KomaTableRows][8];

// Start position's ban: row x = file 0..10, column y = rank 0..10 (11..15: 99).
extern const int KyokumenStartBan[11][16];
