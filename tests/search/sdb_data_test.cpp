// The generated evaluation tables file (data/r7_0.sdb, made by mksdb from
// resources/sdb/): every block loads through LoadSdbTables, the values stay on
// the scale of a few to a few tens, and the tables say what each strategy's
// description means.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <fstream>
#include <string>
#include <vector>

#include "engine/search/search.h"
#include "engine/search/evaluate.h"
#include "engine/search/sdb.h"
#include "engine/search/senkei.h"

namespace {

// Checks the evaluation tables from two ends: the built data file as the engine loads it, and the
// mksdb tool that turns text descriptions into such a file. The data tests call LoadSdbTables,
// which fills the global SdbTable, and then read it through V and BestIn, so a reading belongs to
// the latest load. RawValue decodes the same numbers straight from the file bytes, as an
// independent check of the loader and of the tool's output. The tool tests write small
// descriptions to temporary files, run the program and look at its exit status, its messages and
// the file it wrote.
const std::string SdbPath = std::string(SR_BIN_DIR) + "/data/r7_0.sdb";
// Blocks are ordered by strategy, then stage: block = strategy * 3 + stage. With strategies 0 to
// 18 that makes 57 blocks, the last being 18 * 3 + 2 = 56.
constexpr int BlockCount = SenkeiCount * StageCount;
constexpr int ScaleLimit = 150;  // well under a lance (420)

// The order is fixed by the data: each value is both the second index of SdbTable and the position
// of the class's 81 numbers inside a block.
enum Cls {
    RookClass = 0,
    BishopClass,
    GoldClass,
    SilverClass,
    KnightClass,
    LanceClass,
    PawnClass,
    KingClass,
    PromotedClass
};

bool DataBuilt() {
    std::ifstream f(SdbPath, std::ios::binary);
    return f.good();
}

// A macro and not a function, because GTEST_SKIP returns from the function it stands in; inside a
// helper it would leave only the helper and the test would run on.
#define REQUIRE_DATA()                                                                       \
    do {                                                                                     \
        if (!DataBuilt()) GTEST_SKIP() << "data/r7_0.sdb not generated (SR_BUILD_DATA=OFF)"; \
    } while (0)

// A file that cannot be opened gives an empty vector, which the size checks in the tests then
// catch.
std::vector<unsigned char> ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Callers compare the file size with the expected one first, since the bytes are indexed directly.
int RawValue(const std::vector<unsigned char>& file, int block, int cls, int row, int col) {
    // Three header bytes come first, then whole blocks, then 4 bytes per value. The king (class 7)
    // on 8h in block 0 has row 7 and column 1: 3 + (567 + 63 + 1) * 4 = 2527.
    std::size_t off = 3 + static_cast<std::size_t>(block) * SdbBlockBytes + (cls * 81 + row * 9 + col) * 4;
    // The lowest byte comes first. The top byte is made unsigned before the shift, because 128 or
    // more shifted by 24 does not fit a signed int.
    unsigned u =
        file[off] | (file[off + 1] << 8) | (file[off + 2] << 16) | (static_cast<unsigned>(file[off + 3]) << 24);
    // Going back to int restores negative values: the bytes FD FF FF FF become -3.
    return static_cast<int>(u);
}

// Loads strategy s for both sides at the stage; sente's table is then read.
void Load(int stage, int s) {
    // A failing ASSERT returns from Load only, not from the test that called it.
    const int strategy[2] = {s, s};
    ASSERT_EQ(LoadSdbTables(stage, strategy), 0) << "strategy " << s << " stage " << stage;
}

// Reads whatever the last load left in sente's table, so values to be compared across two loads
// must be copied in between.
int V(int cls, int file, int rank) { return SdbTable[0][cls][file][rank]; }

// The square (file * 10 + rank) with the highest value of the class inside
// the area, and whether it is the only one with that value.
struct Best {
    int square;
    bool unique;
};
// Both ends of the file and rank ranges are included. On a tie the square met first is kept, going
// by file and then by rank.
Best BestIn(int cls, int f0, int f1, int r0, int r1) {
    Best b{0, true};
    // Far below the scale of the tables, so the first square of the area takes over at once.
    int best = -1000000;
    for (int f = f0; f <= f1; ++f)
        for (int r = r0; r <= r1; ++r) {
            int v = V(cls, f, r);
            if (v > best) {
                best = v;
                // A new maximum clears an earlier tie: the values 5, 5, 7 end as unique, while 5,
                // 7, 7 do not.
                b = {f * 10 + r, true};
            } else if (v == best) {
                b.unique = false;
            }
        }
    return b;
}

class SdbDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        SearchResetAll();
        // The path is set anew for each test, so a test may point the loader at another file, as
        // the short-file test does.
        ASSERT_TRUE(SetSdbFilePath(SdbPath.c_str()));
    }
    void TearDown() override { SearchResetAll(); }
};

