// The book compiler, run as the build runs it: sources in, book files out,
// errors as "FILE:LINE: message" with exit status 1.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/board/board.h"
#include "engine/search/joseki.h"
#include "tests/common/engine_test_util.h"

namespace {

// The status is the exit code, or -1 when the command could not be started or did not end by a
// normal exit, so -1 can match none of the codes 0, 1 and 2 that the tests expect. The output
// holds standard output and standard error together.
struct RunResult {
    int status;
    std::string output;
};

// The command goes through the shell, so args is split and unquoted there: a caller that wants an
// SFEN with spaces kept as one argument puts it in single quotes. The 2>&1 lets tests compare
// error messages through the same string as normal output.
RunResult RunTool(const std::string& tool, const std::string& args) {
    const std::string cmd = std::string(SR_BIN_DIR) + "/" + tool + " " + args + " 2>&1";
    RunResult r{-1, ""};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) r.output += buf;
    // pclose waits for the command and returns a wait status, not an exit code; WEXITSTATUS has a
    // meaning only when WIFEXITED holds.
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

RunResult RunMkbook(const std::string& args) { return RunTool("mkbook", args); }

// The stream is a temporary, destroyed at the end of its statement, so the text is flushed and the
// file closed before a tool is started on the path. Binary mode keeps book bytes unchanged, and
// writing the same name again replaces the old content.
std::string Write(const std::string& name, const std::string& text) {
    const std::string path = testing::TempDir() + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

using srtest::FromSfen;

// Each USI text is read against the position reached so far, because the side to move and the
// piece on the origin square come from there. EXPECT is used since the ASSERT macros cannot return
// from a function with a result.
Kyokumen After(const char* sfen, std::initializer_list<const char*> moves) {
    Kyokumen k = FromSfen(sfen);
    for (const char* m : moves) {
        Sashite s;
        EXPECT_TRUE(UsiToSashite(k, m, &s)) << m;
        DoSashite(&k, s, 0);
    }
    return k;
}

struct Found {
    std::uint16_t move;
    std::uint32_t bits;
};

// Copies the two parallel arrays the lookup points to, in the book's order, which the tests rely
// on when they index the result. With no entry the loop does not run, so m and b are never read
// unset.
std::vector<Found> MovesOf(JosekiData* book, const Kyokumen& k) {
    const std::uint16_t* m;
    const std::uint32_t* b;
    const int n = JosekiLookup(book, k, &m, &b);
    std::vector<Found> out;
    for (int i = 0; i < n; ++i) out.push_back({m[i], b[i]});
    return out;
}

// The level is part of the code, so the same move at another level compares unequal. The code is
// seen from the side to move: gote's 3c3d has the code of 7g7f.
std::uint16_t Code(const Kyokumen& k, const char* usi, int level) {
    Sashite s;
    EXPECT_TRUE(UsiToSashite(k, usi, &s)) << usi;
    return JosekiMoveOfSashite(k, s, level);
}

// A line gives its size, its strategies and its moves. Strategy s becomes bit s - 1, so 1,2 is
// 0x3, 3-5 is 0x1C and * is all 18 bits, 0x3FFFF. The number after a slash is the move's level, 0
// when absent. A book of size N takes the lines of sizes up to N.
const char* BookSource =
    "# a small book\n"
    "start startpos\n"
    "1 1,2 : 7g7f 3c3d/1 2g2f   # first line\n"
    "2 * : 7g7f/2 8c8d\n"
    "3 3-5 : 7g7f/3 3c3d/0 8h2b+ 3a2b B*4e\n"
    "\n"
    "start sfen lnsgkgsnl/7b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1\n"
    "1 15 : 3c3d 7g7f 4c4d\n";

TEST(Mkbook, CompilesMergesAndFiltersBySize) {
    const std::string src = Write("mkbook_src.txt", BookSource);
    for (int size = 1; size <= 3; ++size) {
        const std::string out = testing::TempDir() + "mkbook_n" + std::to_string(size) + ".jdb";
        const RunResult r = RunMkbook("--size " + std::to_string(size) + " -o " + out + " " + src);
        ASSERT_EQ(r.status, 0) << r.output;
        JosekiData* book = nullptr;
        ASSERT_EQ(JosekiInit(out.c_str(), &book), JosekiOk);
        EXPECT_EQ(book->version, 3);
        const Kyokumen start = FromSfen("startpos");
        const std::vector<Found> first = MovesOf(book, start);
        ASSERT_EQ(first.size(), 1u);
        // 7g7f: strategies OR over the lines of the book, smallest level.
        const std::uint32_t bits = size == 1 ? 0x3u : (size == 2 ? 0x3FFFFu : 0x3FFFFu);
        // Size 1 has only strategies 1 and 2. The * line of size 2 already sets every bit, so the
        // 3-5 of size 3 adds nothing.
        EXPECT_EQ(first[0].bits, bits) << size;
        EXPECT_EQ(first[0].move, Code(start, "7g7f", 0));
        const Kyokumen p1 = After("startpos", {"7g7f"});
        const std::vector<Found> second = MovesOf(book, p1);
        // Size 2 brings in 8c8d; the 3c3d of size 3 is merged into the entry of the first line
        // instead of making a third one.
        ASSERT_EQ(second.size(), size == 1 ? 1u : 2u);
        EXPECT_EQ(second[0].move, Code(p1, "3c3d", size == 3 ? 0 : 1));  // gote's move, turned
        // Turning the board maps file and rank n to 10 - n, so 3c3d is stored as 7g to 7f. Its
        // level is 1 from the first line, until the /0 of the size-3 line lowers it.
        EXPECT_EQ(second[0].move, EncodeJosekiMove({7, 7, 7, 6, 0, size == 3 ? 0 : 1}));
        // With size 3 the strategies of both lines are joined: 0x3 | 0x1C = 0x1F.
        EXPECT_EQ(second[0].bits, size == 3 ? 0x1Fu : 0x3u);
        if (size >= 2) {
            EXPECT_EQ(second[1].move, Code(p1, "8c8d", 0));
        }
        // The drop at the end of the size-3 line.
        const Kyokumen p4 = After("startpos", {"7g7f", "3c3d", "8h2b+", "3a2b"});
        const std::vector<Found> drop = MovesOf(book, p4);
        EXPECT_EQ(drop.size(), size == 3 ? 1u : 0u);
        if (size == 3) {
            // A drop has 0 as its origin file and the piece kind in place of the origin rank.
            EXPECT_EQ(drop[0].move, EncodeJosekiMove({0, KomaKAKU, 4, 5, 0, 0}));
        }
        // The handicap line from gote's side.
        const Kyokumen h = FromSfen("lnsgkgsnl/7b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1");
        const std::vector<Found> hm = MovesOf(book, h);
        ASSERT_EQ(hm.size(), 1u);
        // Strategy 15 is bit 14.
        EXPECT_EQ(hm[0].bits, 1u << 14);
        // Playing it back gives gote's 3c3d.
        Sashite s;
        std::uint32_t b;
        // The selection is drawn at random, so the seed is fixed to make the run repeatable.
        SetRandomSeed(1);
        ASSERT_EQ(JosekiSelectMove(book, h, JosekiLevelWeightsThink, &s, &b, 0x3FFFF), 1);
        EXPECT_EQ(SashiteToUsi(s), "3c3d");
        JosekiFree(book);
    }
}

TEST(Mkbook, VersionTwoAndSeveralInputs) {
    const std::string a = Write("mkbook_a.txt", "start startpos\n1 1 : 7g7f\n");
    const std::string b = Write("mkbook_b.txt", "start startpos\n1 2 : 7g7f/1 3c3d\n1 3 : 2g2f\n");
    const std::string out = testing::TempDir() + "mkbook_v2.jdb";
    const RunResult r = RunMkbook("--size 1 --version 2 -o " + out + " " + a + " " + b);
    ASSERT_EQ(r.status, 0) << r.output;
    JosekiData* book = nullptr;
    ASSERT_EQ(JosekiInit(out.c_str(), &book), JosekiOk);
    EXPECT_EQ(book->version, 2);
    const std::vector<Found> first = MovesOf(book, FromSfen("startpos"));
    ASSERT_EQ(first.size(), 2u);
    // The first file gives 7g7f strategy 1 and the second strategy 2: the entries are merged
    // across inputs to 0x1 | 0x2, with level 0 as the smaller of 0 and 1.
    EXPECT_EQ(first[0].bits, 0x3u);
    EXPECT_EQ(DecodeJosekiMove(first[0].move).level, 0);
    // Strategy 3 is bit 2, and 2g2f occurs in the second file alone.
    EXPECT_EQ(first[1].bits, 0x4u);
    JosekiFree(book);
}

struct ErrorCase {
    const char* name;
    const char* text;
    int line;
    const char* words;
};

TEST(Mkbook, ErrorsNameFileAndLine) {
    const ErrorCase cases[] = {
        {"leaves king in check", "start sfen 4k4/9/9/9/4r4/9/9/4G4/4K4 b - 1\n1 1 : 5h4h\n", 2, "illegal"},
        {"two pawns", "start sfen 4k4/9/9/9/9/9/4P4/9/4K4 b P 1\n1 1 : P*5e\n", 2, "two pawns"},
        {"pawn-drop mate", "start sfen 7nk/9/7G1/9/9/9/9/9/4K4 b P 1\n1 1 : P*1b\n", 2, "pawn drop"},
        {"piece not there", "start startpos\n\n1 1 : 7f7e\n", 3, "does not fit"},
        {"wrong side", "start startpos\n1 1 : 3c3d\n", 2, "does not fit"},
        {"bad strategy", "start startpos\n1 19 : 7g7f\n", 2, "strategy"},
        {"bad range", "start startpos\n1 5-3 : 7g7f\n", 2, "strategy"},
        {"bad size", "start startpos\n4 1 : 7g7f\n", 2, "size"},
        {"bad level", "start startpos\n1 1 : 7g7f/4\n", 2, "level"},
        {"missing colon", "start startpos\n1 1 7g7f\n", 2, "':'"},
        {"no moves", "start startpos\n1 1 :\n", 2, "without moves"},
        {"no start", "1 1 : 7g7f\n", 1, "start"},
        {"bad sfen", "# x\nstart sfen 4k4/9 b - 1\n", 2, "SFEN"},
        {"bad directive", "start somewhere\n", 1, "start"},
        {"unpromoted bishop", "start startpos\n1 1 : 7g7f 3c3d 8h2b\n", 2, "promote"},
    };
    for (const ErrorCase& c : cases) {
        const std::string src = Write("mkbook_err.txt", c.text);
        const std::string out = testing::TempDir() + "mkbook_err.jdb";
        // All cases share one output name, so a leftover file would make the check below fail for
        // a book that this run did not write.
        std::remove(out.c_str());
        const RunResult r = RunMkbook("--size 3 -o " + out + " " + src);
        EXPECT_EQ(r.status, 1) << c.name << ": " << r.output;
        const std::string prefix = src + ":" + std::to_string(c.line) + ": ";
        // Searching backwards from position 0 can match only at the start, so this requires the
        // output to begin with the prefix, with nothing printed before it.
        EXPECT_EQ(r.output.rfind(prefix, 0), 0u) << c.name << ": " << r.output;
        EXPECT_NE(r.output.find(c.words), std::string::npos) << c.name << ": " << r.output;
        // No book is written on failure.
        std::FILE* f = std::fopen(out.c_str(), "rb");
        EXPECT_EQ(f, nullptr) << c.name;
        if (f) std::fclose(f);
    }
    // Lines of a larger size are checked too, even when not written.
    const std::string src = Write("mkbook_err2.txt", "start startpos\n3 1 : 7g7f 7c7d 7f7e 7d7e 7i7h P*7f\n");
    // The fault is in the last move: 7d7e takes sente's pawn and leaves gote's pawn on file 7, so
    // P*7f would put a second gote pawn on that file.
    EXPECT_EQ(RunMkbook("--size 1 -o " + testing::TempDir() + "x.jdb " + src).status, 1);
    // A missing input and bad options.
    EXPECT_EQ(RunMkbook("--size 1 -o " + testing::TempDir() + "x.jdb /nonexistent/book.txt").status, 1);
    // Wrong usage, here a size above 3 or no -o, exits with 2, apart from the 1 for a faulty or
    // unreadable source.
    EXPECT_EQ(RunMkbook("--size 4 -o x.jdb " + src).status, 2);
    EXPECT_EQ(RunMkbook("--size 1 " + src).status, 2);
}

TEST(SrtoolBook, ListsTheMovesOfAPosition) {
    const std::string src = Write("srtool_book_src.txt",
                                  "start startpos\n"
                                  "1 1,2 : 7g7f 3c3d/1\n"
                                  "1 18 : 2g2f/2\n"
                                  "start sfen 4k4/9/9/9/9/9/9/9/4K4 w p 1\n"
                                  "1 12 : P*5e\n");
    const std::string book = testing::TempDir() + "srtool_book.jdb";
    ASSERT_EQ(RunMkbook("--size 1 -o " + book + " " + src).status, 0);
    // Without an SFEN the tool lists the moves of the start position.
    RunResult r = RunTool("srtool", "book " + book);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output,
              "7g7f level 0 senkei 0x00000003 (居矢倉,角換わり)\n"
              "2g2f level 2 senkei 0x00020000 (右玉)\n");
    // Gote's moves are shown as gote plays them; the SFEN may be several words.
    r = RunTool("srtool", "book " + book + " lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 2");
    EXPECT_EQ(r.status, 0) << r.output;
    // The entry is stored turned, as 7g7f, and must be turned back for printing.
    EXPECT_EQ(r.output, "3c3d level 1 senkei 0x00000003 (居矢倉,角換わり)\n");
    r = RunTool("srtool", "book " + book + " '4k4/9/9/9/9/9/9/9/4K4 w p 1'");
    EXPECT_EQ(r.output, "P*5e level 0 senkei 0x00000800 (２枚落上手)\n");
    // A position not in the book prints no move.
    r = RunTool("srtool", "book " + book + " '4k4/9/9/9/9/9/9/9/4K4 b - 1'");
    EXPECT_EQ(r.status, 0);
    // An absent position is a normal answer, not an error: the status stays 0.
    EXPECT_EQ(r.output.find("level"), std::string::npos);
    // Missing and foreign files: a message and status 1.
    const std::string missing = testing::TempDir() + "no_such.jdb";
    r = RunTool("srtool", "book " + missing);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "srtool book: " + missing + ": cannot open or read the file: No such file or directory\n");
    r = RunTool("srtool", "book " + src);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "srtool book: " + src +
                            ": not a book file, or a damaged one: header, byte 0: the file does not start with the "
                            "magic \"JoSeKi\"\n");
    // A book cut short says where it ends: 1 bucket of 6 bytes after the
    // 20-byte header, then the entries.
    std::ifstream in(book, std::ios::binary);
    // The stream buffer iterators read raw bytes without skipping white space. The extra
    // parentheses around the first argument keep the line from being parsed as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Header and bucket take 26 bytes, so with more than 30 the removal of the last byte leaves
    // both whole and the damage falls in the entries.
    ASSERT_GT(bytes.size(), 30u);
    const std::string cut = Write("srtool_book_cut.jdb", bytes.substr(0, bytes.size() - 1));
    r = RunTool("srtool", "book " + cut);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output.rfind("srtool book: " + cut + ": not a book file, or a damaged one: entries, byte ", 0), 0u)
        << r.output;
    EXPECT_NE(r.output.find(" are left\n"), std::string::npos) << r.output;
    r = RunTool("srtool", "book " + book + " notasfen");
    EXPECT_EQ(r.status, 1);
}

}  // namespace

