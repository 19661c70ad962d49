// The opening book: reading, position keys, lookup and the book move choice.
#include "engine/search/joseki.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "engine/board/debug.h"
#include "engine/board/movegen.h"
#include "engine/board/domove.h"
#include "engine/board/move_check.h"
#include "engine/board/oute.h"
#include "engine/board/random.h"
#include "engine/search/joseki_key_table.h"
#include "engine/search/senkei.h"

// Reads a binary opening book into flat arrays, finds a position in it by a hash key and draws one
// of its moves at random by weight. ParseBook fills JosekiData, in which a bucket names a run of
// entries and an entry names a run of the parallel arrays moves and bits. JosekiSelectMove takes a
// position through JosekiLookup, which scans one bucket, then through the weighted draw and
// JosekiMatchMove, which turns the stored code into a generated legal move. Keys and move codes
// are both written from the mover's view, so gote's squares are turned by 180 degrees on the way
// in and out. BuildJosekiFile writes the same format, and its sort order is what lets the lookup
// stop early.
const int JosekiLevelWeightsThink[4] = {20, 10, 1, 0};
// Level 3 weighs 0 in both tables, so such a move is never drawn. With one move each of levels 0,
// 1 and 2, the level 2 move comes up 5 times in 35 here but once in 31 with the think weights.
const int JosekiLevelWeightsTaisen[4] = {20, 10, 5, 0};

// ---------------------------------------------------------------------------
// DataFile

std::size_t DataFile::ReadBytes(void* out, std::size_t item, std::size_t count) {
    // The result is a number of bytes, not of items as with fread, and a read past the end copies
    // what is left instead of failing, so callers compare the result with the size they asked for.
    std::size_t want = item * count;
    const std::size_t left = pos < size ? size - pos : 0;
    if (want > left) want = left;
    if (want) std::memcpy(out, data.data() + pos, want);
    pos += want;
    return want;
}

std::uint8_t DataFile::ReadU8() {
    // A stored 0xFF looks the same as the end-of-data value, so callers must check sizes or AtEnd
    // rather than the value returned.
    if (pos + 1 > size) {
        pos = size;
        return 0xFF;
    }
    return data[pos++];
}

std::uint16_t DataFile::ReadU16() {
    // The test on size comes first because size - 2 is unsigned and would wrap for a file of 0 or
    // 1 bytes. A lone last byte is dropped: pos moves to the end, so AtEnd reports the short read.
    if (size < 2 || pos > size - 2) {
        pos = size;
        return 0xFFFF;
    }
    const std::uint16_t v = static_cast<std::uint16_t>(data[pos] | (data[pos + 1] << 8));
    pos += 2;
    return v;
}

std::uint32_t DataFile::ReadU32() {
    if (size < 4 || pos > size - 4) {
        pos = size;
        return 0xFFFFFFFFu;
    }
    // Each byte is widened before its shift, since shifting a promoted int by 24 could run into
    // the sign bit.
    const std::uint32_t v = static_cast<std::uint32_t>(data[pos]) | (static_cast<std::uint32_t>(data[pos + 1]) << 8) |
                            (static_cast<std::uint32_t>(data[pos + 2]) << 16) |
                            (static_cast<std::uint32_t>(data[pos + 3]) << 24);
    pos += 4;
    return v;
}

// An empty file yields a DataFile of size 0, not nullptr; only a failed open, a read error or lack
// of memory gives nullptr. The caller releases the result with FreeDataFile.
DataFile* LoadDataFile(const char* path) {
    if (!path) return nullptr;
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return nullptr;
    DataFile* d = nullptr;
    try {
        d = new DataFile;
        unsigned char chunk[65536];
        std::size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) d->data.insert(d->data.end(), chunk, chunk + n);
        // fread returns 0 both at the end of the file and on an error, so only ferror keeps a
        // partly read file from passing as a whole one.
        if (std::ferror(f)) {
            delete d;
            d = nullptr;
        } else {
            d->size = d->data.size();
        }
    } catch (const std::bad_alloc&) {
        // d is still nullptr when the allocation of the DataFile itself failed, and deleting
        // nullptr does nothing. The exception ends here so that the file is closed below in every
        // case.
        delete d;
        d = nullptr;
    }
    std::fclose(f);
    return d;
}

void FreeDataFile(DataFile* f) { delete f; }

