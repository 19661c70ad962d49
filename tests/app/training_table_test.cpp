/*
 * Builds small dojo tables as text and checks how TrainingTable parses them, which entry and row
 * it then gives, and what it reports on malformed input. Row, Entry and Table assemble the text
 * from the inside out, with numbers computed from the row and entry indexes so that a misplaced
 * row shows up. An entry has 42 rows, 14 ranks for each of three dojos, and a row is found at dojo
 * * 14 + rank. Loading makes the first entry current, SelectBySpeed moves to another, and a failed
 * load must leave none current. The last three tests load from disk, the final one through
 * CSRS2App.
 */
#include "app/training_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "app/srs2_app.h"
#include "platform/text.h"

namespace {

// The order matters twice: Row picks the word by r % 8, and HandicapKeywords pairs each word with
// the code at the same index.
const char* HandicapWords[] = {"HIRATE", "KYOU", "KAKU", "HISHA", "HIKYOU", "2MAI", "4MAI", "6MAI"};

// Row r (0..41) of entry e: values that tell the row and entry apart.
std::string Row(int e, int r, const std::string& between = "") {
    // The fields are the user's main time, byoyomi and periods, the same three for the computer,
    // the handicap and the user's side. Row 19 of entry 1 reads "%data 619 31 1 1181 60 0 HISHA
    // 1". The between text goes before the row, so the first row gets it too.
    return between + "%data " + std::to_string(600 + r) + " " + std::to_string(30 + e) + " " + std::to_string(r % 3) +
           " " + std::to_string(1200 - r) + " 60 0 " + HandicapWords[r % 8] + " " + std::to_string(r % 3) + "\n";
}

// Without between text an entry takes 43 lines, one for %time and 42 for the rows; the line
// numbers in the error cases depend on this.
std::string Entry(int e, int threshold, const std::string& between = "") {
    std::string s = "%time " + std::to_string(threshold) + "\n";
    for (int r = 0; r < 42; ++r) s += Row(e, r, between);
    return s;
}

// Thresholds are written in the order given, unsorted, and %count is taken from their number, so
// the result is consistent until a test damages it. The Japanese names are stored as CP932, while
// DojoName is compared with UTF-8.
std::string Table(std::initializer_list<int> thresholds, const std::string& between = "") {
    std::string s = platform::Utf8ToCp932("# dojo table\n%name 初心道場 中級道場 上級道場\n");
    s += "%count " + std::to_string(thresholds.size()) + "\n";
    int e = 0;
    for (int t : thresholds) s += Entry(e++, t, between);
    return s;
}

TEST(TrainingTable, ReadsNamesEntriesAndRows) {
    TrainingTable t;
    ASSERT_TRUE(t.LoadFromText(Table({500, 200, 0})));
    EXPECT_EQ(t.DojoName(0), "初心道場");
    EXPECT_EQ(t.DojoName(2), "上級道場");
    EXPECT_EQ(t.DojoName(3), "");
    EXPECT_EQ(t.EntryCount(), 3);
    ASSERT_EQ(t.Current(), t.Entry(0));    // the first entry is current after loading
    // Dojo 1, rank 5 is row 1 * 14 + 5 = 19, which gives 600 + 19 = 619 and 1200 - 19 = 1181
    // below. The byoyomi of 30 shows that the row came from entry 0.
    const TrainingRow* row = t.Row(1, 5);  // row 19
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->user_main, 619);
    EXPECT_EQ(row->user_byoyomi, 30);
    EXPECT_EQ(row->user_periods, 1);
    EXPECT_EQ(row->computer_main, 1181);
    EXPECT_EQ(row->computer_byoyomi, 60);
    EXPECT_EQ(row->computer_periods, 0);
    EXPECT_EQ(row->handicap, 512);  // keyword 19 % 8 = HISHA
    EXPECT_EQ(row->user_side, 1);
    // Dojo 3, rank 14 and dojo -1 each lie just outside the valid range and give null, not a row
    // of a neighbouring dojo.
    EXPECT_EQ(t.Row(3, 0), nullptr);
    EXPECT_EQ(t.Row(0, 14), nullptr);
    EXPECT_EQ(t.Row(-1, 0), nullptr);
}

