// The opening book: file reading (also of hostile files), keys, lookup and
// the book move choice.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/board/board.h"
#include "engine/search/joseki.h"
#include "engine/search/joseki_key_table.h"
#include "tests/common/engine_test_util.h"
#include "tests/search/search_groundwork_util.h"

namespace {

using srtest::FromSfen;
using srtest::Mirror;

// Packs a board move into the book's 16 bits: the two squares share the low 13 bits and the level
// sits in the top two, which is why the playout test reads it back with a shift by 14.
std::uint16_t Mv(int fx, int fy, int tx, int ty, int promote = 0, int level = 0) {
    return EncodeJosekiMove(JosekiMoveFields{fx, fy, tx, ty, promote, level});
}
// A drop has no origin square: from_x is 0 and from_y carries the kind instead.
std::uint16_t Drop(int kind, int tx, int ty, int level = 0) {
    return EncodeJosekiMove(JosekiMoveFields{0, kind, tx, ty, 0, level});
}

// Uses EXPECT because an ASSERT cannot return from a function with a result; after a failed build
// the caller still gets whatever is in bytes.
std::vector<std::uint8_t> Build(const std::vector<JosekiSourceEntry>& e, int version = 3, std::uint32_t buckets = 7) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(BuildJosekiFile(e, version, buckets, &bytes, &error)) << error;
    return bytes;
}

// The caller owns the returned book and releases it with JosekiFree. When a refusal is expected,
// the pointer has to come back null.
JosekiData* Load(const std::vector<std::uint8_t>& bytes, int expected = JosekiOk) {
    JosekiData* book = nullptr;
    EXPECT_EQ(JosekiInitFromMemory(bytes.data(), bytes.size(), &book), expected);
    if (expected != JosekiOk) {
        EXPECT_EQ(book, nullptr);
    }
    return book;
}

// Mirror turns the board and exchanges the colours and the side to move. The key is taken from the
// mover's view, so one book entry serves a position and its mirror image.
TEST(JosekiKey, MirroredPositionHasTheSameKey) {
    // The last position covers large hand counts: sente holds 17 pawns, and the eighteenth stands
    // on the board as a tokin.
    const char* sfens[] = {
        "startpos",
        "lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 2",
        "ln1g1g1nl/1r1sk1sb1/p1pppp1pp/9/1p7/2P6/PPSPPPP1P/1B3K1R1/LN1G1GSNL b Pp 1",
        "4k4/9/4+P4/9/9/9/9/9/4K4 b 2R2B3G4S4N4L17Pg 1",
    };
    for (const char* s : sfens) {
        const Kyokumen k = FromSfen(s);
        const std::string m = Mirror(k);
        const Kyokumen km = FromSfen(m);
        EXPECT_EQ(JosekiPositionKey(k), JosekiPositionKey(km)) << s << " vs " << m;
    }
    // Different hands differ.
    EXPECT_FALSE(JosekiPositionKey(FromSfen("4k4/9/9/9/9/9/9/9/4K4 b P 1")) ==
                 JosekiPositionKey(FromSfen("4k4/9/9/9/9/9/9/9/4K4 b 2P 1")));
}

TEST(JosekiKey, ExplicitPairs) {
    // Sente to move, a lone sente king on 5i and gote king on 5a, one sente pawn in hand.
    const Kyokumen k = FromSfen("4k4/9/9/9/9/9/9/9/4K4 b P 1");
    std::uint32_t w0 = 0, w1 = 0;
    // The key is two 32-bit words, each the XOR of one table column over the indices present, so
    // the order in which pieces are added does not matter.
    auto add = [&](int idx) {
        w0 ^= JosekiKeyTable[idx][0];
        w1 ^= JosekiKeyTable[idx][1];
    };
    // A board index is piece row * 81 + rank row * 9 + column, here 567 + 72 + 4 = 643. The
    // enemy's pieces lie 14 piece rows further on, so the other king gives 21 * 81 + 4 = 1705.
    add(7 * 81 + 8 * 9 + 4);         // own king, row rank-1 = 8, column file-1 = 4
    add((14 + 7) * 81 + 0 * 9 + 4);  // enemy king on 5a
    add(2288);                       // one pawn in the side to move's hand
    EXPECT_EQ(JosekiPositionKey(k).w0, w0);
    EXPECT_EQ(JosekiPositionKey(k).w1, w1);
    // Gote to move: the board is turned; the pawn is now the opponent's.
    const Kyokumen g = FromSfen("4k4/9/9/9/9/9/9/9/4K4 w 2p 1");
    // With gote to move the two kings swap roles and give the same indices, 1705 and 643. Only the
    // hand index differs: two pawns held by the mover are 2288 + 2 - 1 = 2289.
    w0 = w1 = 0;
    add((14 + 7) * 81 + 0 * 9 + 4);  // sente's king on 5i: row 9 - 9, column 9 - 5
    add(7 * 81 + 8 * 9 + 4);         // gote's king on 5a: row 8, column 4
    add(2288 + 1);                   // two pawns, side to move
    EXPECT_EQ(JosekiPositionKey(g).w0, w0);
    EXPECT_EQ(JosekiPositionKey(g).w1, w1);
}