// ---------------------------------------------------------------------------
// Reading a book

namespace {

std::string Num(std::uint64_t v) { return std::to_string(v); }

// *out is written only after the last check. Each refusal after the book is allocated deletes it
// first, so the caller never receives or has to free a half-built book.
int ParseBook(DataFile* f, JosekiData** out, ReadRefusal* why) {
    // Step 2. The magic with its terminating zero.
    char magic[8];
    if (f->ReadBytes(magic, 1, 8) != 8)
        return RefuseRead(why, JosekiBadFile, "header", 0,
                          "the file is " + Num(f->size) + " bytes, shorter than the 8-byte magic");
    // Only the six letters are compared here; the version byte and the terminating zero are tested
    // on their own so that a refusal can name offset 6 or 7.
    if (std::memcmp(magic, "JoSeKi", 6) != 0)
        return RefuseRead(why, JosekiBadFile, "header", 0, "the file does not start with the magic \"JoSeKi\"");
    if (magic[6] != '2' && magic[6] != '3')
        return RefuseRead(why, JosekiBadFile, "header", 6,
                          "version byte " + Num(static_cast<std::uint8_t>(magic[6])) + " is neither '2' nor '3'");
    if (magic[7] != 0)
        return RefuseRead(
            why, JosekiBadFile, "header", 7,
            "the magic ends with byte " + Num(static_cast<std::uint8_t>(magic[7])) + " instead of a zero");
    // Step 3. The version and the three counts.
    const int version = magic[6] - '0';
    const int count_bytes = version == 2 ? 2 : 4;
    std::uint64_t buckets, entries, moves;
    if (version == 2) {
        buckets = f->ReadU16();
        entries = f->ReadU16();
        moves = f->ReadU16();
    } else {
        buckets = f->ReadU32();
        entries = f->ReadU32();
        moves = f->ReadU32();
    }
    // A short read moves pos to the end, so one test covers all three counts. A file that stops
    // exactly after them, at byte 14 for version 2 or 20 for version 3, is refused too, as at
    // least one bucket must follow.
    if (f->AtEnd())  // header cut short
        return RefuseRead(why, JosekiBadFile, "header", 8,
                          "the three counts of " + Num(count_bytes) + " bytes each need the file to go on past byte " +
                              Num(8 + 3 * count_bytes) + ", it is " + Num(f->size) + " bytes");
    // The counts must fit in the bytes that follow before anything is made of
    // them: a bucket table of 4 or 6 bytes per bucket, then 9 bytes per entry
    // and 6 per move.
    const std::uint64_t left = f->size - f->pos;
    // The counts are held in 64 bits, so these products cannot overflow even with 32-bit counts
    // from the file.
    const std::uint64_t bucket_bytes = buckets * (version == 2 ? 4u : 6u);
    if (buckets == 0) return RefuseRead(why, JosekiBadFile, "header", 8, "the bucket count is 0");
    if (bucket_bytes > left)
        return RefuseRead(why, JosekiBadFile, "bucket table", static_cast<std::int64_t>(f->pos),
                          Num(buckets) + " buckets need " + Num(bucket_bytes) + " bytes, " + Num(left) + " are left");
    // The check above makes left - bucket_bytes non-negative. For example, a version 2 book with 3
    // buckets, 2 entries and 5 moves needs 12 bytes of table, then 18 + 30 = 48 bytes here.
    if (entries * 9 + moves * 6 > left - bucket_bytes)
        return RefuseRead(why, JosekiBadFile, "entries", static_cast<std::int64_t>(f->pos + bucket_bytes),
                          Num(entries) + " entries and " + Num(moves) + " moves need at least " +
                              Num(entries * 9 + moves * 6) + " bytes, " + Num(left - bucket_bytes) + " are left");

    // Step 4. The tables.
    JosekiData* book = nullptr;
    try {
        book = new JosekiData;
        book->version = version;
        book->bucket_count = static_cast<std::uint32_t>(buckets);
        book->buckets.resize(buckets);
        // Reserving the full announced counts inside the try block means that the push_back calls
        // below never have to grow a vector, so they cannot throw outside it. The move count check
        // in the entry loop keeps this true for moves and bits.
        book->entries.reserve(entries);
        book->moves.reserve(moves);
        book->bits.reserve(moves);
    } catch (const std::bad_alloc&) {
        delete book;
        return RefuseRead(why, JosekiNoMemory, "", -1,
                          "not enough memory for " + Num(buckets) + " buckets, " + Num(entries) + " entries and " +
                              Num(moves) + " moves");
    }
    // Step 5. The bucket table.
    for (std::size_t i = 0; i < book->buckets.size(); ++i) {
        JosekiBucket& b = book->buckets[i];
        // The offset is taken before the reads so that a refusal points at the start of the bucket
        // record.
        const std::size_t at = f->pos;
        b.first = version == 2 ? f->ReadU16() : f->ReadU32();
        b.count = f->ReadU16();
        // A bucket must name entries of the book.
        if (static_cast<std::uint64_t>(b.first) + b.count > entries) {
            // The text must be built before the book is deleted, because b refers to an element of
            // book->buckets.
            const std::string what =
                "names " + Num(b.count) + " entries from entry " + Num(b.first) + ", the book has " + Num(entries);
            delete book;
            return RefuseRead(why, JosekiBadFile, "bucket " + Num(i), static_cast<std::int64_t>(at), what);
        }
    }
    // Step 6. The entries and their moves.
    std::uint64_t move_index = 0;
    while (book->entries.size() < entries) {
        if (f->AtEnd()) {
            DebugPrint("error! file size is too short!\n");
            break;
        }
        const std::size_t at = f->pos;
        JosekiEntry e;
        e.w0 = f->ReadU32();
        e.w1 = f->ReadU32();
        e.count = f->ReadU8();
        // The moves of all entries lie one after another, so the running total before this entry
        // is its first index. After entries with 3 and 2 moves, the next one starts at 5.
        e.first_move = static_cast<std::uint32_t>(move_index);
        if (move_index + e.count > moves || f->size - f->pos < 6u * e.count) {
            // More moves than the header announced, or an entry cut short.
            const std::string where = "entry " + Num(book->entries.size());
            delete book;
            if (move_index + e.count > moves)
                return RefuseRead(why, JosekiBadFile, where, static_cast<std::int64_t>(at),
                                  "its " + Num(e.count) + " moves run past the header's move count " + Num(moves));
            return RefuseRead(why, JosekiBadFile, where, static_cast<std::int64_t>(at),
                              "its " + Num(e.count) + " moves need " + Num(6u * e.count) + " bytes, " +
                                  Num(f->size - f->pos) + " are left");
        }
        // One push to each vector per move keeps moves and bits the same length, so a single index
        // serves both.
        for (std::uint32_t i = 0; i < e.count; ++i) {
            book->moves.push_back(f->ReadU16());
            book->bits.push_back(f->ReadU32());
        }
        move_index += e.count;
        book->entries.push_back(e);
    }
    if (book->entries.size() < entries) {
        const std::string where = "entry " + Num(book->entries.size());
        delete book;
        return RefuseRead(why, JosekiBadFile, where, static_cast<std::int64_t>(f->size),
                          "the file ends before the entry; the header announces " + Num(entries));
    }
    *out = book;
    return JosekiOk;
}

}  // namespace

