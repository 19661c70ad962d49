// The committed key table is the generator's output, and the srtool record
// commands (convert, record).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "engine/search/joseki_key_table.h"
#include "record_test_util.h"
#include "records/cp932.h"

namespace {

// Runs the command-line tools as child processes and compares their output, exit codes and files
// with fixed expectations. Shell hands a command to popen and returns what it printed, while
// ReadAll fetches a file's raw bytes. The tool paths come from build macros, and a build without
// one gets a failing test in place of a silent pass. Tests that write files use a directory from
// rt::TempDir and remove it at the end.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Captures standard output only, so callers that want error text add 2>&1. If popen fails, status
// is left as it was, which is why callers start it at -1.
std::string Shell(const std::string& command, int* status) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    // pclose waits for the shell and returns a wait status that must be decoded; a shell killed by
    // a signal gives -1.
    const int st = pclose(p);
    *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return out;
}

TEST(KeyTable, CommittedTableIsTheGeneratorsOutput) {
#ifdef SR_TOOL_MKJOSEKIKEY
    int status = -1;
    const std::string generated = Shell(SR_TOOL_MKJOSEKIKEY, &status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(generated, ReadAll(std::string(SR_SOURCE_DIR) + "/engine/search/joseki_key_table.cpp"));
#else
    FAIL() << "mkjosekikey is not built";
#endif
    // No pair repeats and no word is zero: every key entry counts.
    for (int i = 0; i < JosekiKeyPairCount; ++i) {
        // A pair passes if either half is nonzero: (0, 5) is accepted, (0, 0) is not.
        EXPECT_TRUE(JosekiKeyTable[i][0] != 0 || JosekiKeyTable[i][1] != 0) << i;
        for (int j = 0; j < i; ++j)
            ASSERT_FALSE(JosekiKeyTable[i][0] == JosekiKeyTable[j][0] && JosekiKeyTable[i][1] == JosekiKeyTable[j][1]);
    }
}

#ifdef SR_TOOL_SRTOOL
const std::string SrtoolPath = SR_TOOL_SRTOOL;
const std::string FixtureDir = std::string(SR_SOURCE_DIR) + "/tests/records/fixtures/";

TEST(Srtool, RecordPrintsAUsiPositionLineAndTheResult) {
    int status = -1;
    // The game's five moves follow "moves"; the resignation that ends it is printed as the result
    // line.
    std::string out = Shell(SrtoolPath + " record " + FixtureDir + "kyo_ochi_game.kif", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out,
              "position sfen lnsgkgsn1/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1 moves 3c3d 7g7f "
              "2b8h+ 7i8h B*4e\n▲投了\n");
    // A position without moves has no "moves" part and no result line.
    out = Shell(SrtoolPath + " record " + FixtureDir + "kyo_ochi_position.kif", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "position sfen lnsgkgsn1/1r7/pppppp1pp/6p2/5b3/2P6/PP1PPPPPP/1S5R1/LN1GKGSNL b B 1\n");
    out = Shell(SrtoolPath + " record /nonexistent.kif 2>/dev/null", &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out, "");
}

TEST(Srtool, ConvertWritesByExtensionAndLeavesOutAloneOnFailure) {
    const std::string dir = rt::TempDir();
    int status = -1;
    Shell(SrtoolPath + " convert " + FixtureDir + "kyo_ochi_game.csa " + dir + "/out.kif", &status);
    EXPECT_EQ(status, 0);
    GameData g;
    int format = -1;
    ASSERT_EQ(g.Load((dir + "/out.kif").c_str(), &format), 1);
    // Seven is one more than the five moves and the resignation.
    EXPECT_EQ(g.record().count(), 7);
    // Unknown input, unknown output extension, unreadable input: OUT untouched.
    {
        // The inner scope closes the stream, so "old" is on disk before the tool runs.
        std::ofstream keep(dir + "/keep.csa");
        keep << "old";
    }
    std::string err = Shell(SrtoolPath + " convert " + dir + "/missing.kif " + dir + "/keep.csa 2>&1", &status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(err.find("cannot read"), std::string::npos);
    err = Shell(SrtoolPath + " convert " + FixtureDir + "kyo_ochi_game.kif " + dir + "/keep.srs 2>&1", &status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(err.find("cannot write"), std::string::npos);
    {
        std::ofstream bad(dir + "/bad.kif");
        bad << "nothing here\n";
    }
    Shell(SrtoolPath + " convert " + dir + "/bad.kif " + dir + "/keep.csa 2>/dev/null", &status);
    EXPECT_EQ(status, 1);
    // Checked after both failed conversions aimed at this file, so neither may truncate it.
    EXPECT_EQ(ReadAll(dir + "/keep.csa"), "old");
    struct stat st;
    EXPECT_NE(stat((dir + "/keep.srs").c_str(), &st), 0);
    Shell(SrtoolPath + " convert 2>/dev/null", &status);
    // Missing arguments give 2, distinct from the 1 of a failed conversion.
    EXPECT_EQ(status, 2);
    std::system(("rm -rf " + dir).c_str());
}
// A refusal names the file and says why, on stderr, with status 1.
TEST(Srtool, RefusalsSayWhy) {
    const std::string dir = rt::TempDir();
    {
        std::ofstream bad(dir + "/bad.kif", std::ios::binary);
        bad << Utf8ToCp932("# 棋譜\n手合割：右香落ち\n");
    }
    // bad.kifu is never created, so its expected reason shows that the extension is judged before
    // the file is opened.
    const struct {
        std::string file;
        std::string reason;
    } cases[] = {
        {dir + "/bad.kif", "line 2: unknown handicap 右香落ち"},
        {dir + "/missing.kif", "cannot open the file: No such file or directory"},
        {dir + "/bad.kifu", "the name ends in no record extension (kif, csa, qkr, dat or srs)"},
    };
    for (const auto& c : cases) {
        for (const char* command : {"record", "convert"}) {
            SCOPED_TRACE(std::string(command) + " " + c.file);
            const std::string out = std::string(command) == "record" ? "" : " " + dir + "/out.csa";
            int status = -1;
            // Redirection order matters: stderr joins the pipe first, then stdout is discarded.
            // Reversed, both would go to /dev/null.
            const std::string err =
                Shell(SrtoolPath + " " + command + " " + c.file + out + " 2>&1 >/dev/null", &status);
            EXPECT_EQ(status, 1);
            EXPECT_EQ(err, "srtool " + std::string(command) + ": cannot read '" + c.file + "': " + c.reason + "\n");
        }
    }
    struct stat st;
    EXPECT_NE(stat((dir + "/out.csa").c_str(), &st), 0);
    std::system(("rm -rf " + dir).c_str());
}
#else
TEST(Srtool, IsBuilt) { FAIL() << "srtool is not built"; }
#endif

}  // namespace