TEST(JosekiMove, EncodeDecode) {
    const JosekiMoveFields f = DecodeJosekiMove(Mv(7, 7, 7, 6, 0, 2));
    EXPECT_EQ(f.from_x, 7);
    EXPECT_EQ(f.from_y, 7);
    EXPECT_EQ(f.to_x, 7);
    EXPECT_EQ(f.to_y, 6);
    EXPECT_EQ(f.level, 2);
    // The origin part is 66 and stays below 90, so the destination part 51 can be stacked on it by
    // multiplying with 90: 66 + 4590 = 4656. The mask keeps the 13 bits of the squares and drops
    // the flags above them.
    EXPECT_EQ(Mv(7, 7, 7, 6) & 0x1FFF, (6 * 10 + 6) + 90 * (5 * 9 + 6));
    const JosekiMoveFields d = DecodeJosekiMove(Drop(7, 5, 5, 3));
    EXPECT_EQ(d.from_x, 0);
    EXPECT_EQ(d.from_y, 7);
    EXPECT_EQ(d.level, 3);
    EXPECT_EQ(DecodeJosekiMove(Mv(8, 8, 2, 2, 1)).promote, 1);
}

// Writes a version 2 file byte by byte, so that the reader is checked against a fixed layout and
// not only against the builder. After the 8-byte magic come three 16-bit counts for buckets,
// entries and moves, then the bucket's first entry and entry count.
TEST(JosekiInit, VersionTwoMinimalFile) {
    const Kyokumen k = FromSfen("startpos");
    const JosekiKey key = JosekiPositionKey(k);
    // Hand-made: counts 1, 1, 2; one bucket; one entry with two moves.
    std::vector<std::uint8_t> b = {'J', 'o', 'S', 'e', 'K', 'i', '2', 0, 1, 0, 1, 0, 2, 0, 0, 0, 1, 0};
    // Shifting out the lowest byte first gives little-endian order whatever the host's own byte
    // order is.
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    // An entry is the 8-byte key, one byte with the move count, and 6 bytes a move: 2 for the move
    // and 4 for its strategy bits. This one takes 8 + 1 + 2 * 6 = 21 bytes.
    put32(key.w0);
    put32(key.w1);
    b.push_back(2);
    const std::uint16_t m1 = Mv(7, 7, 7, 6), m2 = Mv(2, 7, 2, 6, 0, 1);
    b.push_back(m1 & 0xff);
    b.push_back(m1 >> 8);
    put32(0x1);
    b.push_back(m2 & 0xff);
    b.push_back(m2 >> 8);
    put32(0x6);
    JosekiData* book = Load(b);
    ASSERT_NE(book, nullptr);
    const std::uint16_t* moves;
    const std::uint32_t* bits;
    ASSERT_EQ(JosekiLookup(book, k, &moves, &bits), 2);
    EXPECT_EQ(moves[0], m1);
    EXPECT_EQ(moves[1], m2);
    EXPECT_EQ(bits[1], 6u);
    // Both moves come up.
    bool seen[2] = {false, false};
    // The levels 0 and 1 weigh 20 and 10, so the move from file 2 has one chance in three for a
    // seed, and 99 seeds are ample to meet both moves.
    for (unsigned seed = 1; seed < 100; ++seed) {
        SetRandomSeed(seed);
        Sashite s;
        std::uint32_t sb = 0;
        ASSERT_EQ(JosekiSelectMove(book, k, JosekiLevelWeightsThink, &s, &sb, 0x3FFFF), 1);
        seen[s.from_x == 2] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1]);
    // With a single bucket this position falls into the same one as the stored entry, so the
    // result 0 has to come from comparing the keys.
    EXPECT_EQ(JosekiLookup(book, FromSfen("lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 2"), &moves,
                           &bits),
              0);
    JosekiFree(book);
    // The same bytes as the builder writes.
    JosekiSourceEntry e{key, {{m1, 1}, {m2, 6}}};
    // Equality of the whole vector ties the builder to the hand-made layout, so a change of format
    // on one side alone shows up here.
    EXPECT_EQ(Build({e}, 2, 1), b);
}