TEST_F(SdbDataTest, FileHoldsEveryStrategyAndStage) {
    REQUIRE_DATA();
    std::vector<unsigned char> file = ReadAll(SdbPath);
    ASSERT_EQ(file.size(), 3u + BlockCount * static_cast<std::size_t>(SdbBlockBytes));
    EXPECT_EQ(std::string(file.begin(), file.begin() + 3), "SDB");
}

TEST_F(SdbDataTest, EveryBlockLoadsInBothSidesOrder) {
    REQUIRE_DATA();
    std::vector<unsigned char> file = ReadAll(SdbPath);
    ASSERT_EQ(file.size(), 3u + BlockCount * static_cast<std::size_t>(SdbBlockBytes));
    for (int s = 0; s < SenkeiCount; ++s)
        for (int st = 0; st < StageCount; ++st) {
            SCOPED_TRACE("strategy " + std::to_string(s) + " stage " + std::to_string(st));
            Load(st, s);
            for (int c = 0; c < SdbClassCount; ++c)
                for (int x = 1; x <= 9; ++x)
                    for (int y = 1; y <= 9; ++y) {
                        // The file is a diagram seen by sente: row rank - 1, column 9 - file.
                        ASSERT_EQ(SdbTable[0][c][x][y], RawValue(file, s * 3 + st, c, y - 1, 9 - x));
                        // Gote's table is sente's turned by half a circle, so sente's 8h is read
                        // for gote at (2, 2).
                        ASSERT_EQ(SdbTable[1][c][x][y], SdbTable[0][c][10 - x][10 - y]);
                        // Taken on the absolute value, so heavy penalties are limited as well as
                        // bonuses.
                        ASSERT_LE(std::abs(SdbTable[0][c][x][y]), ScaleLimit) << "class " << c << " square " << x << y;
                    }
        }
}

// The first entry is sente's strategy and the second gote's. A loader using one strategy for both
// sides would pass the other loading tests but not this one.
TEST_F(SdbDataTest, DifferentStrategiesForTheTwoSidesLoadTogether) {
    REQUIRE_DATA();
    const int pair[2] = {3, 5};  // 四間美濃 against 舟囲い急戦
    ASSERT_EQ(LoadSdbTables(0, pair), 0);
    // Sente's rook wants the fourth file; gote's (舟囲い急戦) rook stays home,
    // which for gote is 8二, sente's view (2, 8) turned round.
    EXPECT_GT(SdbTable[0][RookClass][6][8], SdbTable[0][RookClass][2][8]);
    // Turned round, gote's own (6, 8) is (4, 2) on the board, so this compares its home file with
    // the fourth file that sente's plan prefers.
    EXPECT_GT(SdbTable[1][RookClass][8][2], SdbTable[1][RookClass][4][2]);
    // Gote's 舟囲い king square 7八 is 3二 on the board.
    EXPECT_GT(SdbTable[1][KingClass][3][2], SdbTable[1][KingClass][5][1]);
}

