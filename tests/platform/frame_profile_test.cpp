// The frame's profile values: the window placement with its ten integers and
// the clamp onto a visible screen, the bar layout, the recent-file list.
#include "platform/frame_profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "platform/qt_app.h"

namespace {

// Each test works on its own ini file, named after the process id and the test so that parallel
// runs do not share one. It is removed beforehand as well, in case an earlier run left it behind.
class FrameProfileTest : public testing::Test {
protected:
    void SetUp() override {
        platform::EnsureApplication();
        path_ = (std::filesystem::path(testing::TempDir()) /
                 ("frame_profile_" + std::to_string(getpid()) + "_" +
                  testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini"))
                    .string();
        std::filesystem::remove(path_);
    }
    void TearDown() override { std::filesystem::remove(path_); }
    std::string path_;
};

bool Same(const platform::PlacementRect& a, const platform::PlacementRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(FrameProfileTest, PlacementReadsOnlyWithAllTenIntegers) {
    platform::Profile p(path_);
    platform::WindowPlacement w;
    // A marker: a failed load must leave the caller's placement as it was. The loop below does the
    // same with 99.
    w.flags = 7;
    EXPECT_FALSE(platform::LoadWindowPlacement(p, &w));  // missing
    EXPECT_EQ(w.flags, 7);
    const struct {
        const char* text;
        bool read;
    } cases[] = {
        {"0:1:0:0:0:0:10:10:650:490", true}, {"2:1:-1:-1:-8:-8:0x10:20:660:500", true},  // %i reads hexadecimal too
        {"0:1:0:0:0:0:10:10:650", false},                                                // nine integers
        {"0:1:0:0:0:0:10:10:650:x", false},  {"", false},
    };
    for (const auto& c : cases) {
        p.WriteString("Settings", "WindowPos", c.text);
        platform::WindowPlacement got;
        got.flags = 99;
        EXPECT_EQ(platform::LoadWindowPlacement(p, &got), c.read) << c.text;
        if (!c.read) {
            EXPECT_EQ(got.flags, 99) << c.text;
        }
    }
    p.WriteString("Settings", "WindowPos", "0:1:0:0:0:0:10:10:650:490");
    ASSERT_TRUE(platform::LoadWindowPlacement(p, &w));
    EXPECT_EQ(w.flags, 0);
    EXPECT_EQ(w.show_command, 1);
    EXPECT_TRUE(Same(w.normal, {10, 10, 650, 490}));
    // The edges are positions, so the width is 650 - 10 = 640 and the height 490 - 10 = 480.
    EXPECT_EQ(w.normal.Width(), 640);
    EXPECT_EQ(w.normal.Height(), 480);
}

TEST_F(FrameProfileTest, PlacementRoundTripsInItsStoredOrder) {
    // Every field gets a value of its own, so two that were swapped in the stored text would show.
    platform::WindowPlacement w;
    w.flags = platform::WindowPlacement::RestoreToMaximized;
    w.show_command = 3;
    w.min_x = -32000;
    w.min_y = -31999;
    w.max_x = -4;
    w.max_y = -5;
    w.normal = {100, 50, 900, 650};
    {
        // Written and synced by one Profile that is then gone; the next one has to read the values
        // from the file.
        platform::Profile p(path_);
        platform::SaveWindowPlacement(p, w);
        p.Sync();
    }
    platform::Profile p(path_);
    EXPECT_EQ(p.GetString("Settings", "WindowPos"), "2:3:-32000:-31999:-4:-5:100:50:900:650");
    platform::WindowPlacement back;
    ASSERT_TRUE(platform::LoadWindowPlacement(p, &back));
    EXPECT_EQ(back.flags, 2);
    EXPECT_EQ(back.show_command, 3);
    EXPECT_EQ(back.min_x, -32000);
    EXPECT_EQ(back.max_y, -5);
    EXPECT_TRUE(Same(back.normal, w.normal));
}

TEST(FramePlacement, ClampedOntoAVisibleScreen) {
    const platform::PlacementRect one[] = {{0, 0, 1920, 1080}};
    // The second screen begins where the first ends, at x = 1920, and is 1280 by 1024.
    const platform::PlacementRect two[] = {{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}};
    // A rectangle keeps its size where it fits and is moved only as far as needed. {3000, 900,
    // 3640, 1380} is 640 by 480 and lies on the second screen, so its right edge goes to 3200 and
    // its bottom to 1024, giving {2560, 544, 3200, 1024}. One that touches no screen goes to the
    // first.
    const struct {
        const char* what;
        platform::PlacementRect rect;
        std::span<const platform::PlacementRect> screens;
        platform::PlacementRect want;
    } cases[] = {
        {"inside stays", {10, 10, 650, 490}, one, {10, 10, 650, 490}},
        {"off the right edge comes back", {3000, 100, 3640, 580}, one, {1280, 100, 1920, 580}},
        {"above and left", {-900, -700, -260, -220}, one, {0, 0, 640, 480}},
        {"larger than the screen shrinks", {-10, -10, 2500, 1500}, one, {0, 0, 1920, 1080}},
        {"on the second screen stays there", {2000, 100, 2640, 580}, two, {2000, 100, 2640, 580}},
        {"mostly on the second screen is moved within it", {3000, 900, 3640, 1380}, two, {2560, 544, 3200, 1024}},
        {"a screen that has gone: onto the first", {5000, 100, 5640, 580}, two, {1280, 100, 1920, 580}},
        {"empty becomes the default size", {300, 300, 300, 200}, one, {0, 0, 640, 480}},
        {"no screens: as it is", {5000, 100, 5640, 580}, {}, {5000, 100, 5640, 580}},
    };
    for (const auto& c : cases) {
        const platform::PlacementRect got = platform::ClampToScreens(c.rect, c.screens);
        EXPECT_TRUE(Same(got, c.want)) << c.what << ": " << got.left << "," << got.top << "," << got.right << ","
                                       << got.bottom;
    }
}

TEST_F(FrameProfileTest, BarStateKeepsEveryByte) {
    std::string state;
    // Covers NUL, line ends and bytes above 127, none of which may be lost or changed on the way
    // through the text file.
    for (int i = 0; i < 256; ++i) state += static_cast<char>(i);
    {
        platform::Profile p(path_);
        EXPECT_EQ(platform::LoadBarState(p), "");
        platform::SaveBarState(p, state);
        p.Sync();
    }
    platform::Profile p(path_);
    EXPECT_EQ(platform::LoadBarState(p), state);
}

TEST_F(FrameProfileTest, RecentFilesKeepTheFourNewestWithoutRepeats) {
    platform::RecentFileList list;
    // After the first three the list is c, b, a. Adding a again moves it to the front: a, c, b.
    // Then d gives d, a, c, b, and e pushes b out as the fifth. The empty name is ignored.
    for (const char* f : {"/r/a.kif", "/r/b.csa", "/r/c.kif", "/r/a.kif", "/r/d.kif", "/r/e.kif", ""}) list.Add(f);
    EXPECT_EQ(list.Files(), (std::vector<std::string>{"/r/e.kif", "/r/d.kif", "/r/a.kif", "/r/c.kif"}));
    {
        platform::Profile p(path_);
        list.Save(p);
        p.Sync();
    }
    platform::Profile p(path_);
    EXPECT_EQ(p.GetString("Recent File List", "File1"), "/r/e.kif");
    EXPECT_EQ(p.GetString("Recent File List", "File4"), "/r/c.kif");
    platform::RecentFileList back;
    back.Load(p);
    EXPECT_EQ(back.Files(), list.Files());
    // A shorter list removes the entries it no longer has.
    back.Remove(0);
    // The list is d, a, c by now, so index 9 is out of range and changes nothing.
    back.Remove(9);
    // Takes out c, the last of the three, and leaves d and a.
    back.Remove(2);
    back.Save(p);
    // The default "none" comes back only if the entry is really gone; an entry left empty would
    // give "".
    EXPECT_EQ(p.GetString("Recent File List", "File3", "none"), "none");
    EXPECT_EQ(p.GetString("Recent File List", "File4", "none"), "none");
    platform::RecentFileList again;
    again.Load(p);
    EXPECT_EQ(again.Files(), (std::vector<std::string>{"/r/d.kif", "/r/a.kif"}));
}

}  // namespace