TEST(JosekiInit, HostileFiles) {
    const Kyokumen k = FromSfen("startpos");
    JosekiSourceEntry e{JosekiPositionKey(k), {{Mv(7, 7, 7, 6), 1}, {Mv(2, 7, 2, 6), 2}}};
    JosekiSourceEntry e2{
        JosekiPositionKey(FromSfen("lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 2")),
        {{Mv(3, 7, 3, 6), 1}}};
    // Two entries with three moves in three buckets, in both versions. They are loaded undamaged
    // first, so a refusal further down is due to the damage alone.
    const std::vector<std::uint8_t> good3 = Build({e, e2}, 3, 3);
    const std::vector<std::uint8_t> good2 = Build({e, e2}, 2, 3);
    JosekiFree(Load(good3));
    JosekiFree(Load(good2));

    // Each damaged file with the result and the reason: the part, the byte
    // and what is wrong.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        int expected;
        const char* where;
        std::int64_t offset;
        std::string what;
    };
    std::vector<Case> cases;
    // Takes the file by value, so the good bytes stay intact for the next case. The patch
    // overwrites in place and must fit inside the file, as nothing is appended.
    auto with = [](std::vector<std::uint8_t> b, std::size_t at, std::vector<std::uint8_t> v) {
        for (std::size_t i = 0; i < v.size(); ++i) b[at + i] = v[i];
        return b;
    };
    auto first = [&](std::size_t n) { return std::vector<std::uint8_t>(good3.begin(), good3.begin() + n); };
    // Byte 20 is the 8-byte magic plus three counts of 4 bytes. The offset reported for a cut
    // header is 8, where the counts begin, and not the place of the cut.
    const std::string counts_cut = "the three counts of 4 bytes each need the file to go on past byte 20, it is ";
    cases.push_back({"empty", {}, JosekiBadFile, "header", 0, "the file is 0 bytes, shorter than the 8-byte magic"});
    cases.push_back(
        {"seven bytes", first(7), JosekiBadFile, "header", 0, "the file is 7 bytes, shorter than the 8-byte magic"});
    cases.push_back({"magic only", first(8), JosekiBadFile, "header", 8, counts_cut + "8 bytes"});
    cases.push_back({"eighth byte not zero", with(good3, 7, {'x'}), JosekiBadFile, "header", 7,
                     "the magic ends with byte 120 instead of a zero"});
    cases.push_back(
        {"version 4", with(good3, 6, {'4'}), JosekiBadFile, "header", 6, "version byte 52 is neither '2' nor '3'"});
    cases.push_back({"lower-case magic", with(good3, 0, {'j'}), JosekiBadFile, "header", 0,
                     "the file does not start with the magic \"JoSeKi\""});
    cases.push_back(
        {"zero buckets v3", with(good3, 8, {0, 0, 0, 0}), JosekiBadFile, "header", 8, "the bucket count is 0"});
    // Version 2 counts are 16 bits wide, so two zero bytes clear the bucket count here where
    // version 3 needs four.
    cases.push_back({"zero buckets v2", with(good2, 8, {0, 0}), JosekiBadFile, "header", 8, "the bucket count is 0"});
    // v3: counts at 8, 12 and 16, the bucket table at 20 (6 bytes a bucket),
    // the entries at 38 (36 bytes: 2 entries, 3 moves).
    cases.push_back({"huge bucket count", with(good3, 8, {0xff, 0xff, 0xff, 0xff}), JosekiBadFile, "bucket table", 20,
                     "4294967295 buckets need 25769803770 bytes, 54 are left"});
    // The least size of the entries is 9 bytes an entry plus 6 a move: 2147483647 * 9 + 3 * 6 =
    // 19327352841. It is compared with the bytes left before any entry is read.
    cases.push_back({"huge entry count", with(good3, 12, {0xff, 0xff, 0xff, 0x7f}), JosekiBadFile, "entries", 38,
                     "2147483647 entries and 3 moves need at least 19327352841 bytes, 36 are left"});
    // This sum needs more than 32 bits: 2 * 9 + 4294967295 * 6 = 25769803788 would wrap to 12,
    // which is less than the 36 bytes left, and the file would be accepted.
    cases.push_back({"huge move count", with(good3, 16, {0xff, 0xff, 0xff, 0xff}), JosekiBadFile, "entries", 38,
                     "2 entries and 4294967295 moves need at least 25769803788 bytes, 36 are left"});
    // v2: the bucket table at 14 (4 bytes a bucket), the entries at 26.
    cases.push_back({"v2 huge counts", with(good2, 10, {0xff, 0xff, 0xff, 0xff}), JosekiBadFile, "entries", 26,
                     "65535 entries and 65535 moves need at least 983025 bytes, 36 are left"});
    // Bucket 0 of the v3 file starts at byte 20: first (u32), count (u16).
    cases.push_back({"bucket range past the end", with(good3, 20, {1, 0, 0, 0, 5, 0}), JosekiBadFile, "bucket 0", 20,
                     "names 5 entries from entry 1, the book has 2"});
    // First entry plus count would wrap to 0 in 32 bits and look like a range inside the book, so
    // this case needs a check that does not overflow.
    cases.push_back({"bucket first past the end", with(good3, 20, {0xff, 0xff, 0xff, 0xff, 1, 0}), JosekiBadFile,
                     "bucket 0", 20, "names 1 entries from entry 4294967295, the book has 2"});
    // The file is 38 + 36 = 74 bytes long, so cutting 3 leaves 33 for the entries. The size check
    // catches this before the entries are walked.
    cases.push_back({"cut inside the last entry", first(good3.size() - 3), JosekiBadFile, "entries", 38,
                     "2 entries and 3 moves need at least 36 bytes, 33 are left"});
    cases.push_back({"cut inside the header", first(14), JosekiBadFile, "header", 8, counts_cut + "14 bytes"});
    // Move count 2 less than the entries hold (3): refused at the entry that
    // runs past it (entry 0 holds 1 move, so entry 1 starts at 38 + 15),
    // nothing read past the arrays.
    cases.push_back({"more moves than announced", with(good3, 16, {2, 0, 0, 0}), JosekiBadFile, "entry 1", 53,
                     "its 2 moves run past the header's move count 2"});
    for (const Case& c : cases) {
        JosekiData* book = nullptr;
        ReadRefusal why;
        // Besides the result code, the refusal must name the part, the byte offset and the reason
        // exactly, so a change of wording in the reader has to be made here too.
        EXPECT_EQ(JosekiInitFromMemory(c.bytes.data(), c.bytes.size(), &book, &why), c.expected) << c.name;
        EXPECT_EQ(book, nullptr) << c.name;
        EXPECT_EQ(why.where, c.where) << c.name;
        EXPECT_EQ(why.offset, c.offset) << c.name;
        EXPECT_EQ(why.what, c.what) << c.name;
        JosekiFree(book);
    }
    // A longer file with trailing bytes still loads.
    std::vector<std::uint8_t> longer = good3;
    // The size checks ask for at least the needed bytes, not for an exact length, so an extra byte
    // at the end is no reason to refuse.
    longer.push_back(0);
    JosekiFree(Load(longer));
}