TEST(TrainingTable, HandicapKeywords) {
    // The codes combine as bits: HISHA 512 with KYOU 1 gives HIKYOU 513, and HISHA with KAKU 256
    // gives 2MAI 768. Words are matched by case, and -1 stands for an unknown one because 0 is the
    // valid code of HIRATE.
    const int codes[] = {0, 1, 256, 512, 513, 768, 771, 783};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(TrainingTable::HandicapCode(HandicapWords[i]), codes[i]);
    EXPECT_EQ(TrainingTable::HandicapCode("hirate"), -1);
    EXPECT_EQ(TrainingTable::HandicapCode("8MAI"), -1);
}

TEST(TrainingTable, SelectBySpeedTakesTheFirstThresholdAtMostTheSpeed) {
    TrainingTable t;
    ASSERT_TRUE(t.LoadFromText(Table({500, 200, 100})));
    // Entries are tried in file order: 499 misses 500 but reaches 200, so entry 1 is taken. A
    // speed below every threshold, such as 99 or -5, falls to the last entry.
    const struct {
        int speed, entry;
    } cases[] = {{500, 0}, {9999, 0}, {499, 1}, {200, 1}, {150, 2}, {100, 2}, {99, 2}, {-5, 2}};
    for (const auto& c : cases) {
        t.SelectBySpeed(c.speed);
        EXPECT_EQ(t.Current(), t.Entry(c.entry)) << c.speed;
        // Row reads from the current entry, so its byoyomi of 30 + entry must change with the
        // selection.
        EXPECT_EQ(t.Row(0, 0)->user_byoyomi, 30 + c.entry) << c.speed;
    }
}

TEST(TrainingTable, CommentsBetweenRowsReadTheSame) {
    TrainingTable plain, commented;
    ASSERT_TRUE(plain.LoadFromText(Table({10})));
    // Puts a comment line and an empty line before each row; lines that do not begin with % after
    // leading blanks are skipped.
    ASSERT_TRUE(commented.LoadFromText(Table({10}, "  a comment\n\n")));
    for (int r = 0; r < 42; ++r) {
        const TrainingRow& a = plain.Current()->rows[r];
        const TrainingRow& b = commented.Current()->rows[r];
        // Comparing the bytes takes in each field of TrainingRow, even one added later, but also
        // any padding between fields.
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << r;
    }
}