// Authored intent: where each strategy's pieces belong.
struct IntentCase {
    int strategy;
    int stage_first, stage_last;
    int cls;
    // Both ends are included. A small area singles out a second good square, as with the two
    // bishop cases of 居矢倉: ranks 7 to 9 and ranks 4 to 6 each have their own best.
    int f0, f1, r0, r1;  // area searched
    int square;          // expected best square, file * 10 + rank
    const char* what;
};

// A case claims a single highest square in its area for every stage in its range. Rows searching
// ranks 5 to 9 say nothing about the squares further up the board.
const IntentCase IntentCases[] = {
    {SenkeiIyagura, 0, 2, KingClass, 1, 9, 1, 9, 88, "居矢倉: the king enters the 矢倉 on 8八"},
    {SenkeiIyagura, 0, 1, SilverClass, 1, 9, 5, 9, 77, "居矢倉: the left silver on 7七"},
    {SenkeiIyagura, 0, 1, BishopClass, 1, 9, 7, 9, 79, "居矢倉: the bishop retreats to 7九 (or goes out to 4六)"},
    {SenkeiIyagura, 0, 1, BishopClass, 1, 9, 4, 6, 46, "居矢倉: the bishop's outpost 4六"},
    {SenkeiKakugawari, 0, 2, KingClass, 1, 9, 1, 9, 88, "角換わり: king 8八 (7九 next)"},
    {SenkeiKakugawari, 0, 1, SilverClass, 1, 9, 5, 9, 56, "角換わり: 腰掛け銀 5六"},
    {SenkeiShikenMino, 0, 1, RookClass, 1, 9, 5, 9, 68, "四間美濃: the rook on the fourth file"},
    {SenkeiShikenMino, 0, 2, KingClass, 1, 9, 1, 9, 28, "四間美濃: the king in the 美濃 on 2八"},
    {SenkeiShikenMino, 0, 1, SilverClass, 1, 9, 5, 9, 38, "四間美濃: the 美濃 silver 3八"},
    {SenkeiSemeMukaibisha, 0, 1, RookClass, 1, 9, 5, 9, 88, "攻向飛車: the rook on the eighth file"},
    {SenkeiSemeMukaibisha, 0, 1, BishopClass, 1, 9, 5, 9, 77, "攻向飛車: the bishop leaves 8八 for 7七"},
    {SenkeiFunagakoiKyusen, 0, 2, KingClass, 1, 9, 1, 9, 78, "舟囲い急戦: the king stops on 7八"},
    {SenkeiAifuriKinmusou, 0, 1, RookClass, 1, 9, 5, 9, 78, "相振金無双: 三間 7八"},
    {SenkeiAifuriKinmusou, 0, 2, KingClass, 1, 9, 1, 9, 38, "相振金無双: the king on 3八"},
    {SenkeiHidariMino, 0, 2, KingClass, 1, 9, 1, 9, 88, "ひだり美濃: the king on 8八"},
    {SenkeiHidariMino, 0, 1, SilverClass, 1, 9, 7, 9, 78, "ひだり美濃: the silver on 7八"},
    {SenkeiIbiana, 0, 2, KingClass, 1, 9, 1, 9, 99, "いびあな: the king in the corner 9九"},
    {SenkeiIbiana, 0, 1, SilverClass, 1, 9, 5, 9, 88, "いびあな: the silver seals 8八"},
    {SenkeiFuribishaAnaguma, 0, 2, KingClass, 1, 9, 1, 9, 19, "振飛車穴熊: the king in the corner 1九"},
    {SenkeiFuribishaAnaguma, 0, 1, RookClass, 1, 9, 5, 9, 68, "振飛車穴熊: 四間 6八"},
    {SenkeiNakazumai, 0, 2, KingClass, 1, 9, 1, 9, 58, "中住まい: the king on 5八"},
    {SenkeiSujichigaiKaku, 0, 1, BishopClass, 1, 9, 1, 9, 34, "筋違い角: the bishop on 3四"},
    {SenkeiSujichigaiKaku, 0, 2, KingClass, 1, 9, 1, 9, 28, "筋違い角: the 美濃 king"},
    {SenkeiNimaiochiUwate, 0, 2, SilverClass, 1, 9, 1, 9, 57, "２枚落上手: the central silver 5七"},
    {SenkeiNimaiochiShitate, 0, 1, RookClass, 1, 9, 4, 9, 24, "２枚落下手: the rook breaks through the 2筋"},
    {SenkeiHishaochiUwate, 0, 2, KingClass, 1, 9, 1, 9, 78, "飛車落上手: the king to the empty rook's side"},
    {SenkeiHishaochiShitate, 0, 1, RookClass, 1, 9, 5, 9, 48, "飛車落下手: 右四間 4八"},
    {SenkeiHishaochiShitate, 0, 2, KingClass, 1, 9, 1, 9, 88, "飛車落下手: the king castles on 8八"},
    {SenkeiKakuochiUwate, 0, 2, KingClass, 1, 9, 1, 9, 78, "角落上手: the king on 7八"},
    {SenkeiRikisenNakabisha, 0, 1, RookClass, 1, 9, 5, 9, 58, "力戦中飛車: the central rook 5八"},
    {SenkeiRikisenNakabisha, 0, 2, KingClass, 1, 9, 1, 9, 28, "力戦中飛車: the 美濃 king"},
    {SenkeiMigigyoku, 0, 2, KingClass, 1, 9, 1, 9, 38, "右玉: the king on the rook's side 3八"},
};

