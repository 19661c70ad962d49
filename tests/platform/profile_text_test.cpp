/*
 * Checks two services through their public calls: a settings file that stores strings and integer
 * lists, and conversion between UTF-8 and CP932. The settings tests write through a Profile, read
 * back and delete the file they used; EnsureApplication comes before a Profile is made. The text
 * tests need no such setup and go from whole conversions to widths, bad bytes and cuts. Widths and
 * cut limits are counted in CP932 bytes, even where the text passed in is UTF-8.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "platform/profile.h"
#include "platform/qt_app.h"
#include "platform/text.h"

namespace {

// Builds a path in the test temporary folder; the process id in it keeps concurrent runs from
// overwriting each other's settings.
std::string IniPath(const char* name) {
    return (std::filesystem::path(testing::TempDir()) / (std::string(name) + "_" + std::to_string(getpid()) + ".ini"))
        .string();
}

TEST(Profile, StringsRoundTripThroughTheFile) {
    platform::EnsureApplication();
    const std::string path = IniPath("profile_round_trip");
    std::filesystem::remove(path);
    {
        platform::Profile p(path);
        p.WriteString("Settings", "User1", "4:0:0:1:1:1:1:500:1:0:3:0:256");
        p.WriteString("Settings", "UserName", "名人　太郎");
        p.WriteString("Battle", "TrainingCenter", "3 21  -1 0  5 42");
        p.WriteString("ControlBars\\State", "Bar0", "x");
        // Sync comes before the block ends and the writer is destroyed, so the second Profile
        // below has a finished file to read.
        p.Sync();
    }
    platform::Profile p(path);
    EXPECT_EQ(p.GetString("Settings", "User1"), "4:0:0:1:1:1:1:500:1:0:3:0:256");
    EXPECT_EQ(p.GetString("Settings", "UserName"), "名人　太郎");
    EXPECT_EQ(p.GetString("ControlBars\\State", "Bar0"), "x");
    EXPECT_EQ(p.GetString("Settings", "Missing", "dflt"), "dflt");
    // Prefilled with a number the list lacks, so that a skipped element cannot pass unnoticed.
    int tc[6] = {-9, -9, -9, -9, -9, -9};
    ASSERT_TRUE(p.ReadIntList("Battle", "TrainingCenter", ' ', 10, tc));
    EXPECT_EQ(std::vector<int>(tc, tc + 6), (std::vector<int>{3, 21, -1, 0, 5, 42}));
    p.Remove("Settings", "UserName");
    EXPECT_EQ(p.GetString("Settings", "UserName", "none"), "none");
    std::filesystem::remove(path);
}

TEST(Profile, MalformedListsKeepTheirDefaults) {
    platform::EnsureApplication();
    const std::string path = IniPath("profile_malformed");
    std::filesystem::remove(path);
    platform::Profile p(path);
    const struct {
        const char* stored;
        bool taken;
    } cases[] = {
        {"1:2:3:4:5:6:7", true},
        {"1:2:3:4:5:6", false},    // too few
        {"1:2:3:x:5:6:7", false},  // not a number
        {"1;2;3;4;5;6;7", false},  // wrong separator
        {"", false},
        {"0x10:010:3:4:5:6:-7", true},  // %i forms
    };
    for (const auto& c : cases) {
        p.WriteString("Settings", "Sound", c.stored);
        // ReadIntList must leave this array alone unless exactly seven numbers parse. Six numbers,
        // or an x in fourth place, must not leave a half-updated mix.
        int values[7] = {1, 1, 0, 1, 1, 1, 1};
        EXPECT_EQ(p.ReadIntList("Settings", "Sound", ':', 0, values), c.taken) << c.stored;
        if (!c.taken) {
            EXPECT_EQ(std::vector<int>(values, values + 7), (std::vector<int>{1, 1, 0, 1, 1, 1, 1})) << c.stored;
        }
    }
    int v[7];
    p.WriteString("Settings", "Sound", "0x10:010:3:4:5:6:-7");
    ASSERT_TRUE(p.ReadIntList("Settings", "Sound", ':', 0, v));
    // With base 0 the prefixes choose the radix, so 0x10 gives 16 and 010 gives 8.
    EXPECT_EQ(v[0], 16);
    EXPECT_EQ(v[1], 8);
    EXPECT_EQ(v[6], -7);
    std::filesystem::remove(path);
}

TEST(Profile, ScanAndJoinInts) {
    int v[4] = {};
    EXPECT_EQ(platform::ScanInts(" 1 : 2", ':', 10, v), 1);  // "%d:%d" needs ':' right after 1
    EXPECT_EQ(platform::ScanInts("1: 2:3:4", ':', 10, v), 4);
    // With ' ' as separator, a run of spaces or a tab counts as one gap, and three values in an
    // array of four is a normal result.
    EXPECT_EQ(platform::ScanInts("5   6\t7", ' ', 10, v), 3);
    EXPECT_EQ(v[2], 7);
    // Eleven digits exceed the range of int; the value saturates and still counts as one.
    EXPECT_EQ(platform::ScanInts("99999999999", ':', 10, v), 1);
    EXPECT_EQ(v[0], INT_MAX);
    const int w[] = {3, 21, -1};
    EXPECT_EQ(platform::JoinInts(w, ":"), "3:21:-1");
}

TEST(Profile, UsesTheCompanyAndTitle) {
    platform::EnsureApplication();
    platform::Profile p;
    const std::string f = p.FileName();
    EXPECT_NE(f.find("MZN"), std::string::npos) << f;
    EXPECT_NE(f.find(platform::AppTitle), std::string::npos) << f;
}

TEST(Text, Cp932RoundTrips) {
    // The last sample holds signs that CP932 and other Shift_JIS tables map to different Unicode
    // characters, so it fails if the wrong table is used.
    const char* samples[] = {"▲７六歩", "△同　角成", "平手", "ABC abc 123", "ｱｲｳ", "十枚落ち", "翠嶺将棋２Olva段位戦記",
                             "―～∥－￢"};
    for (const char* s : samples) {
        // Starts false so that the conversion itself has to report success.
        bool ok = false;
        const std::string sjis = platform::Utf8ToCp932(s, &ok);
        EXPECT_TRUE(ok) << s;
        EXPECT_EQ(platform::Cp932ToUtf8(sjis, &ok), s);
        EXPECT_TRUE(ok) << s;
    }
    // Fixed bytes pin the encoding down; a round trip alone would also pass with two tables that
    // are wrong in the same way.
    EXPECT_EQ(platform::Utf8ToCp932("歩"), "\x95\xe0");
    EXPECT_EQ(platform::Utf8ToCp932("▲"), "\x81\xa3");
}

TEST(Text, WidthCountsCp932Bytes) {
    // Four characters of two bytes each make 8, where the UTF-8 form takes 12.
    EXPECT_EQ(platform::Cp932Width("▲７六歩"), 8u);
    EXPECT_EQ(platform::Cp932Width("abc"), 3u);
    EXPECT_EQ(platform::Cp932Width("ｱｲｳ"), 3u);  // half-width katakana: one byte each
    EXPECT_EQ(platform::Cp932Width("名人ab"), 6u);
    EXPECT_EQ(platform::Cp932Width(""), 0u);
}

TEST(Text, BadInputIsReplacedNotDropped) {
    bool ok = true;
    EXPECT_EQ(platform::Cp932ToUtf8("a\x81", &ok), "a?");  // a lead byte cut off
    EXPECT_FALSE(ok);
    EXPECT_EQ(platform::Cp932ToUtf8("\xa0z", &ok), "?z");
    // The emoji is four bytes in UTF-8 but one character, so it leaves a single question mark.
    EXPECT_EQ(platform::Utf8ToCp932("a😀b", &ok), "a?b");  // not in CP932
    EXPECT_FALSE(ok);
    EXPECT_EQ(platform::Utf8ToCp932("a\xffz", &ok), "a?z");
}

TEST(Text, ALeadByteWithoutAValidTrailLosesOnlyItself) {
    // The byte after a lead byte is taken with it only when it can trail it
    // (0x40..0x7e, 0x80..0xfc); otherwise it is a character of its own.
    const struct {
        // The first input is written as two literals because a hex escape takes in every hex digit
        // that follows, and "1ab" would become part of it.
        const char* in;
        const char* out;
    } cases[] = {
        {"\x81"
         "1ab",
         "?1ab"},
        {"a\x81\nb", "a?\nb"},
        {"\x9f x", "? x"},
        {"x\xfc\x7fy", "x?\x7fy"},
        {"\x85\x40z", "?z"},  // a pair CP932 leaves unassigned goes as one
    };
    // In "\x81" "1ab" the byte after the lead is 0x31, below 0x40, so it stays as '1'. 0x7f sits
    // in the gap between the two trail ranges and stays too, while 0x40 is a valid trail and
    // disappears with its lead.
    for (const auto& c : cases) {
        bool ok = true;
        EXPECT_EQ(platform::Cp932ToUtf8(c.in, &ok), c.out) << c.in;
        EXPECT_FALSE(ok) << c.in;
    }
}

TEST(Text, CutsNeverSplitACharacter) {
    // The characters end at bytes 1, 2, 4, 6, 7 and 9. A cut at 3 or 8 falls inside a pair and
    // backs up to 2 or 7; a cut at 4 or 7 is exact.
    const std::string s = platform::Utf8ToCp932("ab名人ｱ戦");  // 2 + 4 + 1 + 2 bytes
    EXPECT_EQ(platform::CutCp932(s, 3), "ab");
    EXPECT_EQ(platform::CutCp932(s, 4), s.substr(0, 4));
    EXPECT_EQ(platform::CutCp932(s, 7), s.substr(0, 7));
    EXPECT_EQ(platform::CutCp932(s, 8), s.substr(0, 7));
    EXPECT_EQ(platform::CutCp932(s, 100), s);
    EXPECT_EQ(platform::CutCp932("ab\x81", 3), "ab");  // a lead byte without its trail
    // Takes and returns UTF-8 but measures in CP932: "ab名" is 4 bytes and the next character would
    // end at 6, past the limit of 5.
    EXPECT_EQ(platform::CutUtf8ToCp932Width("ab名人ｱ戦", 5), "ab名");
    EXPECT_EQ(platform::CutUtf8ToCp932Width("ab名人ｱ戦", 7), "ab名人ｱ");
    // A 63-byte name limit with a two-byte character straddling it.
    const std::string name = std::string(62, 'x') + "段";
    // The full name needs 62 + 2 = 64 bytes, so the last character goes whole and one byte of the
    // limit stays unused.
    EXPECT_EQ(platform::CutUtf8ToCp932Width(name, 63), std::string(62, 'x'));
}

}  // namespace