// Table({300, 100}) has "%name" on line 2, "%count" on line 3, "%time" on
// line 4 and the rows of entry 0 on lines 5..46 (row r on line 5 + r), then
// entry 1 from line 47.  The reasons name the line at fault, or the line
// after the last when the file ends too soon.
TEST(TrainingTable, StructuralErrorsFailWithNoEntryCurrentAndSayWhy) {
    auto replace = [](std::string s, const std::string& from, const std::string& to) {
        const size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) s.replace(at, from.size(), to);
        return s;
    };
    const std::string good = Table({300, 100});
    struct Case {
        const char* what;
        std::string text;
        const char* why;
    };
    // The two cuts depend on the last row, "%data 641 31 2 1159 60 0 KYOU 2" with its newline,
    // being 32 characters: cutting 30 leaves "%d", cutting 32 removes the line whole. Replacements
    // that insert a newline and then "#" or "%x" push the rest of the line onto a line of its own,
    // so that the tag before it ends early.
    const Case cases[] = {
        {"extra % line between rows", replace(good, "%data 605", "%note x\n%data 605"),
         "line 10: expected %data for dojo 0 rank 5 of entry 0, found %note"},
        {"lower-case handicap", replace(good, " KAKU ", " kaku "), "line 7: %data: unknown handicap kaku"},
        {"unknown handicap", replace(good, " KAKU ", " 8MAI "), "line 7: %data: unknown handicap 8MAI"},
        {"handicap in Japanese", replace(good, " KAKU ", platform::Utf8ToCp932(" 右香落ち ")),
         "line 7: %data: unknown handicap 右香落ち"},
        {"missing side", replace(good, " HIRATE 0\n", " HIRATE\n"), "line 5: %data ends before the user's side"},
        {"missing handicap", replace(good, " HIRATE 0\n", "\n"), "line 5: %data ends before the handicap"},
        {"missing clocks", replace(good, "%data 600 30 ", "%data 600\n#"),
         "line 5: %data ends before the user's byoyomi"},
        {"double zero", replace(good, " 60 0 ", " 60 00 "), "line 5: %data: the computer's periods 00 is not a number"},
        {"signed zero", replace(good, " 60 0 ", " 60 -0 "), "line 5: %data: the computer's periods -0 is not a number"},
        {"not a number", replace(good, "%data 601", "%data x601"),
         "line 6: %data: the user's main time x601 is not a number"},
        {"negative clock", replace(good, "%data 601", "%data -601"),
         "line 6: %data: the user's main time -601 is negative"},
        {"side out of range", replace(good, " HIRATE 0\n", " HIRATE 3\n"),
         "line 5: %data: the user's side 3 is not 0, 1 or 2"},
        {"count zero", replace(good, "%count 2", "%count 0"), "line 3: %count 0 is outside 1..1000"},
        {"count huge", replace(good, "%count 2", "%count 2000000000"), "line 3: %count 2000000000 is outside 1..1000"},
        {"count not a number", replace(good, "%count 2", "%count two"),
         "line 3: %count: the number of entries two is not a number"},
        {"another keyword for the count", replace(good, "%count 2", "%cnt 2"), "line 3: expected %count, found %cnt"},
        {"count in Japanese", replace(good, "%count 2", platform::Utf8ToCp932("%count 二")),
         "line 3: %count: the number of entries 二 is not a number"},
        {"keyword in Japanese", replace(good, "%count 2", platform::Utf8ToCp932("%件数 2")),
         "line 3: expected %count, found %件数"},
        {"count larger than the entries", replace(good, "%count 2", "%count 3"),
         "line 90: the file ends before %time of entry 2"},
        {"names missing", replace(good, "%name", "%name\n%x"), "line 2: %name needs three dojo names"},
        {"two names", "%name a b\n%count 1\n" + Entry(0, 0), "line 1: %name needs three dojo names"},
        {"rows cut short", good.substr(0, good.size() - 30),
         "line 89: expected %data for dojo 2 rank 13 of entry 1, found %d"},
        {"rows cut at a line end", good.substr(0, good.size() - 32),
         "line 89: the file ends before %data for dojo 2 rank 13 of entry 1"},
        {"time missing", replace(good, "%time 300", "%time"), "line 4: %time ends before the speed threshold"},
        {"empty", "", "line 1: the file ends before %name"},
    };
    for (const Case& c : cases) {
        TrainingTable t;
        EXPECT_FALSE(t.LoadFromText(c.text)) << c.what;
        EXPECT_EQ(t.LastError(), c.why) << c.what;
        EXPECT_EQ(t.Current(), nullptr) << c.what;
        // Selecting after a failed load must not bring an entry back, neither one read before the
        // error nor one from an earlier table.
        t.SelectBySpeed(1000);
        EXPECT_EQ(t.Current(), nullptr) << c.what;
        EXPECT_EQ(t.Row(0, 0), nullptr) << c.what;
        // The same table read again in full leaves no reason behind.
        EXPECT_TRUE(t.LoadFromText(good)) << c.what;
        EXPECT_EQ(t.LastError(), "") << c.what;
    }
}

TEST(TrainingTable, SignsAndTrailingCharactersConvertAsAtoi) {
    // Digits are read up to the first other character, so +250xyz gives 250 and 10s gives 10. This
    // contrasts with 00, -0 and x601, which the cases above refuse as not a number. The rows are
    // also indented, which a tag line may be.
    const std::string text = "%name a b c\n%count 1\n%time +250xyz\n" + [] {
        std::string rows;
        for (int r = 0; r < 42; ++r) rows += "  %data 0 10s 0 0 30 1 HIRATE 2\n";
        return rows;
    }();
    TrainingTable t;
    ASSERT_TRUE(t.LoadFromText(text));
    EXPECT_EQ(t.Current()->speed_threshold, 250);
    // Dojo 2, rank 13 is row 41, the last one, so the whole entry was read.
    EXPECT_EQ(t.Row(2, 13)->user_byoyomi, 10);
    EXPECT_EQ(t.Row(2, 13)->user_side, 2);
}