TEST_F(SdbDataTest, TablesHoldTheAuthoredIntent) {
    REQUIRE_DATA();
    for (const IntentCase& c : IntentCases)
        for (int st = c.stage_first; st <= c.stage_last; ++st) {
            Load(st, c.strategy);
            Best b = BestIn(c.cls, c.f0, c.f1, c.r0, c.r1);
            EXPECT_EQ(b.square, c.square) << c.what << " (stage " << st << ")";
            // A tie fails even when the expected square was met first, because the table would
            // then express no preference.
            EXPECT_TRUE(b.unique) << c.what << " (stage " << st << "): tie";
        }
}

TEST_F(SdbDataTest, RangingStrategiesSwingTheRookStaticOnesKeepIt) {
    REQUIRE_DATA();
    for (int s : {SenkeiShikenMino, SenkeiSemeMukaibisha, SenkeiAifuriKinmusou, SenkeiFuribishaAnaguma,
                  SenkeiSujichigaiKaku, SenkeiRikisenNakabisha}) {
        Load(0, s);
        // Takes the best of files 5 to 8 on rank 8, since these strategies swing to different
        // files and one good target is enough.
        int best_swing = std::max({V(RookClass, 5, 8), V(RookClass, 6, 8), V(RookClass, 7, 8), V(RookClass, 8, 8)});
        EXPECT_GE(best_swing - V(RookClass, 2, 8), 20) << "strategy " << s;
    }
    for (int s :
         {SenkeiIyagura, SenkeiKakugawari, SenkeiFunagakoiKyusen, SenkeiHidariMino, SenkeiIbiana, SenkeiNakazumai}) {
        Load(0, s);
        // Here home must beat each of the four files strictly; an equal value would already leave
        // the rook without a reason to stay.
        for (int f : {5, 6, 7, 8})
            EXPECT_GT(V(RookClass, 2, 8), V(RookClass, f, 8)) << "strategy " << s << " file " << f;
    }
}

// A static-rook plan works on the rook's own wing: none of them may raise the
// rook anywhere on the bishop's side (files 6..9) above the neutral table.
// (右玉 is left out: its rook may cross to 8八/9八 on purpose.)
TEST_F(SdbDataTest, StaticRookPlansAddNothingForTheRookOnTheBishopsSide) {
    REQUIRE_DATA();
    for (int st = 0; st < StageCount; ++st) {
        Load(st, SenkeiMikettei);
        // A copy is needed because the loads in the loop below overwrite SdbTable. Ranks and files
        // keep their numbers from 1, so row and column 0 stay unused.
        int neutral[10][10] = {};
        for (int f = 6; f <= 9; ++f)
            for (int r = 1; r <= 9; ++r) neutral[f][r] = V(RookClass, f, r);
        for (int s : {SenkeiIyagura, SenkeiKakugawari, SenkeiFunagakoiKyusen, SenkeiHidariMino, SenkeiIbiana,
                      SenkeiNakazumai}) {
            Load(st, s);
            for (int f = 6; f <= 9; ++f)
                for (int r = 1; r <= 9; ++r)
                    EXPECT_LE(V(RookClass, f, r), neutral[f][r])
                        << "strategy " << s << " stage " << st << " rook " << f << r;
        }
    }
}

