// The search hash: what one root search has learnt about positions (mates,
// refutation codes, best replies with the stage that found them, depth
// extensions of known tactical sequences).  Not a table of values and
// bounds.  An entry is named by the position's SearchKey plus the ply at
// which the position arose and the origin file of the move that led to it.
// Cleared once per root search; entries are never replaced or removed.
#pragma once

#include <cstdint>

#include "engine/search/search_key.h"

// Values of SearchHashEntry::value.
constexpr std::uint16_t SearchHashMateMark = 0x7FFF;  // the side to move is mated
// Kinds of entries other than best replies (which keep their stage code).
constexpr std::uint8_t SearchHashKindMate = 5;
constexpr std::uint8_t SearchHashKindTesuji = 255;

struct SearchHashEntry {
    std::uint32_t w0;
    std::uint32_t w1;
    SearchHashEntry* next;   // bucket chain, newer entries first
    std::uint16_t value;     // 0 nothing, 0x7FFF mated, bit 15 + code: refutation
    std::int8_t ply_key;     // ply at which the position arose
    std::int8_t move_key;    // from_x of the move that led to it (0 drop, -2 pass)
    std::uint8_t extension;  // plies the search deepens below this position
    std::uint8_t kind;       // 5 mate, 255 tactical sequence, 0 refutation, else stage
    std::int32_t move;       // PackedMove
};

constexpr int SearchHashBuckets = 50001;
constexpr int SearchHashCapacity = 160000;

struct SearchHashType {
    SearchHashEntry* heads[SearchHashBuckets];
    SearchHashEntry entries[SearchHashCapacity];
    int count;
};
extern SearchHashType SearchHash;

constexpr int SearchHashBucket(std::uint32_t w0, std::uint32_t w1) { return int((w0 + w1) % SearchHashBuckets); }

void ClearSearchHash();
SearchHashEntry* FindSearchHash(const SearchKey& key, int ply_key, int move_key);
// Updates the entry of the position (value and extension only when the new
// ones are non-zero; move and kind always), else takes the next free entry;
// null when the table is full.
SearchHashEntry* StoreSearchHash(const SearchKey& key, int ply_key, int move_key, int value, int extension, int move,
                                 int kind);