TEST(TrainingTable, TagFileTokens) {
    // Two lines without a tag surround an indented one with mixed blanks and a CR LF ending. Line
    // drops the indent and the line end but keeps the inner spacing, while NextToken treats a run
    // of spaces and tabs as one separator.
    CTagFile f(std::make_unique<platform::MemoryInputFile>("x\n   %a  b\t c\r\nno\n%d\n"));
    ASSERT_TRUE(f.NextTag());
    EXPECT_EQ(f.Line(), "%a  b\t c");
    std::string tok;
    ASSERT_TRUE(f.NextToken(tok));
    EXPECT_EQ(tok, "%a");
    ASSERT_TRUE(f.NextToken(tok));
    ASSERT_TRUE(f.NextToken(tok));
    EXPECT_EQ(tok, "c");
    // Tokens stop at the end of the line; going on to the next tag takes another NextTag.
    EXPECT_FALSE(f.NextToken(tok));
    ASSERT_TRUE(f.NextTag());
    EXPECT_EQ(f.Line(), "%d");
    EXPECT_FALSE(f.NextTag());
}

TEST(TrainingTable, LoadsFromAFile) {
    // The process id keeps test processes running at the same time from writing the same file.
    const std::filesystem::path p =
        std::filesystem::path(testing::TempDir()) / ("training_test_" + std::to_string(getpid()) + ".dat");
    {
        // Binary mode writes the CP932 bytes unchanged, and the inner scope closes the stream so
        // that all the text is on disk before Load reads it.
        std::ofstream out(p, std::ios::binary);
        out << Table({7});
    }
    TrainingTable t;
    EXPECT_FALSE(t.Load(p.string() + ".missing"));
    ASSERT_TRUE(t.Load(p.string()));
    EXPECT_EQ(t.Current()->speed_threshold, 7);
}

TEST(TrainingTable, AFileThatCannotBeOpenedLeavesNoEntryCurrent) {
    TrainingTable t;
    // A good table is loaded first, so the test shows that a failed open discards it instead of
    // leaving the old entry in use.
    ASSERT_TRUE(t.LoadFromText(Table({40, 20})));
    ASSERT_NE(t.Current(), nullptr);
    EXPECT_FALSE(t.Load("/nonexistent/folder/training.dat"));
    EXPECT_EQ(t.LastError(), "cannot open /nonexistent/folder/training.dat");
    EXPECT_EQ(t.Current(), nullptr);
    EXPECT_EQ(t.Row(0, 0), nullptr);
    // Speed 30 would pick the entry with threshold 20 if the old entries were still selectable.
    t.SelectBySpeed(30);
    EXPECT_EQ(t.Current(), nullptr);
}

TEST(TrainingTable, ApplicationReadsItFromItsDataFolder) {
    const std::filesystem::path dir =
        std::filesystem::path(testing::TempDir()) / ("training_app_" + std::to_string(getpid()));
    // A training.dat left by an earlier run with the same process id would make the first load
    // below succeed.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "data");
    CSRS2App app(dir.string() + "/");
    // The file does not exist yet. The same app object must load it once it has been written, so a
    // failure is not remembered.
    EXPECT_FALSE(app.LoadTrainingTable());
    {
        std::ofstream out(dir / "data" / "training.dat", std::ios::binary);
        out << Table({900, 300});
    }
    ASSERT_TRUE(app.LoadTrainingTable());
    // 400 is below 900 and reaches 300, so the second entry becomes current, which differs from
    // the one current after loading.
    app.Training().SelectBySpeed(400);
    EXPECT_EQ(app.Training().Current()->speed_threshold, 300);
    std::filesystem::remove_all(dir);
}

}  // namespace
