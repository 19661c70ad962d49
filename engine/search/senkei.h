// Strategy (senkei) numbers, the strategy bit sets and the strategy choice
// at the start of every search.
//
// Strategy bit sets: bit k (0..17) stands for strategy k + 1.
#pragma once

#include <cstdint>

#include "engine/board/kyokumen.h"

constexpr int SenkeiCount = 19;  // 0 undecided, 1..18
constexpr int SenkeiAllBits = 0x3FFFF;
// The rough strategy settings of the user.
constexpr int SenkeiMaskIbisha = 0xFAD3;      // 1, 2, 5, 7, 8, 10, 12..16
constexpr int SenkeiMaskFuribisha = 0x1F92C;  // 3, 4, 6, 9, 12..17

// "未決定", "居矢倉", ... "右玉" (UTF-8), by number.
extern const char* const SenkeiNameTable[SenkeiCount];
// Name of a strategy number; "?" outside 0..18.
const char* SenkeiName(int senkei);

// Strategies the user allows (set at each new game).
extern int SenkeiMask;
// Strategy bits of the last book move chosen per side (0x3FFFF: none yet).
extern int JosekiSenkeiBits[2];
// Strategy of the current search per side (the side not to move gets 0).
extern int Gsenkei[2];

// Sets SenkeiMask from a rough setting value and both JosekiSenkeiBits to
// 0x3FFFF, as a new game does.
void ResetSenkeiForNewGame(int mask);

// The strategy number 0..18 for the side to move.  book_bits is that side's
// JosekiSenkeiBits, current the strategy reported with the previous computer
// move, mask SenkeiMask.  Draws from NextRandom; changes nothing else.
int SelectSenkei(const Kyokumen& k, int book_bits, int current, int mask);

// Rook placement class of side (1 rook away from the king's side, 2 central,
// 0 home side); exposed for tests.
int RookPlacementClass(const Kyokumen& k, int side);