TEST(JosekiInit, FilesOnDisk) {
    // Starts from a non-null value, so that the null expected below proves the failed call wrote
    // the pointer. The value is never dereferenced.
    JosekiData* book = reinterpret_cast<JosekiData*>(1);
    ReadRefusal why;
    EXPECT_EQ(JosekiInit((testing::TempDir() + "no_such_book.jdb").c_str(), &book, &why), JosekiCannotOpen);
    EXPECT_EQ(book, nullptr);
    // When the file cannot be opened there is no part or byte to blame: where stays empty, offset
    // is -1, and Text gives the bare reason.
    EXPECT_EQ(why.where, "");
    EXPECT_EQ(why.offset, -1);
    EXPECT_EQ(why.what, "No such file or directory");
    EXPECT_EQ(why.Text(), "No such file or directory");
    EXPECT_EQ(JosekiInit(nullptr, &book, &why), JosekiCannotOpen);
    EXPECT_EQ(why.what, "no file name");
    const std::string path = testing::TempDir() + "joseki_test_book.jdb";
    const std::vector<std::uint8_t> bytes = Build({{JosekiPositionKey(FromSfen("startpos")), {{Mv(7, 7, 7, 6), 1}}}});
    // Binary mode keeps line-end translation from changing bytes of the book on platforms that do
    // it.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    ASSERT_EQ(JosekiInit(path.c_str(), &book), JosekiOk);
    // Both output pointers may be null when only the number of moves is wanted.
    EXPECT_EQ(JosekiLookup(book, FromSfen("startpos"), nullptr, nullptr), 1);
    JosekiFree(book);
}

