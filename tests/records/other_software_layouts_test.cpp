// Record files in the layouts other shogi software writes: KIF with 不成 and
// promoted-piece names, CSA with a PI handicap line and times on lines of
// their own.
#include <gtest/gtest.h>

#include "record_test_util.h"
#include "records/cp932.h"

namespace {

std::string UsiMoves(const GameData& g) {
    std::string s;
    for (const KifuNode* p = g.record().head()->next; p; p = p->next)
        if (p->move.type == NodeMove) s += (s.empty() ? "" : " ") + ToUsi(p->move);
    return s;
}

TEST(OtherSoftwareLayouts, KifWithNonPromotionsAndPromotedPieceNames) {
    const std::string kif = Utf8ToCp932(
        "開始日時：2024/05/01 10:00:00\r\n"
        "手合割：平手\r\n"
        "先手：a\r\n"
        "後手：b\r\n"
        "手数----指手---------消費時間--\r\n"
        "   1 ７六歩(77)   ( 0:01/00:00:01)\r\n"
        "   2 ３四歩(33)   ( 0:02/00:00:02)\r\n"
        "   3 ２二角不成(88) ( 0:03/00:00:04)\r\n"
        "   4 同　銀(31)   ( 0:04/00:00:06)\r\n"
        "   5 ７七桂(89)   ( 0:01/00:00:05)\r\n"
        "   6 ８四歩(83)   ( 0:01/00:00:07)\r\n"
        "   7 ６五桂(77)   ( 0:01/00:00:06)\r\n"
        "   8 ８五歩(84)   ( 0:01/00:00:08)\r\n"
        "   9 ５三桂成(65) ( 0:01/00:00:07)\r\n"
        "  10 ５二金(41)   ( 0:01/00:00:09)\r\n"
        "  11 ４二成桂(53) ( 0:01/00:00:08)\r\n"
        "  12 同　金(52)   ( 0:01/00:00:10)\r\n"
        "  13 投了         ( 0:01/00:00:09)\r\n"
        "まで12手で後手の勝ち\r\n");
    GameData g;
    KifuMemoryInStream in(kif);
    ASSERT_EQ(g.ReadKif(in), 1);
    EXPECT_EQ(UsiMoves(g), "7g7f 3c3d 8h2b 3a2b 8i7g 8c8d 7g6e 8d8e 6e5c+ 4a5b 5c4b 5b4b");
    ASSERT_EQ(g.record().count(), 14);
    EXPECT_EQ(g.record().GetNode(3)->move.promote, 0);
    EXPECT_EQ(g.record().GetNode(3)->text, "▲２二角不成");
    EXPECT_EQ(g.record().GetNode(11)->text, "▲４二成桂");
    EXPECT_EQ(g.record().GetNode(12)->text, "△同　金");
    EXPECT_EQ(g.record().tail()->move.type, NodeToryo);
    EXPECT_EQ(ToSfen(g.position()), "lnsgk2nl/1r3g1s1/p1pp1p1pp/6p2/1p7/2P6/PP1PPPPPP/7R1/L1SGKGSNL b BPbn 1");
}

TEST(OtherSoftwareLayouts, CsaHandicapByPiLineWithSeparateTimes) {
    // 二枚落ち as other programs write it: PI with the removed pieces.
    const std::string csa =
        "V2.2\nN+sente\nN-gote\nPI82HI22KA\n-\n-5142OU\nT3\n+7776FU\nT12\n"
        "'a comment, +2726FU\n-6152KI,T4\n%TORYO\n";
    GameData g;
    KifuMemoryInStream in(csa);
    ASSERT_EQ(g.ReadCsa(in), 1);
    EXPECT_EQ(UsiMoves(g), "5a4b 7g7f 6a5b");
    ASSERT_EQ(g.record().count(), 5);
    EXPECT_EQ(g.record().GetNode(1)->seconds, 3);
    EXPECT_EQ(g.record().GetNode(2)->seconds, 12);
    EXPECT_EQ(g.record().GetNode(3)->seconds, 4);
    EXPECT_EQ(g.position().code(), NimaiOchi);
    EXPECT_EQ(g.name[0], "sente");
    EXPECT_EQ(g.record().tail()->move.type, NodeToryo);
}

}  // namespace
