// Move texts for both colours and handicap games: the origin words alone and
// together, 打, 成 and 不成, 同; and the result words.
#include <gtest/gtest.h>

#include "record_test_util.h"
#include "records/notation.h"

namespace {

using rt::Sfen;
using rt::Usi;

std::string Text(const Banmen& b, const std::string& usi, int prev_file = 0, int prev_rank = 0) {
    KifuMove m = Usi(b, usi);
    std::string out;
    b.MoveTextOf(m, out, prev_file, prev_rank);
    return out;
}

struct TextCase {
    const char* sfen;
    const char* usi;
    const char* text;
};

TEST(Notation, Disambiguation) {
    const TextCase cases[] = {
        {"lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1", "7g7f", "▲７六歩"},
        {"lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 1", "3c3d", "△３四歩"},
        // Two golds on 6i and 4i to 5h: 左 and 右; turned round for gote.
        {"4k4/9/9/9/9/9/9/9/3G1G3 b - 1", "6i5h", "▲５八金左"},
        {"4k4/9/9/9/9/9/9/9/3G1G3 b - 1", "4i5h", "▲５八金右"},
        {"3g1g3/9/9/9/9/9/9/9/4K4 w - 1", "6a5b", "△５二金右"},
        {"3g1g3/9/9/9/9/9/9/9/4K4 w - 1", "4a5b", "△５二金左"},
        // A silver straight forward against one diagonally: 直.
        {"4k4/9/9/9/9/9/9/9/3SS4 b - 1", "5i5h", "▲５八銀直"},
        {"4k4/9/9/9/9/9/9/9/3SS4 b - 1", "6i5h", "▲５八銀左"},
        // One gold from beside, one from behind: 寄 and 上.
        {"4k4/9/9/9/9/9/9/3G5/4G4 b - 1", "6h5h", "▲５八金寄"},
        {"4k4/9/9/9/9/9/9/3G5/4G4 b - 1", "5i5h", "▲５八金上"},
        // Back moves: 引.
        {"4k4/9/9/9/9/4G4/9/3G5/4K4 b - 1", "5f5g", "▲５七金引"},
        {"4k4/9/9/9/9/4G4/9/3G5/4K4 b - 1", "6h5g", "▲５七金上"},
        {"4k4/9/9/9/9/4G4/9/4G4/4K4 b - 1", "5f5g", "▲５七金引"},
        // Promotion words: a knight into the zone without promoting, a pawn
        // to rank 2, a gold never.
        {"4k4/9/9/9/6N2/9/9/9/4K4 b - 1", "3e2c", "▲２三桂不成"},
        {"4k4/9/9/9/6N2/9/9/9/4K4 b - 1", "3e2c+", "▲２三桂成"},
        {"4k4/9/1P7/9/9/9/9/9/4K4 b - 1", "8c8b", "▲８二歩不成"},
        {"4k4/9/9/4G4/9/9/9/9/4K4 b - 1", "5d5c", "▲５三金"},
        // Drops: 打 only when a board piece could also go there.
        {"4k4/9/9/9/9/9/9/4G4/4K4 b G 1", "G*5g", "▲５七金打"},
        {"4k4/9/9/9/9/9/9/4G4/4K4 b G 1", "G*1e", "▲１五金"},
        // Horses and dragons keeping their file: 右/左 from the mover's view.
        {"4k4/9/9/9/9/9/9/9/+B3K3+B b - 1", "9i5e", "▲５五馬左"},
        {"4k4/9/9/9/9/9/9/9/+B3K3+B b - 1", "1i5e", "▲５五馬右"},
        {"4k4/9/9/9/9/9/9/9/R3K3R b - 1", "9i9a+", "▲９一飛成"},
        {"4k4/+R8/9/9/9/9/9/+R8/4K4 b - 1", "9b9e", "▲９五龍引"},
        {"4k4/+R8/9/9/9/9/9/+R8/4K4 b - 1", "9h9e", "▲９五龍上"},
        // Gote's silvers: 直 is straight forward toward rank 9.
        {"3ss4/9/9/9/9/9/9/9/4K4 w - 1", "5a5b", "△５二銀直"},
        {"3ss4/9/9/9/9/9/9/9/4K4 w - 1", "6a5b", "△５二銀右"},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(Text(Sfen(c.sfen), c.usi), c.text) << c.sfen << " " << c.usi;
    }
}

TEST(Notation, SameSquareAndHandicapGames) {
    Banmen b;
    b.Init(KakuOchi);  // gote moves first
    KifuMove m = Usi(b, "3c3d");
    std::string out;
    b.MoveText(m, out, nullptr);
    EXPECT_EQ(out, "△３四歩");
    // Capture on the previous target: 同 with the full-width space.
    Banmen c = Sfen("lnsgkgsnl/1r5b1/pppppp1pp/6p2/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL b - 1");
    KifuMove x = Usi(c, "8h2b+");
    KifuMove prev;
    prev.Set(3, 3, 2, 2, 0x11, 0, 0, 0);
    c.MoveText(x, out, &prev);
    EXPECT_EQ(out, "▲同　角成");
    // A previous node that is no move never gives 同.
    prev.type = NodeToryo;
    c.MoveText(x, out, &prev);
    EXPECT_EQ(out, "▲２二角成");
    // The first move never gets 同 (previous target 0, 0).
    EXPECT_EQ(Text(c, "8h2b+", 0, 0), "▲２二角成");
}

// Gote's vertical words (上/引/寄), both words together for either colour,
// gote's drops and 不成.
TEST(Notation, GoteWordsAndCombinedWords) {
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

// 同 for both colours in a handicap game played out move by move, with the
// lines the move list receives.
TEST(Notation, SameSquareForBothColoursInAHandicapGame) {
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

TEST(Notation, ResultWords) {
    struct Case {
        int type, piece;
        const char* text;
    };
    const Case cases[] = {
        {NodeMatta, 8, "▲待った"},
        {NodeChudan, 0x18, "△中断"},
        {NodeHead, 8, "=== 棋譜 ==="},
        {NodeToryo, 0x18, "△投了"},
        {NodeTimeUp, 8, "▲時間切れ負け"},
        {NodeFoulLose, 8, "▲反則負け"},
        {NodeFoulWin, 8, "▲反則勝ち"},
        {NodeLose, 0x18, "△負け"},
        {NodeTsumi, 8, "▲詰み"},
        {NodeWin, 8, "▲勝ち"},
        {NodeSennichite, 8, "千日手"},
        {NodeJishogi, 0, "持将棋"},
        {NodeSenteOute, 8, "先手連続王手による千日手"},
        {NodeGoteOute, 0x18, "後手連続王手による千日手"},
    };
    for (const Case& c : cases) {
        KifuMove m;
        m.Set(0, 0, 0, 0, c.piece, 0, 0, c.type);
        EXPECT_EQ(m.SpecialText(), c.text) << c.type;
    }
}

TEST(Notation, NameTables) {
    std::string s;
    EXPECT_EQ(KanjiRank(s, 10), 0);
    EXPECT_EQ(ZenkakuFile(s, -1), 0);
    EXPECT_EQ(KomaName(s, 13), 0);
    EXPECT_EQ(s, "");
    KanjiRank(s, 0);
    ZenkakuFile(s, 9);
    KomaName(s, 0x1b);
    EXPECT_EQ(s, "〇９成桂");
}

}  // namespace
