// The opening book's position-key table: 2,344 pairs of fixed 32-bit words.
// A position key is the XOR of the pairs of its pieces and hands (w0 into the
// first key word, w1 into the second).  Books are keyed with this table, so
// its values never change; tools/mkjosekikey made them once from a fixed seed.
//
// Layout of the pair index:
//   0..2267     28 piece classes x 81 squares: class * 81 + row * 9 + column.
//               Classes 0..13 are the side to move's pieces (0 rook, 1 bishop,
//               2 gold, 3 silver, 4 knight, 5 lance, 6 pawn, 7 king, 8 dragon,
//               9 horse, 10 promoted silver, 11 promoted knight, 12 promoted
//               lance, 13 promoted pawn); 14..27 the same for the opponent.
//   2268..2305  the side to move's hand by kind and count (n = 1..):
//               rook 2268, bishop 2270, gold 2272, silver 2276, knight 2280,
//               lance 2284, pawn 2288, plus n - 1.
//   2306..2343  the opponent's hand: bases 2306, 2308, 2310, 2314, 2318,
//               2322, 2326 in the same order.
#pragma once

#include <cstdint>

inline constexpr int JosekiKeyPairCount = 2344;
inline constexpr int JosekiKeyClassCount = 28;
inline constexpr int JosekiKeyHandBase = 2268;          // side to move's hand
inline constexpr int JosekiKeyOpponentHandBase = 2306;  // opponent's hand

// JosekiKeyTable[i][0] is w0 of pair i, JosekiKeyTable[i][1] is w1.
extern const std::uint32_t JosekiKeyTable[JosekiKeyPairCount][2];