int JosekiInitFromMemory(const std::uint8_t* data, std::size_t size, JosekiData** out, ReadRefusal* why) {
    *out = nullptr;
    DataFile f;
    try {
        // The bytes are copied, so the caller's buffer is not needed once the call returns.
        f.data.assign(data, data + size);
    } catch (const std::bad_alloc&) {
        return RefuseRead(why, JosekiCannotOpen, "", -1, "not enough memory to copy the file");
    }
    f.size = size;
    return ParseBook(&f, out, why);
}

int JosekiInit(const char* path, JosekiData** out, ReadRefusal* why) {
    *out = nullptr;
    // Step 1. The whole file in memory.
    errno = 0;
    DataFile* f = LoadDataFile(path);
    if (!f) {
        // errno is saved before the message strings are built, since their allocations may change
        // it.
        const int e = errno;
        return RefuseRead(why, JosekiCannotOpen, "", -1,
                          !path ? std::string("no file name")
                          : e   ? std::strerror(e)
                                : std::string("cannot read the file"));
    }
    // Steps 2 to 6, then step 7: the loaded file is freed.
    const int r = ParseBook(f, out, why);
    // ParseBook copied all it needs into the book's own vectors, so the file can go whether or not
    // parsing succeeded.
    FreeDataFile(f);
    return r;
}

