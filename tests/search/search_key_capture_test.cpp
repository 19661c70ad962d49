// Key updates for the move kinds that random legal playouts never reach: a
// capture of the king (a pseudo-legal move the search may make before it
// rejects it) leaves no piece in any hand, so the incremental key must agree
// with the key computed from scratch.
#include <gtest/gtest.h>

#include "engine/search/search_key.h"
#include "tests/search/search_groundwork_util.h"

using groundwork::FromSfen;
using groundwork::KeyOf;

TEST(SearchKeyCapture, KingCaptureAgreesWithTheKeyFromScratch) {
    SetRandomSeed(99);
    InitHashKeyTables();
    struct Case {
        const char* sfen;
        const char* usi;
    };
    // Sente takes gote's king and gote takes sente's, with and without
    // promotion, with pieces of every kind in the hands.
    const Case cases[] = {
        {"4k4/4R4/9/9/9/9/9/9/4K4 b - 1", "5b5a"},
        {"4k4/4R4/9/9/9/9/9/9/4K4 b 2P3p 1", "5b5a+"},
        {"4k4/9/9/9/9/9/9/4r4/4K4 w RBGSNLPbgsnlp 1", "5h5i+"},
        {"4k4/9/9/9/9/9/9/4r4/4K4 w - 1", "5h5i"},
    };
    for (const Case& c : cases) {
        Kyokumen k = FromSfen(c.sfen);
        const Kyokumen before = k;
        const SearchKey key = KeyOf(k);
        Sashite m{};
        ASSERT_TRUE(UsiToSashite(k, c.usi, &m)) << c.usi;
        ASSERT_EQ(KomaKind(m.his_koma), KomaOU) << c.usi;
        SearchKey root_style;
        NextSearchKeyRoot(k, key, m, &root_style);
        DoSashite(&k, m, 0);
        SearchKey next;
        NextSearchKey(k, key, m, &next);
        EXPECT_EQ(next, KeyOf(k)) << c.sfen << " " << c.usi;
        EXPECT_EQ(root_style, KeyOf(k)) << c.sfen << " " << c.usi;
        UndoSashite(&k, m, 0);
        EXPECT_EQ(KyokumenDifference(k, before), "");
        EXPECT_EQ(KeyOf(k), key);
    }
}