// The prefix is built from what is known: an empty part or an offset of -1 is left out together
// with its punctuation, and with neither only the reason remains.
TEST(ReadRefusal, TextNamesThePartAndTheByte) {
    EXPECT_EQ((ReadRefusal{"entry 3", 57, "its 4 moves run past the header's move count 5"}).Text(),
              "entry 3, byte 57: its 4 moves run past the header's move count 5");
    EXPECT_EQ((ReadRefusal{"bucket table", -1, "too long"}).Text(), "bucket table: too long");
    EXPECT_EQ((ReadRefusal{"", 12, "a stray byte"}).Text(), "byte 12: a stray byte");
    EXPECT_EQ((ReadRefusal{"", -1, "No such file or directory"}).Text(), "No such file or directory");
}

TEST(DataFile, ReadersReturnAllOnesAtTheEnd) {
    DataFile f;
    f.data = {1, 2, 3};
    f.size = 3;
    EXPECT_EQ(f.ReadU16(), 0x0201);
    // One byte is left, too few for 16 bits, so the result is all ones and not a value made from
    // half the data. The position is set by hand before the next read, so the test does not depend
    // on where a failed read leaves it.
    EXPECT_EQ(f.ReadU16(), 0xFFFF);
    f.pos = 0;
    EXPECT_EQ(f.ReadU32(), 0xFFFFFFFFu);
    f.pos = 2;
    EXPECT_EQ(f.ReadU8(), 3);
    // A stored byte can be 0xFF as well, so this value alone does not tell a caller that the data
    // has ended.
    EXPECT_EQ(f.ReadU8(), 0xFF);
    char out[4];
    f.pos = 1;
    // Four bytes are asked for from position 1 of 3. The two that exist are copied and counted, so
    // a short read shows in the result, as with fread.
    EXPECT_EQ(f.ReadBytes(out, 1, 4), 2u);
    EXPECT_EQ(out[1], 3);
}

TEST(JosekiSelectMove, LevelWeightProportions) {
    const Kyokumen k = FromSfen("startpos");
    JosekiData* book = Load(Build(
        {{JosekiPositionKey(k), {{Mv(7, 7, 7, 6, 0, 0), 1}, {Mv(2, 7, 2, 6, 0, 1), 1}, {Mv(5, 7, 5, 6, 0, 3), 1}}}}));
    ASSERT_NE(book, nullptr);
    // Only levels 0 and 1 have weight, so the expected shares are 20/30 and 10/30. With 3000 draws
    // the standard deviation is about 0.009, which leaves the tolerance of 0.04 more than four
    // times as wide.
    const int weights[4] = {20, 10, 0, 0};
    SetRandomSeed(20240601);
    int counts[3] = {0, 0, 0};
    const int draws = 3000;
    for (int i = 0; i < draws; ++i) {
        Sashite s;
        std::uint32_t bits;
        ASSERT_EQ(JosekiSelectMove(book, k, weights, &s, &bits, 0x3FFFF), 1);
        counts[s.from_x == 7 ? 0 : (s.from_x == 2 ? 1 : 2)]++;
    }
    EXPECT_NEAR(counts[0] / double(draws), 2.0 / 3.0, 0.04);
    EXPECT_NEAR(counts[1] / double(draws), 1.0 / 3.0, 0.04);
    EXPECT_EQ(counts[2], 0);
    // The think weights {20, 10, 1, 0} give level 3 no chance either.
    for (int i = 0; i < 300; ++i) {
        Sashite s;
        std::uint32_t bits;
        ASSERT_EQ(JosekiSelectMove(book, k, JosekiLevelWeightsThink, &s, &bits, 0x3FFFF), 1);
        EXPECT_NE(s.from_x, 5);
    }
    JosekiFree(book);
    // Only a level-3 move: the weights sum to 0 and no move is chosen.
    book = Load(Build({{JosekiPositionKey(k), {{Mv(5, 7, 5, 6, 0, 3), 1}}}}));
    Sashite s;
    std::uint32_t bits;
    // A weight total of 0 leaves no range to draw from, so the call reports no move even though
    // the position is in the book.
    EXPECT_EQ(JosekiSelectMove(book, k, JosekiLevelWeightsThink, &s, &bits, 0x3FFFF), 0);
    JosekiFree(book);
}

