/*
 * Feeds design files built as text in memory to DesignSet::LoadFromText and checks what comes out:
 * designs, layouts, menus and piece sets, or an empty set with a reason that names a line. Small
 * builders stack up a valid file from lines to designs, and the failing cases cut or replace parts
 * of it. The numbers encode design, layout and position, so a value stored in the wrong slot
 * shows. Later tests cover freeing a long chain, the token and number readers, and loading through
 * CSRS2App from disk.
 */
#include "app/design_data.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "app/srs2_app.h"
#include "platform/text.h"
#include "platform/thread.h"

namespace {

// A "%data" line whose integer at position k is base + k; names at 2 and 33.
std::string LayoutLine(int base, const std::string& picture, const std::string& clock) {
    std::string s = "%data";
    for (int k = 1; k <= 39; ++k) {
        s += ' ';
        if (k == 2)
            s += picture;
        else if (k == 33)
            s += clock;
        else
            s += std::to_string(base + k);
    }
    return s + "\n";
}

// Each layout gets its own hundred, so a value tells where it came from: design 1, layout 3,
// position 5 is 1000 + 300 + 5 = 1305. extra_between goes in before each of the six layout lines
// and has to end in a newline, or it would swallow the "%data" after it.
std::string Design(int i, const std::string& extra_between = "") {
    std::string s =
        "%number " + std::to_string(i) + " tile" + std::to_string(i) + ".bmp Design" + std::to_string(i) + "\n";
    for (int n = 0; n < 6; ++n) {
        s += extra_between;
        s += LayoutLine(1000 * i + 100 * n, "board" + std::to_string(n) + ".bmp", "clock" + std::to_string(n) + ".bmp");
    }
    s += "%menufile menu" + std::to_string(i) + " 640 480\n";
    for (int k = 0; k < 13; ++k)
        s += "%menuitem " + std::to_string(k) + " " + std::to_string(10 * k) + " " + std::to_string(k + 50) + " " +
             std::to_string(10 * k + 40) + "\n";
    return s;
}

std::string Pieces() { return "%koma 2\n%data koma_a 標準駒\n%data koma_b 書体駒\n"; }

std::string Cp932(const std::string& utf8) { return platform::Utf8ToCp932(utf8); }

// The file has 48 lines: a comment, "%total", 21 for design 0, another comment, 21 for design 1,
// and three for the piece sets. FailedReadKeepsNothingOfTheNewList relies on this count and on the
// piece sets coming last.
std::string GoodFile() {
    return Cp932("; screen designs\n%total 2\n" + Design(0) + "a comment line\n" + Design(1) + Pieces());
}

TEST(DesignData, ReadsDesignsLayoutsMenusAndPieceSets) {
    DesignSet set;
    ASSERT_TRUE(set.LoadFromText(GoodFile()));
    ASSERT_EQ(set.DesignCount(), 2);
    const DesignData* d1 = set.Design(1);
    ASSERT_NE(d1, nullptr);
    EXPECT_EQ(set.Head()->next.get(), d1);
    EXPECT_EQ(d1->next, nullptr);
    EXPECT_EQ(d1->name, "Design1");
    EXPECT_EQ(d1->background, "tile1.bmp");
    const DesignLayout& l = d1->layouts[3];
    EXPECT_EQ(l.layout_picture, "board3.bmp");
    EXPECT_EQ(l.clock_picture, "clock3.bmp");
    for (int k = 1; k <= 39; ++k) {
        if (k == 2 || k == 33) continue;
        EXPECT_EQ(l.Value(k), 1300 + k) << k;
    }
    // Storage order: k = 1, 3..32, 34, 35, 36, 38, 37, 39.
    EXPECT_EQ(l.values[0], 1301);
    // Position 2 holds a name and takes no slot, so 3 to 32 sit two below their number; 34 to 36
    // sit three below, since 33 is a name too. Positions 38 and 37 are stored swapped: 38 goes to
    // slot 34 and 37 to slot 35.
    EXPECT_EQ(l.values[30], 1332);
    EXPECT_EQ(l.values[31], 1334);
    EXPECT_EQ(l.values[34], 1338);
    EXPECT_EQ(l.values[35], 1337);
    EXPECT_EQ(l.values[36], 1339);
    EXPECT_EQ(d1->menu.picture, "menu1");
    EXPECT_EQ(d1->menu.width, 640);
    EXPECT_EQ(d1->menu.height, 480);
    EXPECT_EQ(d1->menu.items[12], (DesignRect{12, 120, 62, 160}));
    ASSERT_EQ(set.PieceSetCount(), 2);
    EXPECT_EQ(*set.PieceSetFile(1), "koma_b");
    EXPECT_EQ(*set.PieceSetName(0), "標準駒");  // CP932 on disk, UTF-8 inside
}

TEST(DesignData, IndexesOutOfRangeGiveNothing) {
    DesignSet set;
    ASSERT_TRUE(set.LoadFromText(GoodFile()));
    EXPECT_EQ(set.Design(2), nullptr);
    EXPECT_EQ(set.Design(-1), nullptr);
    EXPECT_EQ(set.PieceSetFile(2), nullptr);
    EXPECT_EQ(set.PieceSetName(-1), nullptr);
    EXPECT_EQ(DesignLayout::SlotOf(2), -1);
    EXPECT_EQ(DesignLayout::SlotOf(40), -1);
    EXPECT_EQ(set.Design(0)->layouts[0].Value(33), 0);
}

// Replaces the first from in text by to.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    // Text that isn't found is reported and comes back unchanged, so a case that lost its target
    // can't pass unnoticed. gtest's ASSERT returns without a value and wouldn't compile in a
    // function that returns a string.
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Each design takes 21 lines: "%number" (its first), six "%data" lines, the
// "%menufile" line (its 8th) and 13 "%menuitem" lines.  The reasons name the
// line at fault, or the line after the last when the file ends too soon.
TEST(DesignData, FormatEdgeCasesAndTheReasonsOfRefusals) {
    struct Case {
        const char* what;
        std::string text;
        const char* why;  // empty: the file loads
    };
    const std::string one = "%total 1\n" + Design(0);
    const std::string short_data = [] {
        std::string d = Design(0);
        const size_t at = d.find("clock2.bmp");
        d.erase(d.find('\n', at) - 4, 4);  // drop the last value
        return d;
    }();
    const std::string five_items = [] {
        std::string d = Design(0);
        return d.substr(0, d.find("%menuitem 5 "));
    }();
    const Case cases[] = {
        {"designs out of order", "%total 2\n" + Design(1) + Design(0) + Pieces(),
         "line 47: the file ends before %number 1"},
        {"comments everywhere", "x\n%total 1\nfoo\n" + Design(0, "comment\n") + "bar\n" + Pieces(), ""},
        {"no designs", "%total 0\n" + Pieces(), ""},
        {"no designs, no piece sets", "%total 0\n", "line 2: the file ends before %koma"},
        {"piece count 0", one + "%koma 0\n", ""},
        {"piece count missing", one + "%koma\n", ""},
        {"piece set line short", one + "%koma 1\n%data onlyfile\n",
         "line 24: %data of a piece set needs a file name and a display name"},
        {"piece sets cut short", one + "%koma 3\n%data a b\n",
         "line 25: the file ends before the %data line of piece set 2 of 3"},
        {"total without number", "%total\n" + Design(0) + Pieces(), "line 1: %total needs an unsigned number"},
        {"total signed", "%total +1\n" + Design(0) + Pieces(), "line 1: %total needs an unsigned number"},
        {"menufile not in column one", "%total 1\n" + Replaced(Design(0), "%menufile", " %menufile") + Pieces(),
         "line 26: the file ends before %menufile of design 0"},
        {"menufile without size", "%total 1\n" + Replaced(Design(0), " 640 480", " 640") + Pieces(),
         "line 9: %menufile needs a picture name, a width and a height"},
        {"menuitem with three numbers",
         "%total 1\n" + Replaced(Design(0), "%menuitem 3 30 53 70", "%menuitem 3 30 53") + Pieces(),
         "line 13: %menuitem needs four numbers"},
        {"menuitems cut short", "%total 1\n" + five_items, "line 15: the file ends before %menuitem 5 of design 0"},
        {"data line short", "%total 1\n" + short_data + Pieces(),
         "line 5: %data needs 39 values; value 39 is missing or not a number"},
        {"data value not a number", "%total 1\n" + Replaced(Design(0), " 105 ", " x ") + Pieces(),
         "line 4: %data needs 39 values; value 5 is missing or not a number"},
        {"data without its picture", "%total 1\n%number 0 a b\n%data 1\n",
         "line 3: %data needs 39 values; value 2 (a file name) is missing"},
        {"layouts cut short", "%total 1\n%number 0 a b\n" + LayoutLine(0, "p", "c"),
         "line 4: the file ends before %data line 2 of design 0"},
        {"empty file", "", "line 1: the file ends before %total"},
        {"keywords are case-sensitive", "%TOTAL 1\n" + Design(0) + Pieces(), "line 26: the file ends before %total"},
    };
    for (const Case& c : cases) {
        DesignSet set;
        const bool ok = *c.why == '\0';
        EXPECT_EQ(set.LoadFromText(c.text), ok) << c.what;
        EXPECT_EQ(set.LastError(), c.why) << c.what;
        if (!ok) {
            EXPECT_EQ(set.DesignCount(), 0) << c.what;
            EXPECT_EQ(set.Head(), nullptr) << c.what;
            EXPECT_EQ(set.PieceSetCount(), 0) << c.what;
        }
    }
}

TEST(DesignData, NumberOnlyGivesNameAndBackgroundZero) {
    std::string d = Design(0);
    d.replace(0, d.find('\n'), "%number 0");
    DesignSet set;
    ASSERT_TRUE(set.LoadFromText("%total 1\n" + d + Pieces()));
    EXPECT_EQ(set.Head()->name, "0");
    EXPECT_EQ(set.Head()->background, "0");
}

TEST(DesignData, SeventhDataLineIsSkippedAndIntegersTakeCForms) {
    std::string d = Design(0);
    const size_t menu = d.find("%menufile");
    // After six layout lines the reader looks for "%menufile", so this seventh is passed over like
    // a comment, although its words could never be read as layout values.
    d.insert(menu, "%data this line is not read\n");
    const size_t first = d.find("%data 1 ");
    // These edits hit layout 0 of design 0, whose base is 0, so positions 1, 3 and 4 hold 1, 3 and
    // 4. Layout values take C notation: 0x1F is 31 and 010 is octal 8. NextDataInt, tested below,
    // reads plain decimal digits instead and refuses a sign.
    d.replace(first, 8, "%data 0x1F ");
    const size_t third = d.find(" 3 ", first);
    d.replace(third, 3, " 010 ");
    d.replace(d.find(" 4 ", first), 3, " -4 ");
    DesignSet set;
    ASSERT_TRUE(set.LoadFromText("%total 1\n" + d + Pieces()));
    EXPECT_EQ(set.Head()->layouts[0].Value(1), 31);
    EXPECT_EQ(set.Head()->layouts[0].Value(3), 8);
    EXPECT_EQ(set.Head()->layouts[0].Value(4), -4);
}

TEST(DesignData, LongNamesAreCutOnACharacterBoundary) {
    // 62 ASCII bytes and a two-byte character: the cut at 63 bytes drops the
    // whole character, not half of it.
    const std::string long_name = std::string(62, 'a') + "漢字";
    const std::string long_file = std::string(70, 'f') + ".bmp";
    std::string d = Design(0);
    d.replace(0, d.find('\n'), "%number 0 " + long_file + " " + long_name);
    DesignSet set;
    // The limit counts CP932 bytes, in which each of these characters takes two, against three in
    // UTF-8, so the text has to be converted before it is loaded.
    ASSERT_TRUE(set.LoadFromText(Cp932("%total 1\n" + d + Pieces())));
    EXPECT_EQ(set.Head()->name, std::string(62, 'a'));
    EXPECT_EQ(set.Head()->background, std::string(63, 'f'));
    // 61 bytes and the character fit exactly.
    d.replace(0, d.find('\n'), "%number 0 x " + std::string(61, 'b') + "漢");
    ASSERT_TRUE(set.LoadFromText(Cp932("%total 1\n" + d + Pieces())));
    EXPECT_EQ(set.Head()->name, std::string(61, 'b') + "漢");
}

TEST(DesignData, FailedReadKeepsNothingOfTheNewList) {
    DesignSet set;
    ASSERT_TRUE(set.LoadFromText(GoodFile()));
    std::string bad = GoodFile();
    bad.resize(bad.size() - 20);
    EXPECT_FALSE(set.LoadFromText(bad));
    EXPECT_EQ(set.DesignCount(), 0);
    EXPECT_EQ(set.Head(), nullptr);
    EXPECT_EQ(set.PieceSetCount(), 0);
    EXPECT_EQ(set.LastError(), "line 48: the file ends before the %data line of piece set 2 of 2");
    // A read that succeeds leaves no reason behind.
    ASSERT_TRUE(set.LoadFromText(GoodFile()));
    EXPECT_EQ(set.LastError(), "");
}

// Freed on a thread with a small stack: a destructor that recursed link by
// link would overflow it long before the 200,000th link (and end the test).
TEST(DesignData, LongChainsAreFreedWithoutRecursion) {
    // Set as the worker's last step, so it stays false unless the chain was freed and control came
    // back. Join has to come before the check: it ends the thread's use of this local and makes
    // its write visible.
    bool freed = false;
    platform::WorkerThread worker;
    ASSERT_TRUE(worker.Start(
        [&] {
            auto head = std::make_unique<DesignData>();
            DesignData* tail = head.get();
            for (int i = 0; i < 200000; ++i) {
                tail->next = std::make_unique<DesignData>();
                tail = tail->next.get();
            }
            head.reset();
            freed = true;
        },
        512 * 1024));
    worker.Join();
    EXPECT_TRUE(freed);
}

TEST(DesignData, NextDataTokenAndInt) {
    std::string line = " \t alpha  beta\r\n";
    std::string token;
    ASSERT_TRUE(NextDataToken(line, token));
    EXPECT_EQ(token, "alpha");
    // Taking a token also takes the blanks after it, so the rest starts at the next token.
    // Carriage return and line feed count as blanks, which is why nothing is left after "beta".
    EXPECT_EQ(line, "beta\r\n");
    ASSERT_TRUE(NextDataToken(line, token));
    EXPECT_EQ(token, "beta");
    EXPECT_EQ(line, "");
    EXPECT_FALSE(NextDataToken(line, token));
    line = "   ";
    EXPECT_FALSE(NextDataToken(line, token));
    EXPECT_EQ(line, "");

    struct IntCase {
        const char* line;
        bool ok;
        int value;
        const char* rest;
    };
    // A number must be plain decimal digits up to a blank or the end: 0123 is 123, not octal, and
    // 12x is refused as a whole. 2147483648 is refused rather than wrapped. A refusal leaves the
    // line as it was, so the caller can still read the same text as a word.
    const IntCase ints[] = {
        {"0123 x", true, 123, "x"},
        {"-5 x", false, 0, "-5 x"},
        {"+5", false, 0, "+5"},
        {"12x", false, 0, "12x"},
        {"2147483647", true, 2147483647, ""},
        {"2147483648", false, 0, "2147483648"},
        {"99999999999999999999", false, 0, "99999999999999999999"},
    };
    for (const IntCase& c : ints) {
        std::string l = c.line;
        int v = -77;
        EXPECT_EQ(NextDataInt(l, v), c.ok) << c.line;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.line;
        }
        EXPECT_EQ(l, c.rest) << c.line;
    }
}

TEST(DesignData, ApplicationLoadsFromItsInstallFolder) {
    const std::filesystem::path dir =
        std::filesystem::path(testing::TempDir()) / ("design_app_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "data");
    CSRS2App app(dir.string() + "/");
    EXPECT_FALSE(app.LoadDesignData());  // no file yet
    EXPECT_EQ(app.Designs().LastError(), "cannot open " + dir.string() + "/data/configV5.dat");
    {
        // The block closes the stream, which flushes it, before the file is loaded; binary mode
        // keeps the CP932 bytes as they are.
        std::ofstream out(dir / "data" / "configV5.dat", std::ios::binary);
        out << GoodFile();
    }
    ASSERT_TRUE(app.LoadDesignData());
    EXPECT_EQ(app.Designs().DesignCount(), 2);
    EXPECT_EQ(app.Designs().PieceSetCount(), 2);
    std::filesystem::remove_all(dir);
}

}  // namespace
