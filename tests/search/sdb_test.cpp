// The evaluation table file and its cache, on small synthetic files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/search/search.h"
#include "engine/search/evaluate.h"
#include "engine/search/sdb.h"

namespace {

// Value stored at (block, class, row, column) of the synthetic file; some
// negative so that the sign survives.
int FileValue(int block, int cls, int row, int col) {
    const int v = block * 100000 + cls * 1000 + row * 10 + col;
    return (cls % 2) ? -v : v;
}

std::string WriteFile(const char* name, int blocks, long cut = 0, const char* magic = "SDB") {
    std::string path = testing::TempDir() + name;
    std::vector<unsigned char> bytes(magic, magic + 3);
    for (int b = 0; b < blocks; ++b)
        for (int c = 0; c < 9; ++c)
            for (int row = 0; row < 9; ++row)
                for (int col = 0; col < 9; ++col) {
                    const std::uint32_t u = static_cast<std::uint32_t>(FileValue(b, c, row, col));
                    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(u >> (8 * i)));
                }
    bytes.resize(bytes.size() - static_cast<std::size_t>(cut));
    std::FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

class SdbTest : public testing::Test {
protected:
    void SetUp() override {
        SearchResetAll();
        full_ = WriteFile("sdb_full.sdb", 57);
        ASSERT_TRUE(SetSdbFilePath(full_.c_str()));
    }
    std::string full_;
};

TEST_F(SdbTest, OrientationForBothSides) {
    const int strategy[2] = {3, 5};
    ASSERT_EQ(LoadSdbTables(1, strategy), 0);
    const int bs = 3 * 3 + 1, bg = 5 * 3 + 1;
    for (int c = 0; c < 9; ++c)
        for (int x = 1; x <= 9; ++x)
            for (int y = 1; y <= 9; ++y) {
                ASSERT_EQ(SdbTable[0][c][x][y], FileValue(bs, c, y - 1, 9 - x)) << c << x << y;
                ASSERT_EQ(SdbTable[1][c][x][y], FileValue(bg, c, 9 - y, x - 1)) << c << x << y;
            }
    // Spot checks: the file's first value (rank 1, file 9) is sente's 9a;
    // for gote it is the half-turned square 1i.
    EXPECT_EQ(SdbTable[0][0][9][1], FileValue(bs, 0, 0, 0));
    EXPECT_EQ(SdbTable[1][0][1][9], FileValue(bg, 0, 0, 0));
    EXPECT_EQ(SdbTable[0][6][2][7], FileValue(bs, 6, 6, 7));
}

TEST_F(SdbTest, SameBlockForBothSidesIsHalfTurned) {
    const int strategy[2] = {7, 7};
    ASSERT_EQ(LoadSdbTables(2, strategy), 0);
    for (int c = 0; c < 9; ++c)
        for (int x = 1; x <= 9; ++x)
            for (int y = 1; y <= 9; ++y) ASSERT_EQ(SdbTable[1][c][x][y], SdbTable[0][c][10 - x][10 - y]);
}

TEST_F(SdbTest, CacheHitsDoNotOpenTheFile) {
    const int strategy[2] = {1, 2};
    const int before = SdbFileOpenCount;
    ASSERT_EQ(LoadSdbTables(0, strategy), 0);
    EXPECT_EQ(SdbFileOpenCount, before + 1);
    // Scribble on the working table: a hit restores the cached block.
    SdbTable[0][2][5][5] = 424242;
    ASSERT_EQ(LoadSdbTables(0, strategy), 0);
    EXPECT_EQ(SdbFileOpenCount, before + 1);
    EXPECT_EQ(SdbTable[0][2][5][5], FileValue(3, 2, 4, 4));
    EXPECT_EQ(FindSdbCache(0, strategy), 0);
    // A strategy change of gote misses for gote only.
    const int other[2] = {1, 4};
    EXPECT_EQ(FindSdbCache(0, other), 2);
    ASSERT_EQ(LoadSdbTables(0, other), 0);
    EXPECT_EQ(SdbFileOpenCount, before + 2);
    // Both slots of gote now hold (0, 2) and (0, 4): both hit without the file.
    ASSERT_EQ(LoadSdbTables(0, strategy), 0);
    EXPECT_EQ(SdbFileOpenCount, before + 2);
    // Even with the file gone, cached blocks are served.
    ASSERT_TRUE(SetSdbFilePath("/nonexistent/r7_0.sdb"));
    EXPECT_EQ(LoadSdbTables(0, other), 0);
    const int third[2] = {1, 9};
    EXPECT_EQ(LoadSdbTables(0, third), 1);
}

TEST_F(SdbTest, SlotChoice) {
    EXPECT_EQ(UpdateSdbCache(0, 1, 4), 0);  // slot 0 empty
    EXPECT_EQ(UpdateSdbCache(0, 2, 4), 1);  // slot 1 empty
    EXPECT_EQ(UpdateSdbCache(0, 0, 4), 1);  // slot 0's stage 1 is not lower than 0
    ResetSdbCache();
    UpdateSdbCache(0, 1, 4);
    UpdateSdbCache(0, 2, 4);
    EXPECT_EQ(UpdateSdbCache(0, 2, 6), 0);  // slot 0 holds the lower stage
    EXPECT_EQ(SdbCache[0][0].stage, 2);
    EXPECT_EQ(SdbCache[0][0].strategy, 6);
    EXPECT_EQ(SdbCache[1][0].strategy, -1);  // the other side is untouched
}

struct FailCase {
    const char* name;
    int blocks;
    long cut;
    const char* magic;
    int stage;
    int strategy;
    int expected;
    const char* where;  // the reason of a refusal: the part, the byte and what
    std::int64_t offset;
    const char* what;
};

TEST_F(SdbTest, ShortForeignAndMissingFiles) {
    // Block of strategy 2, stage 1 is block 7 (bytes 20415..23330): a file of
    // exactly 8 blocks serves it.
    const char* block7 = "block 7 (strategy 2 角換わり, stage 1)";
    const char* block0 = "block 0 (strategy 0 未決定, stage 0)";
    const char* no_magic = "the file does not start with the magic \"SDB\"";
    const FailCase cases[] = {
        {"exact", 8, 0, "SDB", 1, 2, 0, "", -1, ""},
        {"one byte short", 8, 1, "SDB", 1, 2, 1, block7, 3 + 7 * 2916 + 2915,
         "the file ends 2915 bytes into the block of 2916"},
        {"one block short", 7, 0, "SDB", 1, 2, 1, block7, 3 + 7 * 2916, "the file ends before the block"},
        {"lower-case b", 57, 0, "SDb", 0, 0, 1, "header", 0, no_magic},
        {"other magic", 57, 0, "JDB", 0, 0, 1, "header", 0, no_magic},
        {"magic only", 0, 0, "SDB", 0, 0, 1, block0, 3, "the file ends before the block"},
        {"two bytes", 0, 1, "SDB", 0, 0, 1, "header", 0, "the file is 2 bytes, shorter than the magic \"SDB\""},
    };
    for (const FailCase& c : cases) {
        ResetSdbCache();
        const std::string path = WriteFile(
            (std::string("sdb_case_") + std::to_string(c.blocks) + "_" + std::to_string(c.cut) + c.magic + ".sdb")
                .c_str(),
            c.blocks, c.cut, c.magic);
        ASSERT_TRUE(SetSdbFilePath(path.c_str()));
        const int strategy[2] = {c.strategy, c.strategy};
        ReadRefusal why;
        EXPECT_EQ(LoadSdbTables(c.stage, strategy, &why), c.expected) << c.name;
        EXPECT_EQ(why.where, c.where) << c.name;
        EXPECT_EQ(why.offset, c.offset) << c.name;
        EXPECT_EQ(why.what, c.what) << c.name;
        if (c.expected != 0) {
            // A failed read leaves no key behind.
            for (int s = 0; s < 2; ++s)
                for (int slot = 0; slot < 2; ++slot) EXPECT_EQ(SdbCache[s][slot].strategy, -1) << c.name;
        }
    }
    ResetSdbCache();
    const std::string missing = testing::TempDir() + "no_such_file.sdb";
    ASSERT_TRUE(SetSdbFilePath(missing.c_str()));
    const int strategy[2] = {0, 0};
    ReadRefusal why;
    EXPECT_EQ(LoadSdbTables(0, strategy, &why), 1);
    EXPECT_EQ(why.Text(), "cannot open " + missing + ": No such file or directory");
    // Strategies or stages outside the file's layout are refused.
    ASSERT_TRUE(SetSdbFilePath(full_.c_str()));
    const int bad[2] = {19, 0};
    EXPECT_EQ(LoadSdbTables(0, bad, &why), 1);
    EXPECT_EQ(why.Text(), "sente's strategy 19 is outside 0..18");
    const int neg[2] = {0, -1};
    EXPECT_EQ(LoadSdbTables(0, neg, &why), 1);
    EXPECT_EQ(why.Text(), "gote's strategy -1 is outside 0..18");
    EXPECT_EQ(LoadSdbTables(3, strategy, &why), 1);
    EXPECT_EQ(why.Text(), "stage 3 is outside 0..2");
    EXPECT_EQ(LoadSdbTables(2, strategy), 0);
}

TEST_F(SdbTest, GoteReadFailureAfterSenteSuccess) {
    // Sente's block 0 is in the file, gote's block of strategy 5 is not.
    const std::string path = WriteFile("sdb_two.sdb", 2);
    ASSERT_TRUE(SetSdbFilePath(path.c_str()));
    const int strategy[2] = {0, 5};
    ReadRefusal why;
    EXPECT_EQ(LoadSdbTables(0, strategy, &why), 1);
    EXPECT_EQ(why.Text(), "block 15 (strategy 5 舟囲い急戦, stage 0), byte 43743: the file ends before the block");
    EXPECT_EQ(SdbCache[1][0].strategy, -1);
    // Sente's block was read whole and is kept.
    const int again[2] = {0, 0};
    EXPECT_EQ(FindSdbCache(0, again), 2);
}

TEST(SdbPath, LengthLimit) {
    std::string longest(SdbPathMax, 'a');
    EXPECT_TRUE(SetSdbFilePath(longest.c_str()));
    EXPECT_EQ(std::strlen(GetSdbFilePath()), static_cast<std::size_t>(SdbPathMax));
    std::string too_long(SdbPathMax + 1, 'b');
    EXPECT_FALSE(SetSdbFilePath(too_long.c_str()));
    EXPECT_EQ(GetSdbFilePath()[0], 'a');
    EXPECT_FALSE(SetSdbFilePath(nullptr));
}

}  // namespace