TEST(JosekiSelectMove, ChoiceFollowsTheDrawnNumber) {
    const Kyokumen k = FromSfen("startpos");
    JosekiData* book = Load(Build(
        {{JosekiPositionKey(k), {{Mv(7, 7, 7, 6, 0, 0), 1}, {Mv(2, 7, 2, 6, 0, 1), 2}, {Mv(5, 7, 5, 6, 0, 2), 4}}}}));
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SetRandomSeed(seed);
        // Predicts the choice from the same generator: 0 to 19 picks the first move, 20 to 29 the
        // second, and 30 the third. This fixes the stored order of the moves and the use of the
        // first number drawn, reduced modulo the weight total.
        const std::uint32_t r = NextRandom() % 31u;  // 20 + 10 + 1
        const int expected_file = r < 20 ? 7 : (r < 30 ? 2 : 5);
        // Seeding again rewinds the generator, so the call below sees the number already used for
        // the prediction.
        SetRandomSeed(seed);
        Sashite s;
        std::uint32_t bits = 0;
        ASSERT_EQ(JosekiSelectMove(book, k, JosekiLevelWeightsThink, &s, &bits, 0x3FFFF), 1);
        EXPECT_EQ(s.from_x, expected_file) << seed;
        EXPECT_EQ(bits, expected_file == 7 ? 1u : (expected_file == 2 ? 2u : 4u));
    }
    JosekiFree(book);
}

TEST(JosekiSelectMove, StrategyMask) {
    const Kyokumen k = FromSfen("startpos");
    JosekiData* book =
        Load(Build({{JosekiPositionKey(k), {{Mv(7, 7, 7, 6), 0x1}, {Mv(2, 7, 2, 6), 0x2}, {Mv(5, 7, 5, 6), 0x6}}}}));
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SetRandomSeed(seed);
        Sashite s;
        std::uint32_t bits;
        // A move is eligible when its bits share one with the mask. 0x6 & 0x4 is 4, while 0x1 and
        // 0x2 give 0, so only the move from file 5 remains.
        ASSERT_EQ(JosekiSelectMove(book, k, JosekiLevelWeightsThink, &s, &bits, 0x4), 1);
        EXPECT_EQ(s.from_x, 5);
        ASSERT_EQ(JosekiSelectMove(book, k, JosekiLevelWeightsThink, &s, &bits, 0x3), 1);
        EXPECT_NE(s.from_x, 9);
    }
    // No move meets the mask: every move is eligible again.
    bool seen7 = false;
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SetRandomSeed(seed);
        Sashite s;
        std::uint32_t bits;
        // 0x100 meets none of the three moves, and the mask is then ignored rather than leaving
        // the position without a book move. Equal levels give the move from file 7 one chance in
        // three for a seed.
        ASSERT_EQ(JosekiSelectMove(book, k, JosekiLevelWeightsThink, &s, &bits, 0x100), 1);
        seen7 |= s.from_x == 7;
    }
    EXPECT_TRUE(seen7);
    JosekiFree(book);
}

// Book moves are stored as the mover sees them, so for gote both coordinates are turned with 10
// minus the value: 7-7 to 7-6 is played as 3-3 to 3-4.
TEST(JosekiSelectMove, GoteMovesAreTurned) {
    // After 2g2f gote is to move; the book stores gote's 3c3d as sente's 7g7f.
    const Kyokumen k = FromSfen("lnsgkgsnl/1r5b1/ppppppppp/9/9/7P1/PPPPPPP1P/1B5R1/LNSGKGSNL w - 2");
    JosekiData* book = Load(Build({{JosekiPositionKey(k), {{Mv(7, 7, 7, 6), 0x10}}}}));
    Sashite s;
    std::uint32_t bits = 0;
    ASSERT_EQ(JosekiSelectMove(book, k, JosekiLevelWeightsThink, &s, &bits, 0x3FFFF), 1);
    EXPECT_EQ(s.from_x, 3);
    EXPECT_EQ(s.from_y, 3);
    EXPECT_EQ(s.to_x, 3);
    EXPECT_EQ(s.to_y, 4);
    EXPECT_EQ(s.my_koma, KomaFU | KomaGOTE);
    EXPECT_EQ(bits, 0x10u);
    // The way back turns the move again, so storing a gote move and playing it use the same view.
    EXPECT_EQ(JosekiMoveOfSashite(k, s, 0), Mv(7, 7, 7, 6));
    JosekiFree(book);
}

