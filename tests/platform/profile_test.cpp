// The settings file: values round-trip, malformed lists keep their
// defaults, and the file is named by the company and the title.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "platform/profile.h"
#include "platform/qt_app.h"

namespace {

// The process id keeps test runs going on at the same time from sharing a file, and the name keeps
// the tests of one run apart.
std::string IniPath(const char* name) {
    return (std::filesystem::path(testing::TempDir()) / (std::string(name) + "_" + std::to_string(getpid()) + ".ini"))
        .string();
}

TEST(Profile, StringsRoundTripThroughTheFile) {
    platform::EnsureApplication();
    const std::string path = IniPath("profile_round_trip");
    // A file left behind under the same name would otherwise supply values this test did not
    // write.
    std::filesystem::remove(path);
    {
        platform::Profile p(path);
        p.WriteString("Settings", "User1", "4:0:0:1:1:1:1:500:1:0:3:0:256");
        p.WriteString("Settings", "UserName", "名人　太郎");
        p.WriteString("Battle", "TrainingCenter", "3 21  -1 0  5 42");
        p.WriteString("ControlBars\\State", "Bar0", "x");
        // The writes are synced and their Profile destroyed at the end of this block, so the reads
        // below go through a second object opened on the same path.
        p.Sync();
    }
    platform::Profile p(path);
    EXPECT_EQ(p.GetString("Settings", "User1"), "4:0:0:1:1:1:1:500:1:0:3:0:256");
    EXPECT_EQ(p.GetString("Settings", "UserName"), "名人　太郎");
    EXPECT_EQ(p.GetString("ControlBars\\State", "Bar0"), "x");
    EXPECT_EQ(p.GetString("Settings", "Missing", "dflt"), "dflt");
    // The -9 filler is not among the stored numbers, so an element left unwritten shows. The
    // stored list has double spaces, which a ' ' separator must take as one gap.
    int tc[6] = {-9, -9, -9, -9, -9, -9};
    ASSERT_TRUE(p.ReadIntList("Battle", "TrainingCenter", ' ', 10, tc));
    EXPECT_EQ(std::vector<int>(tc, tc + 6), (std::vector<int>{3, 21, -1, 0, 5, 42}));
    // Once removed, the key behaves like one never written and yields the caller's default.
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
        // These are the defaults a caller would hold. A list is taken whole or not at all: in
        // "1:2:3:x:5:6:7" three numbers parse before the x, yet none of them may reach this array.
        int values[7] = {1, 1, 0, 1, 1, 1, 1};
        EXPECT_EQ(p.ReadIntList("Settings", "Sound", ':', 0, values), c.taken) << c.stored;
        if (!c.taken) {
            EXPECT_EQ(std::vector<int>(values, values + 7), (std::vector<int>{1, 1, 0, 1, 1, 1, 1})) << c.stored;
        }
    }
    int v[7];
    p.WriteString("Settings", "Sound", "0x10:010:3:4:5:6:-7");
    ASSERT_TRUE(p.ReadIntList("Settings", "Sound", ':', 0, v));
    // Base 0 reads the prefix as C does: 0x10 is hexadecimal 16 and 010 is octal 8.
    EXPECT_EQ(v[0], 16);
    EXPECT_EQ(v[1], 8);
    EXPECT_EQ(v[6], -7);
    std::filesystem::remove(path);
}

TEST(Profile, ScanAndJoinInts) {
    int v[4] = {};
    // The result is the number of values read before the scan stops. Blanks before a number are
    // skipped, but a blank before the ':' ends the scan.
    EXPECT_EQ(platform::ScanInts(" 1 : 2", ':', 10, v), 1);  // "%d:%d" needs ':' right after 1
    EXPECT_EQ(platform::ScanInts("1: 2:3:4", ':', 10, v), 4);
    EXPECT_EQ(platform::ScanInts("5   6\t7", ' ', 10, v), 3);
    EXPECT_EQ(v[2], 7);
    // A number too large for int still counts as read and is clamped to INT_MAX, not wrapped.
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

}  // namespace
