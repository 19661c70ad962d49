// The engine's own pseudo-random generator and the hash key tables.
#pragma once

#include <cstdint>

extern std::uint32_t RandomState;

void SetRandomSeed(std::uint32_t seed);
// RandomState = RandomState * 1664525 + 65537 (mod 2^32); returns it.
std::uint32_t NextRandom();

struct HashKeyWords {
    std::uint32_t w0;
    std::uint32_t w1;
    std::uint32_t w2;  // only bits 23..31 (w2 & 0xFF800000)
};

// [square (x-1)*9+(y-1)][slot: kind 1..8, +8 when promoted; 0 none][side]
extern HashKeyWords HashKeyTables[81][17][2];

// Fills the tables from NextRandom in memory order (8,262 draws).
void InitHashKeyTables();
