// CP932 text: conversion both ways, widths in bytes, and cuts that never
// split a character.
#include <gtest/gtest.h>

#include "platform/text.h"

namespace {

TEST(Text, Cp932RoundTrips) {
    const char* samples[] = {"▲７六歩", "△同　角成", "平手", "ABC abc 123", "ｱｲｳ", "十枚落ち", "翠嶺将棋２Olva段位戦記",
                             "―～∥－￢"};
    for (const char* s : samples) {
        bool ok = false;
        const std::string sjis = platform::Utf8ToCp932(s, &ok);
        EXPECT_TRUE(ok) << s;
        EXPECT_EQ(platform::Cp932ToUtf8(sjis, &ok), s);
        EXPECT_TRUE(ok) << s;
    }
    EXPECT_EQ(platform::Utf8ToCp932("歩"), "\x95\xe0");
    EXPECT_EQ(platform::Utf8ToCp932("▲"), "\x81\xa3");
}

TEST(Text, WidthCountsCp932Bytes) {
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
    EXPECT_EQ(platform::Utf8ToCp932("a😀b", &ok), "a?b");  // not in CP932
    EXPECT_FALSE(ok);
    EXPECT_EQ(platform::Utf8ToCp932("a\xffz", &ok), "a?z");
}

TEST(Text, ALeadByteWithoutAValidTrailLosesOnlyItself) {
    // The byte after a lead byte is taken with it only when it can trail it
    // (0x40..0x7e, 0x80..0xfc); otherwise it is a character of its own.
    const struct {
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
    for (const auto& c : cases) {
        bool ok = true;
        EXPECT_EQ(platform::Cp932ToUtf8(c.in, &ok), c.out) << c.in;
        EXPECT_FALSE(ok) << c.in;
    }
}

TEST(Text, CutsNeverSplitACharacter) {
    const std::string s = platform::Utf8ToCp932("ab名人ｱ戦");  // 2 + 4 + 1 + 2 bytes
    EXPECT_EQ(platform::CutCp932(s, 3), "ab");
    EXPECT_EQ(platform::CutCp932(s, 4), s.substr(0, 4));
    EXPECT_EQ(platform::CutCp932(s, 7), s.substr(0, 7));
    EXPECT_EQ(platform::CutCp932(s, 8), s.substr(0, 7));
    EXPECT_EQ(platform::CutCp932(s, 100), s);
    EXPECT_EQ(platform::CutCp932("ab\x81", 3), "ab");  // a lead byte without its trail
    EXPECT_EQ(platform::CutUtf8ToCp932Width("ab名人ｱ戦", 5), "ab名");
    EXPECT_EQ(platform::CutUtf8ToCp932Width("ab名人ｱ戦", 7), "ab名人ｱ");
    // A 63-byte name limit with a two-byte character straddling it.
    const std::string name = std::string(62, 'x') + "段";
    EXPECT_EQ(platform::CutUtf8ToCp932Width(name, 63), std::string(62, 'x'));
}

}  // namespace
