// The opening book: the binary book file, its in-memory form, the position
// key over JosekiKeyTable and the choice of a book move.
//
// File, little-endian:
//   0   8 bytes   "JoSeKi2\0" or "JoSeKi3\0" (version 2 or 3)
//   8   counts    bucket, entry and move count: u16 each (v2), u32 each (v3)
//       buckets   per bucket: first entry (u16 v2 / u32 v3), entry count (u16)
//       entries   w0 (u32), w1 (u32), n (u8), n x (JosekiMove u16, bits u32)
// A position keyed (w0, w1) lives in bucket (w1 ^ w0) % bucket count; inside a
// bucket entries are sorted by w1, then w0, both decreasing.
//
// JosekiMove: bits 0..12 from + 90 * to with from = (rank - 1) * 10 +
// (file - 1) (a drop: file - 1 = 9, rank = kind) and to = (rank - 1) * 9 +
// (file - 1); bit 13 promote; bits 14..15 level 0..3.  Sente's view.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/board/kyokumen.h"
#include "engine/board/sashite.h"
#include "engine/search/read_refusal.h"

// A whole file in memory and its little-endian readers.  At the end of the
// data the readers return all ones.
struct DataFile {
    std::size_t pos = 0;
    std::size_t size = 0;
    std::vector<std::uint8_t> data;

    std::size_t ReadBytes(void* out, std::size_t size, std::size_t count);
    std::uint8_t ReadU8();
    std::uint16_t ReadU16();
    std::uint32_t ReadU32();
    bool AtEnd() const { return pos >= size; }
};
// nullptr when the file cannot be opened or read.
DataFile* LoadDataFile(const char* path);
void FreeDataFile(DataFile* f);

struct JosekiBucket {
    std::uint32_t first;
    std::uint32_t count;
};
struct JosekiEntry {
    std::uint32_t w0;
    std::uint32_t w1;
    std::uint32_t first_move;
    std::uint32_t count;
};
struct JosekiData {
    int version = 0;
    std::uint32_t bucket_count = 0;
    std::vector<JosekiBucket> buckets;
    std::vector<JosekiEntry> entries;  // the entries actually read
    std::vector<std::uint16_t> moves;  // JosekiMove by move index
    std::vector<std::uint32_t> bits;   // strategy bits by move index
};

// Results of JosekiInit.
constexpr int JosekiOk = 0;
constexpr int JosekiCannotOpen = 1;
constexpr int JosekiBadFile = 2;
constexpr int JosekiNoMemory = 3;

// Level weights of a think and of a mate-battle reply.
extern const int JosekiLevelWeightsThink[4];   // 20, 10, 1, 0
extern const int JosekiLevelWeightsTaisen[4];  // 20, 10, 5, 0

// Loads a book; *out is nullptr unless 0 is returned.  A header whose counts
// cannot fit the file, or a bucket count of 0, gives JosekiBadFile.  On a
// refusal *why (when not null) says what was wrong and where: the header,
// the bucket table, a bucket or an entry by index, with the byte offset.
int JosekiInit(const char* path, JosekiData** out, ReadRefusal* why = nullptr);
// The same on bytes already in memory.
int JosekiInitFromMemory(const std::uint8_t* data, std::size_t size, JosekiData** out, ReadRefusal* why = nullptr);
void JosekiFree(JosekiData* book);

struct JosekiKey {
    std::uint32_t w0;
    std::uint32_t w1;
};
inline bool operator==(const JosekiKey& a, const JosekiKey& b) { return a.w0 == b.w0 && a.w1 == b.w1; }
// The book key of the position from the side to move's point of view.
JosekiKey JosekiPositionKey(const Kyokumen& k);

// Number of book moves of the position (0 when not in the book); *moves and
// *bits point into the book.
int JosekiLookup(const JosekiData* book, const Kyokumen& k, const std::uint16_t** moves, const std::uint32_t** bits);

// 1 with *out (a move of GenAllSashite that is legal) and *out_bits when a
// book move was chosen and matched; else 0.
int JosekiSelectMove(const JosekiData* book, const Kyokumen& k, const int weights[4], Sashite* out,
                     std::uint32_t* out_bits, int mask);

// The legal move of the position that a book move names: a board move by its
// squares and promotion, a drop by its square and kind (the engine's kinds,
// then the user interface's, 8 - kind); gote's moves are turned by 180
// degrees.  1 with *out, else 0.
int JosekiMatchMove(const Kyokumen& k, std::uint16_t move, Sashite* out);

// JosekiMove fields.
struct JosekiMoveFields {
    int from_x;  // 0 for a drop
    int from_y;  // the kind for a drop
    int to_x;
    int to_y;
    int promote;
    int level;
};
JosekiMoveFields DecodeJosekiMove(std::uint16_t m);
// Board move (from_x 1..9) or drop (from_x 0, from_y = engine kind 1..7).
std::uint16_t EncodeJosekiMove(const JosekiMoveFields& f);
// Sente's-view code of a move of the position (a gote move is turned by 180
// degrees), with the given level.
std::uint16_t JosekiMoveOfSashite(const Kyokumen& k, const Sashite& s, int level);

// 1 when the move (pseudo-legal for the position) is legal: it does not leave
// the own king attacked and a pawn drop does not mate.
int IsSashiteLegal(const Kyokumen& k, const Sashite& s);

// Writing books (the book compiler and tests).
struct JosekiSourceMove {
    std::uint16_t move;
    std::uint32_t bits;
};
struct JosekiSourceEntry {
    JosekiKey key;
    std::vector<JosekiSourceMove> moves;  // at most 255
};
// The bytes of a book file with the given entries (distinct keys), sorted
// into bucket_count buckets (> 0).  Returns false with *error when the
// entries do not fit the version's counts.
bool BuildJosekiFile(const std::vector<JosekiSourceEntry>& entries, int version, std::uint32_t bucket_count,
                     std::vector<std::uint8_t>* out, std::string* error);
