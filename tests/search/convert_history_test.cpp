// History records that do not fit the position they are taken back on: the
// conversion refuses them (a pass and -1) instead of handing out a move whose
// undo would write a piece over another one, over the empty entry, or take a
// piece from an empty hand.
#include <gtest/gtest.h>

#include "engine/search/convert.h"
#include "tests/search/search_groundwork_util.h"

using groundwork::FromSfen;
using groundwork::Usi;

TEST(ConvertHistory, RecordsThatDoNotFitThePositionAreRefused) {
    // After 7g7f 3c3d 8h2b+ (sente's bishop takes gote's and promotes), gote to move.
    Kyokumen k = FromSfen("startpos");
    for (const char* u : {"7g7f", "3c3d", "8h2b+"}) DoSashite(&k, Usi(k, u), 0);
    const Kyokumen after = k;

    Sashite s;
    const GuiMove good{8, 8, 2, 2, 6, 0x16, 1, 1};
    ASSERT_EQ(SetSashiteFromGui(after, good, &s), 0);
    UndoSashite(&k, s, 0);
    Kyokumen before = FromSfen("startpos");
    for (const char* u : {"7g7f", "3c3d"}) DoSashite(&before, Usi(before, u), 0);
    EXPECT_EQ(KyokumenDifference(k, before), "");

    struct Case {
        const char* name;
        GuiMove g;
    };
    const Case cases[] = {
        {"destination empty", {7, 7, 7, 5, 1, 0, 0, 1}},
        {"moved piece is not the one standing there", {8, 8, 2, 2, 6, 0x16, 0, 1}},
        {"piece of the side to move", {3, 3, 3, 4, 0x11, 0, 0, 1}},
        {"origin still occupied", {7, 9, 2, 2, 6, 0x16, 1, 1}},
        {"captured kind not in the mover's hand", {8, 8, 2, 2, 6, 0x17, 1, 1}},
        {"captured piece of the mover's own side", {8, 8, 2, 2, 6, 0x06, 1, 1}},
        {"captured king", {8, 8, 2, 2, 6, 0x18, 1, 1}},
        {"drop of a piece that stands promoted", {0, 6, 2, 2, 6, 0, 0, 1}},
        {"drop with a capture", {0, 6, 2, 2, 14, 0x16, 0, 1}},
        {"no piece named", {8, 8, 2, 2, 0, 0x16, 1, 1}},
    };
    for (const Case& c : cases) {
        s = Sashite{};
        EXPECT_EQ(SetSashiteFromGui(after, c.g, &s), -1) << c.name;
        EXPECT_EQ(s.from_x, SashitePassX) << c.name;
    }

    // A drop that fits: gote's bishop on 5e, taken back into gote's hand.
    Kyokumen d = FromSfen("4k4/9/9/9/9/9/9/9/4K4 w b 1");
    const Kyokumen d_before = d;
    DoSashite(&d, Usi(d, "B*5e"), 0);
    ASSERT_EQ(SetSashiteFromGui(d, GuiMove{0, 6, 5, 5, 0x16, 0, 0, 1}, &s), 0);
    UndoSashite(&d, s, 0);
    EXPECT_EQ(KyokumenDifference(d, d_before), "");
    // The same record as sente's drop, or as a drop of a rook, does not fit.
    EXPECT_EQ(SetSashiteFromGui(d, GuiMove{0, 6, 5, 5, 0x06, 0, 0, 1}, &s), -1);
    EXPECT_EQ(SetSashiteFromGui(d, GuiMove{0, 7, 5, 5, 0x17, 0, 0, 1}, &s), -1);
}