TEST(JosekiSelectMove, DropKinds) {
    // Sente holds a pawn only: a drop stored with the interface's pawn kind (1)
    // finds the engine's pawn drop.
    const Kyokumen k = FromSfen("4k4/9/9/9/9/9/9/9/4K4 b P 1");
    // Kind 7 and kind 1 must both lead to the pawn drop here, since no rook is in hand to claim
    // kind 1.
    for (int kind : {7, 1}) {
        JosekiData* book = Load(Build({{JosekiPositionKey(k), {{Drop(kind, 5, 5), 1}}}}));
        Sashite s;
        std::uint32_t bits;
        ASSERT_EQ(JosekiSelectMove(book, k, JosekiLevelWeightsThink, &s, &bits, 0x3FFFF), 1) << kind;
        EXPECT_EQ(s.from_x, 0);
        EXPECT_EQ(KomaKind(s.my_koma), KomaFU);
        EXPECT_EQ(s.to_x, 5);
        EXPECT_EQ(s.to_y, 5);
        JosekiFree(book);
    }
    // With a rook in hand too, kind 1 is the rook.
    const Kyokumen kr = FromSfen("4k4/9/9/9/9/9/9/9/4K4 b RP 1");
    JosekiData* book = Load(Build({{JosekiPositionKey(kr), {{Drop(1, 5, 5), 1}}}}));
    Sashite s;
    std::uint32_t bits;
    // The hand decides how kind 1 is read: the rook comes before the pawn when both are held.
    ASSERT_EQ(JosekiSelectMove(book, kr, JosekiLevelWeightsThink, &s, &bits, 0x3FFFF), 1);
    EXPECT_EQ(KomaKind(s.my_koma), KomaHISHA);
    JosekiFree(book);
    // A kind nobody holds matches nothing.
    book = Load(Build({{JosekiPositionKey(k), {{Drop(3, 5, 5), 1}}}}));
    EXPECT_EQ(JosekiSelectMove(book, k, JosekiLevelWeightsThink, &s, &bits, 0x3FFFF), 0);
    JosekiFree(book);
}

// A book move is played only if it passes the rules in the actual position. The gold on 5h shows
// it: going to 4h opens file 5 to the rook on 5b and is refused, while 5g still blocks the file
// and is played.
TEST(JosekiSelectMove, IllegalBookMovesAreNotPlayed) {
    struct Case {
        const char* name;
        const char* sfen;
        std::uint16_t move;
        int expected;
    } cases[] = {
        // The gold on 5h is pinned by the rook on 5a... (gote king on 1a).
        {"pinned gold", "8k/4r4/9/9/9/9/9/4G4/4K4 b - 1", Mv(5, 8, 4, 8), 0},
        {"pinned gold along the pin", "8k/4r4/9/9/9/9/9/4G4/4K4 b - 1", Mv(5, 8, 5, 7), 1},
        {"king into check", "8k/3r5/9/9/9/9/9/9/4K4 b - 1", Mv(5, 9, 6, 9), 0},
        {"king to a free square", "8k/3r5/9/9/9/9/9/9/4K4 b - 1", Mv(5, 9, 4, 9), 1},
        // Pawn drop on 1b mates the king on 1a (guarded by the lance on 1c... by the gold on 2c).
        {"pawn-drop mate", "7nk/9/7G1/9/9/9/9/9/4K4 b P 1", Drop(7, 1, 2), 0},
        {"pawn drop check, not mate", "8k/9/9/9/9/9/9/9/4K4 b P 1", Drop(7, 1, 2), 1},
        {"not on the board", "4k4/9/9/9/9/9/9/9/4K4 b - 1", Mv(1, 1, 1, 2), 0},
        {"two pawns", "4k4/9/9/9/9/9/4P4/9/4K4 b P 1", Drop(7, 5, 5), 0},
        {"unpromoted bishop into the zone", "4k4/9/9/9/9/9/9/7B1/4K4 b - 1", Mv(2, 8, 7, 3, 0), 0},
        {"promoting bishop into the zone", "4k4/9/9/9/9/9/9/7B1/4K4 b - 1", Mv(2, 8, 7, 3, 1), 1},
    };
    for (const Case& c : cases) {
        const Kyokumen k = FromSfen(c.sfen);
        // The entry holds this one move at level 0, so the result depends only on whether the move
        // is accepted and not on the draw.
        JosekiData* book = Load(Build({{JosekiPositionKey(k), {{c.move, 1}}}}));
        Sashite s;
        std::uint32_t bits;
        SetRandomSeed(1);
        EXPECT_EQ(JosekiSelectMove(book, k, JosekiLevelWeightsThink, &s, &bits, 0x3FFFF), c.expected) << c.name;
        JosekiFree(book);
    }
}