TEST_F(SdbDataTest, NeutralTablesFavourNoWing) {
    REQUIRE_DATA();
    for (int st = 0; st < StageCount; ++st) {
        Load(st, SenkeiMikettei);
        for (int x = 1; x <= 9; ++x)
            for (int y = 1; y <= 9; ++y) {
                // This is a left-right mirror on the same rank, so 7h is compared with 3h; it is
                // not the half turn used for gote's table.
                ASSERT_EQ(V(KingClass, x, y), V(KingClass, 10 - x, y)) << "stage " << st;
                ASSERT_EQ(V(GoldClass, x, y), V(GoldClass, 10 - x, y)) << "stage " << st;
                ASSERT_EQ(V(SilverClass, x, y), V(SilverClass, 10 - x, y)) << "stage " << st;
            }
        // Leaving the centre is good, walking up the board is not.
        EXPECT_GT(V(KingClass, 7, 8), V(KingClass, 5, 9));
        EXPECT_GT(V(KingClass, 5, 9), V(KingClass, 5, 6));
    }
    // Only in the end game does a king that has reached the enemy camp gain.
    Load(0, SenkeiMikettei);
    // The same two squares, 5b and 5i, are compared in stages 0 and 2, and the order must flip
    // between them.
    EXPECT_LT(V(KingClass, 5, 2), V(KingClass, 5, 9));
    Load(2, SenkeiMikettei);
    EXPECT_GT(V(KingClass, 5, 2), V(KingClass, 5, 9));
}

TEST_F(SdbDataTest, EndGameWeakensTheOpeningPlan) {
    REQUIRE_DATA();
    // The castle square stays the best king square in every stage, but the
    // opening's plan (where the rook goes) matters less by the end game.
    for (int s : {SenkeiShikenMino, SenkeiRikisenNakabisha}) {
        Load(0, s);
        // The maximum over 6h and 5h lets one formula serve both strategies, one swinging to the
        // fourth file and the other to the centre. It is stored before the next load replaces the
        // table.
        const int opening_rook_gap = std::max(V(RookClass, 6, 8), V(RookClass, 5, 8)) - V(RookClass, 2, 8);
        Load(2, s);
        const int end_rook_gap = std::max(V(RookClass, 6, 8), V(RookClass, 5, 8)) - V(RookClass, 2, 8);
        EXPECT_GT(opening_rook_gap, end_rook_gap) << "strategy " << s;
    }
}

TEST_F(SdbDataTest, ShortOrForeignFileIsRefused) {
    REQUIRE_DATA();
    std::vector<unsigned char> file = ReadAll(SdbPath);
    const std::string tmp = ::testing::TempDir() + "sdb_data_short.sdb";
    {
        // The inner block closes the stream, so all bytes are on disk before the loader opens the
        // file.
        std::ofstream out(tmp, std::ios::binary);
        // Only the final byte is cut off, which damages the last block and leaves the other 56
        // whole.
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size() - 1));
    }
    ASSERT_TRUE(SetSdbFilePath(tmp.c_str()));
    // Strategy 18 at stage 2 is block 56, the one that lost its byte, so the load reports 1.
    const int last[2] = {18, 18};
    EXPECT_EQ(LoadSdbTables(2, last), 1);
    ResetSdbCache();
    // Block 0 lies complete in the same short file and loads with 0: what counts is whether the
    // wanted block can be read, not the total length.
    const int first[2] = {0, 0};
    EXPECT_EQ(LoadSdbTables(0, first), 0);
    std::remove(tmp.c_str());
}

}  // namespace