// The pointers that JosekiLookup hands out lead into the book's vectors and become invalid here.
void JosekiFree(JosekiData* book) { delete book; }

// ---------------------------------------------------------------------------
// Keys

namespace {

// Key class of a kind index (code & 0x1f) for the side to move; -1 none.
int KeyClass(int kind) {
    // The kind indexes have gaps, while the table needs dense classes: 0x13 and 0x18 have no
    // promoted form and fall to -1. Changing a class number changes the keys and makes existing
    // books unreadable by position.
    switch (kind) {
    case 0x01: return 0;
    case 0x02: return 1;
    case 0x03: return 2;
    case 0x04: return 3;
    case 0x05: return 4;
    case 0x06: return 5;
    case 0x07: return 6;
    case 0x08: return 7;
    case 0x11: return 8;
    case 0x12: return 9;
    case 0x14: return 10;
    case 0x15: return 11;
    case 0x16: return 12;
    case 0x17: return 13;
    default: return -1;
    }
}

const int HandKeyBase[8] = {0, 0, 2, 4, 8, 12, 16, 20};  // offset of kinds 1..7 in a hand block
// The number of pairs a kind owns, which is the distance to the next kind's offset. Pawns start at
// 20 and own 18, so a hand block is 38 pairs long, the distance from 2268 to 2306.
const int HandKeyRoom[8] = {0, 2, 2, 4, 4, 4, 4, 18};

}  // namespace

// XOR makes the key independent of the order of the koma array, so two boards with the same pieces
// on the same squares agree even when the pieces carry different numbers.
JosekiKey JosekiPositionKey(const Kyokumen& k) {
    JosekiKey key{0, 0};
    const int s = k.teban & 1;
    for (int i = 0; i < KomaCount; ++i) {
        const KomaEntry& e = k.koma[i];
        // Entries without a board square are left out here; pieces in hand enter the key through
        // mochigoma below.
        if (e.x < 1 || e.x > 9 || e.y < 1 || e.y > 9) continue;
        int cls = KeyClass(e.code & 0x1f);
        if (cls < 0) continue;
        if (!IsKomaOf(e.code, s)) cls += 14;
        // Turning the board for gote gives both sides the same key for mirrored positions. Sente's
        // pawn on (7,7) has row 6 and column 6, index 6 * 81 + 6 * 9 + 6 = 546, and gote's own
        // pawn on (3,3) gives the same 546.
        const int row = s == 0 ? e.y - 1 : 9 - e.y;
        const int col = s == 0 ? e.x - 1 : 9 - e.x;
        const int idx = cls * 81 + row * 9 + col;
        key.w0 ^= JosekiKeyTable[idx][0];
        key.w1 ^= JosekiKeyTable[idx][1];
    }
    for (int side = 0; side < 2; ++side) {
        const int base = side == s ? JosekiKeyHandBase : JosekiKeyOpponentHandBase;
        for (int kind = 1; kind <= 7; ++kind) {
            // A hand count selects one pair of its own instead of one pair per piece, as equal
            // pairs would cancel out under XOR. Three pawns in the mover's hand use only pair 2268
            // + 20 + 3 - 1 = 2290.
            int n = k.mochigoma[side][kind];
            if (n <= 0) continue;
            // The cap keeps the index inside this kind's block; a larger count would land on the
            // pairs of another kind or hand.
            if (n > HandKeyRoom[kind]) n = HandKeyRoom[kind];
            const int idx = base + HandKeyBase[kind] + n - 1;
            key.w0 ^= JosekiKeyTable[idx][0];
            key.w1 ^= JosekiKeyTable[idx][1];
        }
    }
    return key;
}