// Random playouts: every position of the game is found with its own move,
// whatever the bucket count and version.
TEST(BuildJosekiFile, RoundTripOverPlayouts) {
    // The two vectors run in parallel: entries[i] holds the key and the move of positions[i], so
    // they must be extended together.
    std::vector<Kyokumen> positions;
    std::vector<JosekiSourceEntry> entries;
    SetRandomSeed(99);
    for (int game = 0; game < 6; ++game) {
        Kyokumen k = FromSfen("startpos");
        for (int ply = 0; ply < 40; ++ply) {
            const std::vector<Sashite> legal = groundwork::BookLegalMoves(k);
            if (legal.empty()) break;
            const Sashite m = legal[NextRandom() % legal.size()];
            const JosekiKey key = JosekiPositionKey(k);
            bool dup = false;
            // Games share their starting position and may meet again later. A key is stored once,
            // because the builder refuses duplicates and the lookup below expects exactly one
            // move.
            for (const auto& e : entries) dup |= e.key == key;
            if (!dup) {
                positions.push_back(k);
                // Levels 0 to 2 and the ply number give the entries varied contents to compare. At
                // ply 0 the strategy bits are 0 and meet no mask, so that move is played through
                // the rule that ignores an unmet mask.
                entries.push_back({key, {{JosekiMoveOfSashite(k, m, ply % 3), static_cast<std::uint32_t>(ply)}}});
            }
            DoSashite(&k, m, 0);
        }
    }
    ASSERT_GT(entries.size(), 100u);
    for (int version : {2, 3}) {
        // One bucket forces the entries to share it, while 1001 buckets for at most 240 entries
        // leave many empty; the lookup has to give the same answers at both ends.
        for (std::uint32_t buckets : {1u, 7u, 64u, 1001u}) {
            JosekiData* book = Load(Build(entries, version, buckets));
            ASSERT_NE(book, nullptr);
            for (std::size_t i = 0; i < positions.size(); ++i) {
                const std::uint16_t* moves;
                const std::uint32_t* bits;
                ASSERT_EQ(JosekiLookup(book, positions[i], &moves, &bits), 1) << i;
                EXPECT_EQ(moves[0], entries[i].moves[0].move);
                EXPECT_EQ(bits[0], entries[i].moves[0].bits);
                // The stored move is played back as the same move.
                Sashite s;
                std::uint32_t b;
                SetRandomSeed(3);
                // Equal non-zero weights keep the stored levels playable, and with one move in the
                // entry the choice is certain.
                const int weights[4] = {1, 1, 1, 1};
                ASSERT_EQ(JosekiSelectMove(book, positions[i], weights, &s, &b, 0x3FFFF), 1) << i;
                // A played move carries no level, so it is taken from the top two bits of the
                // stored move; otherwise the 16-bit values could differ although the move is the
                // same.
                EXPECT_EQ(JosekiMoveOfSashite(positions[i], s, entries[i].moves[0].move >> 14), moves[0]);
            }
            JosekiFree(book);
        }
    }
    std::string error;
    std::vector<std::uint8_t> out;
    // The builder must refuse a bucket count of 0, and on the next line the same key given twice,
    // by returning false.
    EXPECT_FALSE(BuildJosekiFile(entries, 3, 0, &out, &error));
    EXPECT_FALSE(BuildJosekiFile({entries[0], entries[0]}, 3, 5, &out, &error));
}

}  // namespace
