// Board images with two unpromoted pawns of one side on a file cannot arise
// in a game; the engine keeps one pawn rank per file and side, so such a
// board would not come back exactly from a move and its undo.  The
// conversion refuses them and leaves the position alone; a promoted pawn on
// the file does not count.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/board/debug.h"
#include "engine/search/convert.h"
#include "tests/search/search_groundwork_util.h"

TEST(ConvertBoard, TwoPawnsOfOneSideOnAFileAreRefused) {
    Kyokumen start;
    InitKyokumen(&start);
    std::uint8_t image[GuiBanSize];
    SetGuiFromKyokumen(start, image);
    struct Case {
        const char* name;
        int x, y;
        std::uint8_t piece;
        int want;
        const char* log;
    };
    const Case cases[] = {
        {"sente pawn on 7c beside 7g", 7, 3, 1, -1, "two pawns on file 7(ent6)\n"},
        {"gote pawn on 3g beside 3c", 3, 7, 0x11, -1, "two pawns on file 3(ent6)\n"},
        {"sente tokin on 7c", 7, 3, 9, 0, ""},
        {"gote tokin on 3g", 3, 7, 0x19, 0, ""},
    };
    for (const Case& c : cases) {
        std::uint8_t ban[GuiBanSize];
        std::memcpy(ban, image, sizeof ban);
        ban[GuiBanCell(c.x, c.y)] = c.piece;
        Kyokumen k;
        std::memset(&k, 0x3c, sizeof k);
        Kyokumen before;
        std::memcpy(&before, &k, sizeof k);
        DebugCapture capture;
        EXPECT_EQ(SetKyokumenFromGui(&k, ban, 0), c.want) << c.name;
        EXPECT_EQ(capture.text(), c.log) << c.name;
        if (c.want != 0) {
            EXPECT_EQ(std::memcmp(&k, &before, sizeof k), 0) << c.name;
            continue;
        }
        // Accepted boards come back exactly from every move and its undo.
        Sashite buf[SashiteBufferSize];
        int n = 0;
        GenAllSashite(k, &n, buf);
        for (int i = 0; i < n; ++i) {
            Kyokumen t = k;
            DoSashite(&t, buf[i], 0);
            UndoSashite(&t, buf[i], 0);
            ASSERT_EQ(KyokumenDifference(t, k), "") << c.name << ": " << SashiteToUsi(buf[i]);
        }
    }
}
