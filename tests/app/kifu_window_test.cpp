// The move-list window: its lines are what the record writes, its count
// always matches its list, the program's selections stay quiet while the
// user's reach the owner, and a line copied into a small buffer stays
// inside it and whole characters.
#include "app/dialogs/kifu_window.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <array>
#include <cstring>

#include "platform/text.h"
#include "records/kifu_list.h"
#include "tests/app/navigate_fixture.h"

namespace {

using nav_test::ClickLine;
using nav_test::Lines;
using nav_test::ViewWorld;

TEST(KifuWindow, HoldsTheRecordsListingAndCountsItsLines) {
    ViewWorld world;
    world.Play(nav_test::OpeningMoves);
    CKifuWindow window;
    world.game().record().WriteText(window);
    EXPECT_EQ(Lines(window), nav_test::OpeningLines);
    EXPECT_EQ(window.LineCount(), 7);
    EXPECT_EQ(window.List()->count(), 7);
    EXPECT_EQ(window.windowTitle().toStdString(), "棋譜");

    std::string line = "untouched";
    EXPECT_FALSE(window.GetLine(7, line));
    EXPECT_FALSE(window.GetLine(-1, line));
    EXPECT_EQ(line, "untouched");

    window.RemoveLastLine();
    EXPECT_EQ(window.LineCount(), 6);
    EXPECT_EQ(window.List()->count(), 6);
    EXPECT_FALSE(window.GetLine(6, line));
    EXPECT_EQ(window.AddLine("7手：▲同　歩"), 7);
    ASSERT_TRUE(window.GetLine(6, line));
    EXPECT_EQ(line, "7手：▲同　歩");

    window.ClearLines();
    EXPECT_EQ(window.LineCount(), 0);
    EXPECT_EQ(window.List()->count(), 0);
    window.RemoveLastLine();  // nothing to remove
    EXPECT_EQ(window.LineCount(), 0);
    EXPECT_EQ(window.AddLine("=== 棋譜 ==="), 1);
}

TEST(KifuWindow, SelectsALineAndAnIndexOutsideRemovesTheSelection) {
    platform::EnsureApplication();
    CKifuWindow window;
    for (const std::string& line : nav_test::OpeningLines) window.AddLine(line.c_str());
    window.SelectLine(4);
    EXPECT_EQ(window.SelectedLine(), 4);
    for (int outside : {7, -1, 100}) {
        window.SelectLine(3);
        window.SelectLine(outside);
        EXPECT_EQ(window.SelectedLine(), -1) << outside;
        EXPECT_TRUE(window.List()->selectedItems().isEmpty()) << outside;
    }
}

// The user's choice reaches the owner as (owner, 0, line); the program's own
// selections and refills do not, nor does a choice without owner or callback.
struct Chosen {
    static int Record(CSRS2View* owner, int status, int line) {
        calls.push_back({owner, status, line});
        return 0;
    }
    struct Call {
        CSRS2View* owner;
        int status, line;
    };
    static inline std::vector<Call> calls;
};

TEST(KifuWindow, TheUsersClickCallsTheOwnerWithTheLineTheProgramsSelectionDoesNot) {
    ViewWorld world;
    world.Play(nav_test::OpeningMoves);
    CKifuWindow window;
    window.resize(240, 400);
    window.show();
    world.game().record().WriteText(window);
    Chosen::calls.clear();

    ClickLine(window, 2);  // no owner, no callback yet
    window.SetCallback(&Chosen::Record);
    ClickLine(window, 3);  // no owner yet
    EXPECT_TRUE(Chosen::calls.empty());

    window.SetOwner(world.view.get());
    window.SelectLine(5);
    world.game().record().WriteText(window);
    window.SelectLine(-1);
    EXPECT_TRUE(Chosen::calls.empty());

    ClickLine(window, 4);
    ClickLine(window, 0);  // the heading: the start position
    ASSERT_EQ(Chosen::calls.size(), 2u);
    EXPECT_EQ(Chosen::calls[0].owner, world.view.get());
    EXPECT_EQ(Chosen::calls[0].status, 0);
    EXPECT_EQ(Chosen::calls[0].line, 4);
    EXPECT_EQ(Chosen::calls[1].line, 0);
    EXPECT_EQ(window.SelectedLine(), 0);
}

// A line into a buffer of a given capacity: never a byte past it, always
// terminated, cut only between characters, in UTF-8 or CP932 bytes.
TEST(KifuWindow, GetLineKeepsToTheBuffersCapacityAndCutsOnlyBetweenCharacters) {
    platform::EnsureApplication();
    CKifuWindow window;
    const std::string text = "12手：△同　歩成";  // "12" then 3-byte UTF-8 (2-byte CP932) characters
    window.AddLine(text.c_str());
    struct Case {
        CKifuWindow::LineBytes bytes;
        size_t capacity;
        std::string expected;  // UTF-8
    };
    using LB = CKifuWindow::LineBytes;
    const Case cases[] = {
        {LB::Utf8, 1, ""},
        {LB::Utf8, 3, "12"},
        {LB::Utf8, 5, "12"},  // "手" needs 3 bytes, 2 are left
        {LB::Utf8, 6, "12手"},
        {LB::Utf8, 8, "12手"},
        {LB::Utf8, 9, "12手："},
        {LB::Utf8, text.size(), "12手：△同　歩"},
        {LB::Utf8, text.size() + 1, text},
        {LB::Utf8, 200, text},
        {LB::Cp932, 1, ""},
        {LB::Cp932, 4, "12"},  // "手" needs 2 bytes, 1 is left
        {LB::Cp932, 5, "12手"},
        {LB::Cp932, 6, "12手"},
        {LB::Cp932, 14, "12手：△同　"},
        {LB::Cp932, 15, "12手：△同　歩"},
        {LB::Cp932, 16, "12手：△同　歩"},
        {LB::Cp932, 17, text},
    };
    for (const Case& c : cases) {
        constexpr size_t Guard = 16;
        std::array<char, 256> memory;
        memory.fill('#');
        char* buffer = memory.data() + Guard;
        ASSERT_TRUE(window.GetLine(0, buffer, c.capacity, c.bytes)) << c.capacity;
        const std::string got = c.bytes == LB::Cp932 ? platform::Cp932ToUtf8(buffer) : std::string(buffer);
        EXPECT_EQ(got, c.expected) << "capacity " << c.capacity;
        EXPECT_LT(std::strlen(buffer), c.capacity);
        for (size_t i = 0; i < memory.size(); ++i) {
            if (i >= Guard && i < Guard + c.capacity) continue;
            ASSERT_EQ(memory[i], '#') << "byte " << static_cast<long>(i) - static_cast<long>(Guard)
                                      << " written, capacity " << c.capacity;
        }
    }
    std::array<char, 4> small;
    small.fill('#');
    EXPECT_FALSE(window.GetLine(0, small.data(), 0));
    EXPECT_FALSE(window.GetLine(1, small.data(), small.size()));
    EXPECT_EQ(small[0], '#');
}

}  // namespace