// The generator itself: the description language and its errors.
namespace mksdb_tool {

const std::string MksdbTool = std::string(SR_BIN_DIR) + "/mksdb";

// A status of -1 means the tool could not be started or did not exit normally, which keeps it
// apart from the tool's own error status 1.
struct ToolRun {
    int status;
    std::string output;
};

ToolRun RunTool(const std::string& args) {
    ToolRun r{-1, ""};
    // Error output is merged into the pipe so that messages can be searched. The arguments pass
    // through the shell as they are, so paths in them must hold no blanks.
    std::FILE* p = popen((MksdbTool + " " + args + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) r.output += buf;
    // Called after the output is read to its end; it waits for the tool and yields the wait
    // status, which the next line decodes.
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

std::string WriteText(const std::string& name, const std::string& text) {
    const std::string path = ::testing::TempDir() + name;
    // The unnamed stream is destroyed at the end of this statement, so the text is written and
    // closed before the path is returned.
    std::ofstream(path) << text;
    return path;
}

// Describes strategies first to 18 as copies of strategy 0. The tool refuses a description that
// leaves a strategy out, so short test texts need this tail.
std::string OtherStrategies(int first) {
    std::string s;
    for (int i = first; i < SenkeiCount; ++i) s += "strategy " + std::to_string(i) + " x\nfrom 0\n";
    return s;
}

TEST(MksdbTool, DescriptionStatementsBuildTheBlocks) {
    if (!std::ifstream(MksdbTool).good()) GTEST_SKIP() << "mksdb not built";
    // Strategy 0 is built in layers: lines before any stage line go to all stages, later ones only
    // to the stages named. Areas may be a square (88), a whole file (2*), a whole rank (*5) or a
    // rectangle (1-3x7-9).
    const std::string desc = WriteText("mksdb_good.txt",
                                       "strategy 0 neutral   # comment\n"
                                       "add king 88=5 59=-3\n"
                                       "stage 1-2\n"
                                       "set rook 2*=7\n"
                                       "add pawn 1-3x7-9=2 *5=1\n"
                                       "stage 2\n"
                                       "grid knight set\n"
                                       " 1 2 3 4 5 6 7 8 9\n 0 0 0 0 0 0 0 0 0\n 0 0 0 0 0 0 0 0 0\n"
                                       " 0 0 0 0 0 0 0 0 0\n 0 0 0 0 0 0 0 0 0\n 0 0 0 0 0 0 0 0 0\n"
                                       " 0 0 0 0 0 0 0 0 0\n 0 0 0 0 0 0 0 0 0\n 0 0 0 0 0 0 0 0 -9\n"
                                       "strategy 1 copy\nfrom 0\nstage 0\nadd king 88=10\n" +
                                           OtherStrategies(2));
    const std::string out = ::testing::TempDir() + "mksdb_good.sdb";
    ToolRun r = RunTool("-o " + out + " " + desc);
    ASSERT_EQ(r.status, 0) << r.output;
    std::vector<unsigned char> file = ReadAll(out);
    // Has to hold before the values are read, since the reader below indexes the bytes directly.
    ASSERT_EQ(file.size(), 3u + BlockCount * static_cast<std::size_t>(SdbBlockBytes));
    // Block (strategy, stage), class, then row = rank - 1, column = 9 - file.
    auto at = [&](int s, int st, int cls, int f, int rk) { return RawValue(file, s * 3 + st, cls, rk - 1, 9 - f); };
    EXPECT_EQ(at(0, 0, KingClass, 8, 8), 5);
    EXPECT_EQ(at(0, 2, KingClass, 5, 9), -3);
    // The rook line stands under stage 1-2, so stage 0 keeps the starting value 0.
    EXPECT_EQ(at(0, 0, RookClass, 2, 5), 0);
    EXPECT_EQ(at(0, 1, RookClass, 2, 5), 7);
    EXPECT_EQ(at(0, 2, RookClass, 2, 1), 7);
    EXPECT_EQ(at(0, 1, PawnClass, 3, 7), 2);
    EXPECT_EQ(at(0, 1, PawnClass, 2, 5), 1);
    // File 4 lies just outside the rectangle of files 1 to 3, and rank 7 is not the rank 5 row.
    EXPECT_EQ(at(0, 1, PawnClass, 4, 7), 0);
    EXPECT_EQ(at(0, 2, KnightClass, 9, 1), 1);  // the grid's top left is 9一
    EXPECT_EQ(at(0, 2, KnightClass, 1, 1), 9);
    EXPECT_EQ(at(0, 2, KnightClass, 1, 9), -9);
    EXPECT_EQ(at(0, 1, KnightClass, 1, 1), 0);
    EXPECT_EQ(at(1, 0, KingClass, 8, 8), 15);  // copied, then added to
    // The extra 10 was added under stage 0 alone, so stage 1 keeps the copied 5.
    EXPECT_EQ(at(1, 1, KingClass, 8, 8), 5);
    // The last strategy received the stage 2 grid through its copy of strategy 0, so a copy covers
    // all stages and not just the first.
    EXPECT_EQ(at(18, 2, KnightClass, 1, 9), -9);
    std::remove(out.c_str());
}

TEST(MksdbTool, BadDescriptionsStopWithFileAndLine) {
    if (!std::ifstream(MksdbTool).good()) GTEST_SKIP() << "mksdb not built";
    struct Case {
        std::string text;
        // Searched for as a part of the output. A leading ":2:" also pins the line number reported
        // after the file name.
        std::string message;  // expected in the output
    };
    // Most texts end with the remaining strategies, so the fault under test is the only one. In
    // the case with 100 and 60 each value alone is within the limit; the sum of 160 on one square
    // is refused.
    const Case cases[] = {
        {"strategy 0 a\nfly king 88=1\n" + OtherStrategies(1), ":2: unknown statement"},
        {"strategy 0 a\nadd queen 88=1\n" + OtherStrategies(1), ":2: unknown piece class"},
        {"strategy 0 a\nadd king 80=1\n" + OtherStrategies(1), ":2: bad AREA=VALUE"},
        {"strategy 0 a\nadd king 88=x\n" + OtherStrategies(1), ":2: bad AREA=VALUE"},
        {"strategy 0 a\nstage 3\n" + OtherStrategies(1), ":2: bad stage"},
        {"strategy 0 a\nstrategy 0 b\n", ":2: strategy 0 is defined twice"},
        {"strategy 0 a\nfrom 5\n" + OtherStrategies(1), ":2: from needs a strategy defined earlier"},
        {"add king 88=1\n", ":1: statement before the first strategy"},
        {"strategy 19 a\n", ":1: strategy needs a number"},
        {"strategy 0 a\ngrid king add\n1 2 3\n" + OtherStrategies(1), ":3: a grid row needs nine values"},
        {"strategy 0 a\ngrid king add\n", ": grid ends before its nine rows"},
        {"strategy 0 a\nadd king 88=100 88=60\n" + OtherStrategies(1), "strategy 0 stage 0 king 88 is 160"},
        {"strategy 0 a\n" + OtherStrategies(2), "strategy 1 is not described"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string desc = WriteText("mksdb_bad" + std::to_string(n++) + ".txt", c.text);
        const std::string out = ::testing::TempDir() + "mksdb_bad.sdb";
        // The output name is shared by all cases, so a file left from before would spoil the check
        // that none is written.
        std::remove(out.c_str());
        ToolRun r = RunTool("-o " + out + " " + desc);
        // Exactly 1 is required: a tool that crashed or never started gives another status and
        // does not pass as a reported error.
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << "got: " << r.output;
        EXPECT_FALSE(std::ifstream(out).good()) << "no file is written on error: " << c.message;
    }
}

}  // namespace mksdb_tool
