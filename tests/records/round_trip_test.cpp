// Save and load round trips of what the program itself produces: start
// positions changed by board editing, long thinking times, names with the
// format's own marks, and a first-version file that ends with its result.
#include <gtest/gtest.h>

#include "record_test_util.h"
#include "records/cp932.h"

namespace {

// A start position edited from a set-up keeps the set-up's code (the editor
// never changes it); the saved file must still open.
TEST(RoundTrip, EditedStartPositionKeepsItsMovesInKif) {
    struct Case {
        int code;
        const char* edit;  // USI-like: the square whose piece goes to the box
    } cases[] = {{Hirate, "3c"}, {KakuOchi, "1a"}, {TsumeShogi, "9a"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        GameData g;
        g.clock = rt::FixedTime;
        g.position().Init(c.code);
        const int file = c.edit[0] - '0', rank = c.edit[1] - 'a' + 1;
        KifuMove edit;
        edit.Set(file, rank, 13, 0, 0, 0, 0, 0);
        ASSERT_TRUE(g.position().CompleteMove(edit));
        ASSERT_TRUE(g.position().DoMove(edit, 0));
        ASSERT_EQ(g.position().code(), c.code);
        const Banmen start = g.position();
        KifuMemoryOutStream out;
        ASSERT_EQ(g.WriteKif(out, 1), 1);
        GameData back;
        KifuMemoryInStream in(out.data());
        ASSERT_EQ(back.ReadKif(in), 1) << Cp932ToUtf8(out.data());
        EXPECT_EQ(ToSfen(back.position()), ToSfen(start));
    }
}

// A QKR file gives its position with the even game's code, whatever the
// board holds; saving that as KIF must still give a file that opens.
TEST(RoundTrip, QkrHandicapPositionSavedAsKif) {
    GameData g;
    g.clock = rt::FixedTime;
    g.position().Init(RokumaiOchi);
    rt::Play(g, "5c5d 7g7f");
    KifuMemoryOutStream qkr;
    ASSERT_EQ(g.WriteQkr(qkr, 1), 1);
    GameData loaded;
    KifuMemoryInStream qin(qkr.data());
    ASSERT_EQ(loaded.ReadQkr(qin), 1);
    ASSERT_EQ(loaded.position().code(), Hirate);
    loaded.clock = rt::FixedTime;
    KifuMemoryOutStream kif;
    ASSERT_EQ(loaded.WriteKif(kif, 1), 1);
    GameData back;
    KifuMemoryInStream kin(kif.data());
    ASSERT_EQ(back.ReadKif(kin), 1);
    EXPECT_EQ(ToSfen(back.position()), ToSfen(g.position()));
    EXPECT_EQ(back.position().code(), RokumaiOchi);
}

// Thinking times are written as minutes and seconds; a move of 100 minutes
// or more has three minute digits.
TEST(RoundTrip, KifTimesOfAnyLength) {
    const int times[] = {0, 59, 61, 599, 600, 5999, 6000, 6543, 35999, 60000};
    GameData g;
    g.clock = rt::FixedTime;
    rt::Play(g, "7g7f 3c3d 2g2f 4c4d 2f2e 2b3c 3i4h 8b4b 5i6h 5a6b");
    int i = 0;
    for (KifuNode* p = g.record().head()->next; p; p = p->next) p->seconds = times[i++];
    KifuMemoryOutStream out;
    ASSERT_EQ(g.WriteKif(out, 0), 1);
    GameData back;
    KifuMemoryInStream in(out.data());
    ASSERT_EQ(back.ReadKif(in), 1);
    ASSERT_EQ(back.record().count(), 11);
    i = 0;
    for (const KifuNode* p = back.record().head()->next; p; p = p->next, ++i)
        EXPECT_EQ(p->seconds, times[i]) << "move " << i + 1;
}

// The QKR reader skips name groups up to the first "]" and anything between
// "$" marks, so those marks in a name must not reach the file as they are.
TEST(RoundTrip, QkrPositionSurvivesNamesWithTheFormatsMarks) {
    // ゾ is 0x83 0x5d in CP932: its second byte is "]".
    const char* const names[][2] = {{"$ave", "x"}, {"a]FU 3", "b$"}, {"[1]", "]7"}, {"ゾ 3", "ソ]"}};
    for (const auto& n : names) {
        SCOPED_TRACE(n[0]);
        GameData g;
        g.clock = rt::FixedTime;
        g.position().Init(KakuOchi);
        rt::Play(g, "3c3d 7g7f");
        g.name[0] = n[0];
        g.name[1] = n[1];
        for (int position_only : {0, 1}) {
            KifuMemoryOutStream out;
            ASSERT_EQ(g.WriteQkr(out, position_only), 1);
            GameData back;
            KifuMemoryInStream in(out.data());
            ASSERT_EQ(back.ReadQkr(in), 1) << out.data();
            EXPECT_EQ(ToSfen(back.position()), ToSfen(g.position())) << out.data();
            EXPECT_EQ(ToSfen(back.StartPosition()), ToSfen(position_only ? g.position() : g.StartPosition()));
            EXPECT_EQ(back.record().count(), position_only ? 1 : g.record().count()) << out.data();
        }
    }
}

// A CSA name line runs to its end: a comma in a name is part of it.
TEST(RoundTrip, CsaNamesWithCommas) {
    GameData g;
    g.clock = rt::FixedTime;
    g.SetName(0, "Doe, John");
    g.SetName(1, "山田,太郎 ,T5");
    rt::Play(g, "7g7f 3c3d");
    KifuMemoryOutStream out;
    ASSERT_EQ(g.WriteCsa(out, 0), 1);
    GameData back;
    KifuMemoryInStream in(out.data());
    ASSERT_EQ(back.ReadCsa(in), 1);
    EXPECT_EQ(back.name[0], "Doe, John");
    EXPECT_EQ(back.name[1], "山田,太郎 ,T5");
    EXPECT_EQ(back.record().count(), 3);
    EXPECT_EQ(back.position(), g.position());
}

// The CSA reader takes any number of seconds it can hold; the KIF writer's
// running totals and the KIF reader must take them as well.
TEST(RoundTrip, HugeCsaTimesThroughKif) {
    const std::string csa = "+\n+7776FU,T999999999\n-3334FU,T5\n+2726FU,T999999999\n-8384FU\n+2625FU,T999999999\n";
    GameData g;
    KifuMemoryInStream in(csa);
    ASSERT_EQ(g.ReadCsa(in), 1);
    ASSERT_EQ(g.record().count(), 6);
    KifuMemoryOutStream out;
    ASSERT_EQ(g.WriteKif(out, 0), 1);
    GameData back;
    KifuMemoryInStream kin(out.data());
    ASSERT_EQ(back.ReadKif(kin), 1);
    ASSERT_EQ(back.record().count(), 6);
    const int want[] = {999999999, 5, 999999999, 0, 999999999};
    int i = 0;
    for (const KifuNode* p = back.record().head()->next; p; p = p->next, ++i) EXPECT_EQ(p->seconds, want[i]);
    // The sente total is three times the largest time.
    EXPECT_NE(out.data().find("/833333:19:57)"), std::string::npos) << out.data();
}

// Other software writes branches after the main line as "変化：" blocks that
// number their moves again; none of them belongs to the main line.
TEST(RoundTrip, KifBranchesAreNotTakenForTheMainLine) {
    const std::string kif = Utf8ToCp932(
        "手合割：平手\n先手：a\n後手：b\n手数----指手---------消費時間--\n"
        "   1 ７六歩(77)   ( 0:01/00:00:01)\n"
        "   2 ３四歩(33)   ( 0:02/00:00:02)\n"
        "   3 ２六歩(27)   ( 0:03/00:00:04)+\n"
        "\n"
        "変化：3手\n"
        "   3 ６六歩(67)   ( 0:01/00:00:02)\n"
        "   4 ８四歩(83)   ( 0:01/00:00:03)\n"
        "   5 ６八銀(79)   ( 0:01/00:00:03)\n");
    GameData g;
    KifuMemoryInStream in(kif);
    ASSERT_EQ(g.ReadKif(in), 1);
    EXPECT_EQ(g.record().count(), 4);
    EXPECT_EQ(ToSfen(g.position()), "lnsgkgsnl/1r5b1/pppppp1pp/6p2/9/2P4P1/PP1PPPP1P/1B5R1/LNSGKGSNL w - 1");
}

// A CSA file may hold several games, each ended by a "/" line; only the
// first is read.
TEST(RoundTrip, CsaReadsTheFirstOfSeveralGames) {
    const std::string csa = "N+a\nN-b\nPI\n+\n+7776FU\n-3334FU\n/\nN+c\nN-d\nPI\n+\n+2726FU\n-8384FU\n%TORYO\n";
    GameData g;
    KifuMemoryInStream in(csa);
    ASSERT_EQ(g.ReadCsa(in), 1);
    EXPECT_EQ(g.record().count(), 3);
    EXPECT_EQ(g.name[0], "a");
    EXPECT_EQ(ToSfen(g.position()), "lnsgkgsnl/1r5b1/pppppp1pp/6p2/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL b - 1");
}

// Lines longer than the readers' line buffer (long comments, such as the
// reading lines that game servers write) are one line: their tail is never
// read as a line of its own.
TEST(RoundTrip, LongCommentLinesStayComments) {
    const std::string pad(254, 'x');
    {
        const std::string csa = "+\n+7776FU\n-3334FU\n'" + pad + "+2726FU,T1\n'" + pad + "%TORYO\n+6766FU\n";
        GameData g;
        KifuMemoryInStream in(csa);
        ASSERT_EQ(g.ReadCsa(in), 1);
        EXPECT_EQ(g.record().count(), 4);
        EXPECT_EQ(g.record().tail()->move.type, NodeMove);
        EXPECT_EQ(ToUsi(g.record().tail()->move), "6g6f");
    }
    {
        const std::string kif = Utf8ToCp932("手合割：平手\n先手：a\n後手：" + pad +
                                            "\n手数----指手---------消費時間--\n"
                                            "   1 ７六歩(77)   ( 0:01/00:00:01)\n"
                                            "   2 ３四歩(33)   ( 0:02/00:00:02)\n"
                                            "*" +
                                            pad +
                                            "   3 ２六歩(27)   ( 0:01/00:00:01)\n"
                                            "   3 ６六歩(67)   ( 0:01/00:00:02)\n");
        GameData g;
        KifuMemoryInStream in(kif);
        ASSERT_EQ(g.ReadKif(in), 1);
        ASSERT_EQ(g.record().count(), 4);
        EXPECT_EQ(ToUsi(g.record().tail()->move), "6g6f");
        EXPECT_EQ(g.name[1], std::string(63, 'x'));
    }
}

}  // namespace