int JosekiLookup(const JosekiData* book, const Kyokumen& k, const std::uint16_t** moves, const std::uint32_t** bits) {
    // Besides a missing book this turns away a bucket count of 0, which would be a division by
    // zero below. When the result is 0, *moves and *bits are left as they were.
    if (!book || book->bucket_count == 0) return 0;
    const JosekiKey key = JosekiPositionKey(k);
    const JosekiBucket& b = book->buckets[(key.w1 ^ key.w0) % book->bucket_count];
    for (std::uint64_t i = b.first; i < static_cast<std::uint64_t>(b.first) + b.count; ++i) {
        if (i >= book->entries.size()) break;  // entries a shortened book lacks
        const JosekiEntry& e = book->entries[i];
        // Entries run from large to small keys, so larger ones are skipped and the first smaller
        // one ends the search. With w1 values 9, 7, 4 and a wanted 5, the scan passes 9 and 7 and
        // stops at 4.
        if (e.w1 > key.w1 || (e.w1 == key.w1 && e.w0 > key.w0)) continue;
        if (e.w1 < key.w1 || e.w0 < key.w0) break;
        // An entry without moves counts as not in the book. It also must not be indexed, as its
        // first_move may equal the size of the moves vector.
        if (e.count == 0) return 0;
        if (moves) *moves = &book->moves[e.first_move];
        if (bits) *bits = &book->bits[e.first_move];
        return static_cast<int>(e.count);
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Moves

JosekiMoveFields DecodeJosekiMove(std::uint16_t m) {
    JosekiMoveFields f;
    // The low 13 bits hold from + 90 * to. For (7,7) to (7,6), from is 66 and to is 51, which
    // makes 4656; taking 4656 apart gives 66 and 51 again.
    const int v = m & 0x1FFF;
    const int from = v % 90, to = v / 90;
    f.from_x = from % 10 + 1;
    f.from_y = from / 10 + 1;
    // Column 10 does not exist on the board and marks a drop, whose kind then stands in from_y.
    if (f.from_x == 10) f.from_x = 0;
    f.to_x = to % 9 + 1;
    f.to_y = to / 9 + 1;
    f.promote = (m >> 13) & 1;
    f.level = (m >> 14) & 3;
    return f;
}

std::uint16_t EncodeJosekiMove(const JosekiMoveFields& f) {
    // A drop takes the tenth column of the row given by its kind: kind 7 gives 6 * 10 + 9 = 69. No
    // board square has that value, since files reach only 8 here.
    const int from = (f.from_y - 1) * 10 + (f.from_x == 0 ? 9 : f.from_x - 1);
    const int to = (f.to_y - 1) * 9 + (f.to_x - 1);
    return static_cast<std::uint16_t>((from + 90 * to) | (f.promote ? 1 << 13 : 0) | ((f.level & 3) << 14));
}

// Turns gote's squares to sente's view, the reverse of what JosekiMatchMove does on the way back.
std::uint16_t JosekiMoveOfSashite(const Kyokumen& k, const Sashite& s, int level) {
    const bool gote = (k.teban & 1) != 0;
    JosekiMoveFields f;
    if (s.from_x == 0) {
        f.from_x = 0;
        // The kind goes where the rank would be and must not be turned for gote, unlike the target
        // square.
        f.from_y = KomaKind(s.my_koma);
    } else {
        f.from_x = gote ? 10 - s.from_x : s.from_x;
        f.from_y = gote ? 10 - s.from_y : s.from_y;
    }
    f.to_x = gote ? 10 - s.to_x : s.to_x;
    f.to_y = gote ? 10 - s.to_y : s.to_y;
    // A drop is stored without promotion whatever the flag in s says.
    f.promote = s.from_x != 0 && s.promote;
    f.level = level;
    return EncodeJosekiMove(f);
}

int IsSashiteLegal(const Kyokumen& k, const Sashite& s) {
    // A pass is never a legal book move, so it is turned away before the position is copied.
    if (s.from_x == SashitePassX) return 0;
    // IsLegalSashite takes a pointer to a position it may change, so it gets a copy and the
    // caller's k stays as it is.
    const std::unique_ptr<Kyokumen> c = std::make_unique<Kyokumen>(k);
    return IsLegalSashite(c.get(), s);
}

int JosekiMatchMove(const Kyokumen& k, std::uint16_t move, Sashite* out) {
    JosekiMoveFields f = DecodeJosekiMove(move);
    // Thirteen bits can hold more than the 7,290 valid codes. Code 8191, for example, has to = 91
    // and would land on rank 11, so it names no move.
    if (f.to_x < 1 || f.to_x > 9 || f.to_y < 1 || f.to_y > 9) return 0;
    // For a drop from_y is a kind, so only the target square is turned.
    if (k.teban & 1) {
        if (f.from_x != 0) {
            f.from_x = 10 - f.from_x;
            f.from_y = 10 - f.from_y;
        }
        f.to_x = 10 - f.to_x;
        f.to_y = 10 - f.to_y;
    }
    std::vector<Sashite> buf(SashiteBufferSize);
    int count = 0;
    GenAllSashite(k, &count, buf.data());
    const Sashite* match = nullptr;
    if (f.from_x != 0) {
        for (int i = 0; i < count && !match; ++i) {
            const Sashite& g = buf[i];
            // Promotion is compared as yes or no, so a move that may or may not promote matches
            // just the variant that the book names.
            if (g.from_x == f.from_x && g.from_y == f.from_y && g.to_x == f.to_x && g.to_y == f.to_y &&
                (g.promote != 0) == (f.promote != 0))
                match = &g;
        }
    } else {
        // The engine's numbering is tried on all moves first, and the second pass runs only if
        // nothing matched. A code with kind 1 means a rook drop if one can be made on that square,
        // and otherwise a pawn drop, 8 - 1 = 7.
        for (int attempt = 0; attempt < 2 && !match; ++attempt) {
            int kind = f.from_y;
            if (attempt == 1) {
                if (kind < 1 || kind > 7) break;
                kind = 8 - kind;  // the user interface's numbering
            }
            for (int i = 0; i < count && !match; ++i) {
                const Sashite& g = buf[i];
                if (g.from_x == 0 && g.to_x == f.to_x && g.to_y == f.to_y && KomaKind(g.my_koma) == kind) match = &g;
            }
        }
    }
    // The generated list may hold moves that leave the king attacked, so the match is checked for
    // legality before it is handed out.
    if (!match || !IsSashiteLegal(k, *match)) return 0;
    *out = *match;
    // The links are cleared because the list they belong to, buf, is destroyed on return.
    out->prev = out->next = nullptr;
    return 1;
}

int JosekiSelectMove(const JosekiData* book, const Kyokumen& k, const int weights[4], Sashite* out,
                     std::uint32_t* out_bits, int mask) {
    // Step 1. The position's book moves.
    const std::uint16_t* moves = nullptr;
    const std::uint32_t* bits = nullptr;
    const int n = JosekiLookup(book, k, &moves, &bits);
    if (n == 0) return 0;
    // Step 2. Only the moves of the allowed strategies, when there are any.
    bool restrict_to_mask = false;
    // A mask with all strategy bits set restricts nothing. With a narrower one, the moves are
    // filtered only if at least one shares a bit with it; otherwise all of them stay in the draw.
    if ((mask & SenkeiAllBits) != SenkeiAllBits) {
        for (int i = 0; i < n; ++i)
            if (bits[i] & static_cast<std::uint32_t>(mask)) restrict_to_mask = true;
    }
    // Step 3. The weights by level, summed up.
    std::int64_t cumulative[256];
    std::int64_t sum = 0;
    // An entry's move count is one byte in the file, so n is at most 255 and stays inside
    // cumulative.
    for (int i = 0; i < n; ++i) {
        const JosekiMoveFields f = DecodeJosekiMove(moves[i]);
        const bool eligible = !restrict_to_mask || (bits[i] & static_cast<std::uint32_t>(mask));
        const int w = eligible ? weights[f.level] : 0;
        // Negative weights count as 0, so the running sums never fall, which the draw below relies
        // on.
        if (w > 0) sum += w;
        cumulative[i] = sum;
        DebugPrint("No.%d:(%d,%d)->(%d,%d)[%d]:level%d:senkei%8x waight:%d\n", i, f.from_x, f.from_y, f.to_x, f.to_y,
                   f.promote, f.level, static_cast<unsigned>(bits[i]), w);
    }
    // Step 4. Nothing to choose from.
    if (sum < 1) return 0;
    // Step 5. The draw.
    const std::uint32_t r = NextRandom() % static_cast<std::uint32_t>(sum);
    // Finds the first move whose running sum exceeds r. For levels 0, 2, 1 with the think weights
    // the sums are 20, 21, 31: r = 0 to 19 takes the first move, 20 the second and 21 to 30 the
    // third. A move of weight 0 repeats the sum before it and is passed over.
    int chosen = 0;
    while (chosen < n - 1 && static_cast<std::int64_t>(r) >= cumulative[chosen]) ++chosen;
    // Steps 6 to 8. The legal move the book move names.
    if (!JosekiMatchMove(k, moves[chosen], out)) {
        // The draw is not repeated with another move; the caller gets 0 as for a position outside
        // the book, and *out_bits stays unwritten.
        DebugPrint("not found!\n");
        return 0;
    }
    if (out_bits) *out_bits = bits[chosen];
    return 1;
}

// ---------------------------------------------------------------------------
// Writing

bool BuildJosekiFile(const std::vector<JosekiSourceEntry>& entries, int version, std::uint32_t bucket_count,
                     std::vector<std::uint8_t>* out, std::string* error) {
    // All failures come before *out is first touched, so a refused build leaves the caller's
    // buffer as it was.
    auto fail = [&](const char* text) {
        if (error) *error = text;
        return false;
    };
    if (version != 2 && version != 3) return fail("version must be 2 or 3");
    if (bucket_count == 0) return fail("bucket count must be above 0");
    std::uint64_t move_count = 0;
    for (const JosekiSourceEntry& e : entries) {
        // The format stores an entry's move count in one byte.
        if (e.moves.size() > 255) return fail("a position has more than 255 book moves");
        move_count += e.moves.size();
    }
    const std::uint64_t limit = version == 2 ? 0xFFFF : 0xFFFFFFFFull;
    if (bucket_count > limit || entries.size() > limit || move_count > limit)
        return fail("too many buckets, positions or moves for the book version");
    // Pointers are sorted instead of the entries, which avoids copying their move vectors and
    // leaves the caller's list in its order.
    std::vector<const JosekiSourceEntry*> order;
    order.reserve(entries.size());
    for (const JosekiSourceEntry& e : entries) order.push_back(&e);
    auto bucket_of = [&](const JosekiSourceEntry* e) { return (e->key.w1 ^ e->key.w0) % bucket_count; };
    // Bucket first, then decreasing w1 and w0: each bucket becomes one unbroken run of entries, in
    // the order JosekiLookup needs to stop at the first smaller key.
    std::stable_sort(order.begin(), order.end(), [&](const JosekiSourceEntry* a, const JosekiSourceEntry* b) {
        const std::uint32_t ba = bucket_of(a), bb = bucket_of(b);
        if (ba != bb) return ba < bb;
        if (a->key.w1 != b->key.w1) return a->key.w1 > b->key.w1;
        return a->key.w0 > b->key.w0;
    });
    // Equal keys share a bucket and sort next to each other, so comparing neighbours finds every
    // duplicate. The lookup would only ever reach the first of two.
    for (std::size_t i = 1; i < order.size(); ++i)
        if (order[i]->key == order[i - 1]->key) return fail("two entries with the same key");
    std::vector<std::uint32_t> first(bucket_count, 0), count(bucket_count, 0);
    // Walking backwards leaves the lowest index of each bucket in first, as later steps overwrite
    // earlier ones.
    for (std::size_t i = order.size(); i-- > 0;) {
        const std::uint32_t b = bucket_of(order[i]);
        first[b] = static_cast<std::uint32_t>(i);
        ++count[b];
    }
    for (std::uint32_t b = 0; b < bucket_count; ++b) {
        // The per-bucket count is 16 bits wide in both versions, so version 3 needs this check
        // although its entry count may be larger.
        if (count[b] > 0xFFFF) return fail("a bucket holds more than 65535 positions");
        if (count[b] == 0) first[b] = 0;
    }
    std::vector<std::uint8_t>& o = *out;
    o.clear();
    // Writes the low byte first, matching the DataFile readers: put(0x1234, 2) appends 0x34, then
    // 0x12.
    auto put = [&](std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) o.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    const char* magic = version == 2 ? "JoSeKi2" : "JoSeKi3";
    o.insert(o.end(), magic, magic + 8);  // with its terminating zero
    const int cw = version == 2 ? 2 : 4;
    put(bucket_count, cw);
    put(entries.size(), cw);
    put(move_count, cw);
    // The tables must follow in this order with no padding, because ParseBook reads straight
    // through and finds an entry only by having read those before it.
    for (std::uint32_t b = 0; b < bucket_count; ++b) {
        put(first[b], cw);
        put(count[b], 2);
    }
    for (const JosekiSourceEntry* e : order) {
        put(e->key.w0, 4);
        put(e->key.w1, 4);
        put(e->moves.size(), 1);
        for (const JosekiSourceMove& m : e->moves) {
            put(m.move, 2);
            put(m.bits, 4);
        }
    }
    return true;
}
