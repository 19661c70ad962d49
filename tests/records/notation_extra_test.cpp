// More move texts: gote's vertical words (上/引/寄), both words together for
// either colour, gote's drops and 不成, and 同 for gote in a handicap game
// played out move by move, with the lines the move list receives.
#include <gtest/gtest.h>

#include "record_test_util.h"

namespace {

using rt::Sfen;
using rt::Usi;

std::string Text(const Banmen& b, const std::string& usi) {
    KifuMove m = Usi(b, usi);
    std::string out;
    b.MoveTextOf(m, out, 0, 0);
    return out;
}

struct TextCase {
    const char* sfen;
    const char* usi;
    const char* text;
};

TEST(NotationExtra, GoteVerticalWordsAndCombinedWords) {
    const TextCase cases[] = {
        // Gote golds on 4b (beside) and 5a (behind) to 5b: 寄 and 上.
        {"k3g4/5g3/9/9/9/9/9/9/4K4 w - 1", "4b5b", "△５二金寄"},
        {"k3g4/5g3/9/9/9/9/9/9/4K4 w - 1", "5a5b", "△５二金上"},
        // Gote golds on 5d (in front, stepping back) and 4b to 5c: 引 and 上.
        {"k8/5g3/9/4g4/9/9/9/9/4K4 w - 1", "5d5c", "△５三金引"},
        {"k8/5g3/9/4g4/9/9/9/9/4K4 w - 1", "4b5c", "△５三金上"},
        // Three sente golds on 6i, 4i and 4h to 5h: 左, 右上 and 寄.
        {"4k4/9/9/9/9/9/9/5G3/3G1G3 b - 1", "6i5h", "▲５八金左"},
        {"4k4/9/9/9/9/9/9/5G3/3G1G3 b - 1", "4i5h", "▲５八金右上"},
        {"4k4/9/9/9/9/9/9/5G3/3G1G3 b - 1", "4h5h", "▲５八金寄"},
        // The same turned round for gote: golds on 4a, 6a and 6b to 5b.
        {"k2g1g3/3g5/9/9/9/9/9/9/4K4 w - 1", "4a5b", "△５二金左"},
        {"k2g1g3/3g5/9/9/9/9/9/9/4K4 w - 1", "6a5b", "△５二金右上"},
        {"k2g1g3/3g5/9/9/9/9/9/9/4K4 w - 1", "6b5b", "△５二金寄"},
        // Gote's drop where a board gold could also go: 打; where none could: nothing.
        {"4k4/4g4/9/9/9/9/9/9/4K4 w g 1", "G*5c", "△５三金打"},
        {"4k4/4g4/9/9/9/9/9/9/4K4 w g 1", "G*1e", "△１五金"},
        // Gote's silver into sente's zone: 不成 and 成.
        {"k8/9/9/9/9/5s3/9/9/4K4 w - 1", "4f3g", "△３七銀不成"},
        {"k8/9/9/9/9/5s3/9/9/4K4 w - 1", "4f3g+", "△３七銀成"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(Text(Sfen(c.sfen), c.usi), c.text) << c.sfen << " " << c.usi;
}

TEST(NotationExtra, SameSquareForBothColoursInAHandicapGame) {
    // 香落ち, gote (上手) moves first; a pawn exchange on 8f: sente's pawn
    // takes back, then gote's rook.
    KifuList list;
    Banmen b;
    b.Init(KyoOchi);
    rt::Play(list, b, "8c8d 7g7f 8d8e 8h7g 8e8f 8g8f 8b8f");
    ASSERT_EQ(list.count(), 8);
    EXPECT_EQ(list.GetNode(1)->text, "△８四歩");
    EXPECT_EQ(list.GetNode(5)->text, "△８六歩");
    EXPECT_EQ(list.GetNode(6)->text, "▲同　歩");
    EXPECT_EQ(list.GetNode(7)->text, "△同　飛");
    rt::RecordingSink sink;
    list.WriteText(sink);
    ASSERT_EQ(sink.lines.size(), 8u);
    EXPECT_EQ(sink.lines[6], "6手：▲同　歩");
    EXPECT_EQ(sink.lines[7], "7手：△同　飛");
}

}  // namespace