namespace {

// A book may name a drop by the user interface's kind numbering (1 pawn ..
// 7 rook); srtool book shows it as the engine plays it, not as unplayable.
TEST(SrtoolBook, DropsInTheUserInterfaceNumberingAreShownAsPlayed) {
    // Sente holds one silver and two pawns, which decides below which reading of a kind number can
    // be played.
    const Kyokumen k = FromSfen("4k4/9/9/9/9/9/9/9/4K4 b S2P 1");
    const JosekiKey key = JosekiPositionKey(k);
    // Kind 1 (a rook for the engine, a pawn for the user interface) and kind
    // 4 (a silver either way) onto 5e; kind 2 (bishop or lance): neither held.
    const std::uint16_t ui_pawn = EncodeJosekiMove(JosekiMoveFields{0, 1, 5, 5, 0, 0});
    const std::uint16_t silver = EncodeJosekiMove(JosekiMoveFields{0, 4, 5, 5, 0, 1});
    const std::uint16_t nothing = EncodeJosekiMove(JosekiMoveFields{0, 2, 5, 5, 0, 2});
    std::vector<std::uint8_t> bytes;
    std::string error;
    // The three moves have different levels and strategy bits, so each output line can be traced
    // to its entry.
    ASSERT_TRUE(BuildJosekiFile({{key, {{ui_pawn, 1}, {silver, 2}, {nothing, 4}}}}, 3, 1, &bytes, &error)) << error;
    const std::string book = Write("srtool_book_ui_kinds.jdb", std::string(bytes.begin(), bytes.end()));
    const RunResult r = RunTool("srtool", "book " + book + " '4k4/9/9/9/9/9/9/9/4K4 b S2P 1'");
    EXPECT_EQ(r.status, 0) << r.output;
    // Kind 1 is shown as a pawn because no rook is in hand. For kind 2 neither reading is held, so
    // it appears as the engine's bishop, marked not playable.
    EXPECT_EQ(r.output,
              "P*5e level 0 senkei 0x00000001 (居矢倉)\n"
              "S*5e level 1 senkei 0x00000002 (角換わり)\n"
              "B*5e level 2 senkei 0x00000004 (四間美濃) not playable\n");
    // The engine's choice agrees: the first move is the pawn drop; drawing
    // the third gives no book move.
    JosekiData* data = nullptr;
    ASSERT_EQ(JosekiInitFromMemory(bytes.data(), bytes.size(), &data), JosekiOk);
    bool pawn = false, silver_seen = false;
    // Many seeds are tried because each call draws one move at random; over the whole loop both
    // playable drops have to turn up.
    for (unsigned seed = 1; seed < 200; ++seed) {
        SetRandomSeed(seed);
        Sashite s;
        std::uint32_t b = 0;
        // A result of 0 is the draw of the unplayable entry; it must not report strategy bits
        // either.
        if (JosekiSelectMove(data, k, JosekiLevelWeightsThink, &s, &b, 0x3FFFF) == 0) {
            EXPECT_EQ(b, 0u);
            continue;
        }
        // An origin file of 0 marks a drop.
        ASSERT_EQ(s.from_x, 0);
        if (KomaKind(s.my_koma) == KomaFU) pawn = true;
        if (KomaKind(s.my_koma) == KomaGIN) silver_seen = true;
        EXPECT_NE(KomaKind(s.my_koma), KomaKAKU);
    }
    EXPECT_TRUE(pawn && silver_seen);
    JosekiFree(data);
}

}  // namespace
