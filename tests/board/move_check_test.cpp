// CheckSashite's error texts, SetSashiteNumbers, DebugPrint and the printers.
#include <gtest/gtest.h>

#include "tests/board/board_test_util.h"

using namespace boardtest;

namespace {

// The first line CheckSashite printed, and its result.
std::pair<int, std::string> Check(const Kyokumen& k, const Sashite& s, std::string* all = nullptr) {
    // The capture collects what DebugPrint writes while it lives, so it has to exist before the
    // call.
    DebugCapture capture;
    const int r = CheckSashite(k, s);
    const std::string& text = capture.text();
    if (all) *all = text;
    // Without a newline, find gives npos, and npos + 1 wraps to 0, so a silent check returns an
    // empty line. The result holds its own copy of the text, which outlives the capture.
    return {r, text.substr(0, text.find('\n') + 1)};
}

TEST(CheckSashite, LegalMovesAndPassPass) {
    Kyokumen k = FromSfen("startpos");
    for (const Sashite& m : LegalMoves(&k)) EXPECT_EQ(Check(k, m).first, 0) << SashiteToUsi(m);
    Kyokumen h = FromSfen("l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1");
    for (const Sashite& m : LegalMoves(&h)) EXPECT_EQ(Check(h, m).first, 0) << SashiteToUsi(m);
    // A pass is accepted without any other test, whatever the rest holds.
    Sashite pass{};
    // A my_koma of 0xFF carries both side masks and would be refused in an ordinary move, so
    // acceptance shows that the pass is recognised before the piece is looked at.
    pass.from_x = SashitePassX;
    pass.my_koma = 0xFF;
    EXPECT_EQ(Check(k, pass), std::make_pair(0, std::string()));
}

TEST(CheckSashite, EveryErrorText) {
    // Sente has a bishop on 8-8, a rook on 2-8, lances on 9-9 and 1-9, and a gold and a pawn in
    // hand. The second position has a pawn on file 9 for the doubled-pawn case.
    const Kyokumen k = FromSfen("4k4/9/9/9/9/2P6/9/1B5R1/L3K3L b GPp 1");
    const Kyokumen nifu = FromSfen("4k4/9/9/9/9/9/9/9/P3K4 b P 1");
    struct Case {
        const Kyokumen* pos;
        const char* usi;
        void (*edit)(Sashite*);
        const char* line;
    };
    // A row takes a parsed move, spoils it and names the first line expected, so the rows also fix
    // the order of the tests where a move is wrong in several ways. Piece codes are a side mask
    // plus a kind: 0x20 for sente, 0x40 for gote, and 16 more for a promoted piece. Thus a sente
    // tokin is 32 + 16 + 7 = 55 and a gote pawn 64 + 7 = 71.
    const Case cases[] = {
        {&k, "5i5h", [](Sashite* s) { s->my_koma = 0x20 | 9; }, " ***** Error: Undefined koma (my_koma = 41) found.\n"},
        {&k, "5i5h", [](Sashite* s) { s->my_koma = KomaOU; },
         " ***** Error: My_koma (my_koma = 8) needs mask of sente or gote.\n"},
        {&k, "5i5h", [](Sashite* s) { s->my_koma = 0x68; },
         " ***** Error: My_koma (my_koma = 104) has both sente mask and gote mask.\n"},
        {&k, "5i5h", [](Sashite* s) { s->my_koma = 0x48; },
         " ***** Error: Teban's koma must be moved. (my_koma = 72)\n"},
        {&k, "5i5h", [](Sashite* s) { s->his_koma = 0x48; }, " ***** Error: Undefined koma (his_koma = 72) found.\n"},
        {&k, "5i5h", [](Sashite* s) { s->to_x = 10; }, " ***** Error: To_x is out of range. (to_x = 10)\n"},
        {&k, "5i5h", [](Sashite* s) { s->to_y = 0; }, " ***** Error: To_y is out of range. (to_y = 0)\n"},
        {&k, "G*5e", [](Sashite* s) { s->my_koma = 0x20 | KomaTOKIN; },
         " ***** Error: Mochigoma must be narazu. (my_koma = 55)\n"},
        {&k, "G*5e", [](Sashite* s) { s->my_koma = 0x20 | KomaGIN; },
         " ***** Error: There's no such mochigoma as 4(= my_koma).\n"},
        {&k, "G*5e", [](Sashite* s) { s->my_koma = 0x20 | KomaOU; },
         " ***** Error: There's no such mochigoma as 8(= my_koma).\n"},
        {&k, "G*5e", [](Sashite* s) { s->to_y = 9; }, " ***** Error: There's a koma at (to_x, to_y) = (5, 9).\n"},
        {&k, "G*5e", [](Sashite* s) { s->his_koma = 0x47; },
         " ***** Error: His_koma must be KomaNASHI. (his_koma = 71)\n"},
        {&nifu, "P*5e", [](Sashite* s) { s->to_x = 9; }, " ***** Error: 2fu found. ->(9,5)\n"},
        {&k, "P*5e",
         [](Sashite* s) {
             // File 4 is used because gote's king stands on 5-1; the target has to be empty for
             // the last-rank rule to be what refuses the pawn.
             s->to_y = 1;
             s->to_x = 4;
         },
         " ***** Error: 行き場のない駒を打つ手\n"},
        {&k, "5i5h", [](Sashite* s) { s->from_x = 11; }, " ***** Error: From_x is out of range. (from_x = 11)\n"},
        {&k, "5i5h", [](Sashite* s) { s->from_y = -1; }, " ***** Error: From_y is out of range. (from_y = -1)\n"},
        {&k, "5i5h", [](Sashite* s) { s->from_x = 4; },
         " ***** Error: There's no my_koma at (from_x, from_y) = (4, 9).\n"},
        {&k, "2h3h",
         [](Sashite* s) {
             // Sente's lance stands on 1-9. A rook on 2-8 could not go there anyway, so the
             // own-piece test must come before the reach test.
             s->to_x = 1;
             s->to_y = 9;
         },
         " ***** Error: There's teban's own koma at (to_x, to_y) = (1, 9).\n"},
        {&k, "2h2b", [](Sashite* s) { s->his_koma = 0x47; }, " ***** Error: His_koma is wrong. (his_koma = 71)\n"},
        {&k, "9i9b", [](Sashite* s) { s->to_y = 1; }, " ***** Error: 行き場のない手 \n"},
        {&k, "8h8e", [](Sashite*) {}, " ***** Error: 行けない所に行こうとしている\n"},
        {&k, "5i5h", [](Sashite* s) { s->my_number = 7; }, " ***** Error: my_number is wrong.\n"},
        {&k, "2h2b", [](Sashite* s) { s->his_number = 3; }, " ***** Error: his_Number is wrong.\n"},
    };
    for (const Case& c : cases) {
        // Usi accepts moves that break the rules, such as the bishop's 8h8e, which needs no edit
        // to be refused.
        Sashite s = Usi(*c.pos, c.usi);
        c.edit(&s);
        // The copy shows that neither the check nor its printing changes the position.
        const Kyokumen before = *c.pos;
        std::string all;
        const auto [result, line] = Check(*c.pos, s, &all);
        EXPECT_EQ(result, 1) << c.line;
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(KyokumenDifference(before, *c.pos), "");
        // The position and the move follow, except after the unreachable-square line.
        if (std::string(c.line).find("行けない") != std::string::npos)
            EXPECT_EQ(all, line);
        else
            EXPECT_NE(all.find("<teban>sente</teban>"), std::string::npos) << c.line;
    }
    // The number lines give both values.
    Sashite s = Usi(k, "2h2b");
    // Square 2-2 is empty, so the correct number printed is that of the empty entry, NumberNASHI,
    // and not a piece's slot.
    s.his_number = 3;
    std::string all;
    Check(k, s, &all);
    EXPECT_NE(all.find("  wrong: 3,  correct: " + std::to_string(k.BanAt(2, 2)) + "\n"), std::string::npos);
}

TEST(CheckSashite, BlockedSliderCannotReach) {
    // The rook's own pawn on 2-7 stands between it and the empty square 2-5. Direction and target
    // are fine, which leaves the blocked path as the sole reason to refuse.
    const Kyokumen k = FromSfen("4k4/9/9/9/9/9/7P1/7R1/4K4 b - 1");
    Sashite s{};
    s.from_x = 2;
    s.from_y = 8;
    s.to_x = 2;
    s.to_y = 5;
    s.my_koma = 0x21;
    s.my_number = k.BanAt(2, 8);
    // This must be set by hand: the zero left by the braces is a real slot, that of sente's king
    // in the start position.
    s.his_number = NumberNASHI;
    EXPECT_EQ(Check(k, s).second, " ***** Error: 行けない所に行こうとしている\n");
}

TEST(SetSashiteNumbers, BoardMoveDropAndCapture) {
    const Kyokumen k = FromSfen("4k4/9/4p4/9/9/9/9/4R4/4K4 b 2G 1");
    Sashite s{};
    s.from_x = 5;
    s.from_y = 8;
    s.to_x = 5;
    s.to_y = 3;
    // 0x21 is sente's mask with the rook's kind, 1. The two number fields stay zero until the call
    // fills them from the squares.
    s.my_koma = 0x21;
    s.his_koma = 0x47;
    SetSashiteNumbers(k, &s);
    EXPECT_EQ(s.my_number, k.BanAt(5, 8));
    EXPECT_EQ(s.his_number, k.BanAt(5, 3));
    Sashite d{};
    // from_x 0 marks a drop, so there is no origin square to read: the number comes from the top
    // of the gold stack. The target 1-1 is empty, hence NumberNASHI for the captured piece.
    d.from_x = 0;
    d.to_x = 1;
    d.to_y = 1;
    d.my_koma = 0x23;
    SetSashiteNumbers(k, &d);
    EXPECT_EQ(d.my_number, MochiTop(k, KomaKIN));
    EXPECT_EQ(d.his_number, NumberNASHI);
}

TEST(DebugPrint, SilentWithoutSink) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // The result is 0 with or without a sink, so unlike printf it does not tell how many
    // characters were written.
    EXPECT_EQ(DebugPrint("%s %d\n", "anything", 42), 0);
    Kyokumen k = FromSfen("startpos");
    PrintKyokumen(k);
    PrintKyokumenTagged(k);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    {
        // The sink is attached for this block only; the prints after its end must be silent again.
        DebugCapture c;
        EXPECT_EQ(DebugPrint("%s %d", "x", 7), 0);
        EXPECT_EQ(c.text(), "x 7");
        std::string big(2000, 'a');
        DebugPrint("%s", big.c_str());
        // The text adds up over calls: 3 characters from "x 7" and 2000 from the long string,
        // which must arrive uncut.
        EXPECT_EQ(c.text().size(), 3u + 2000u);
    }
    // Detached again after the capture.
    ::testing::internal::CaptureStdout();
    DebugPrint("after");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

// The text is returned by value, since the capture ends with the function.
std::string Printed(void (*fn)(const Kyokumen&), const Kyokumen& k) {
    DebugCapture c;
    fn(k);
    return c.text();
}

TEST(Printers, MovesAndPositions) {
    const Kyokumen k = FromSfen("startpos");
    auto print = [](const Sashite& s) {
        DebugCapture c;
        PrintSashiteLine(s);
        return c.text();
    };
    Sashite m{};
    ASSERT_TRUE(UsiToSashite(k, "7g7f", &m));
    // A board move is printed as side mark, target square, piece and, in brackets, the origin as
    // two digits.
    EXPECT_EQ(print(m), "▲７六歩(77)\n");
    const Kyokumen h = FromSfen("4k4/9/9/9/9/9/9/9/4K4 w B 1");
    const Kyokumen g = FromSfen("4k4/9/9/9/9/9/9/9/4K4 b B 1");
    ASSERT_TRUE(UsiToSashite(g, "B*5e", &m));
    // A drop has no origin, so the drop sign takes the place of the brackets.
    EXPECT_EQ(print(m), "▲５五角打\n");
    const Kyokumen p = FromSfen("4k4/9/9/9/9/9/9/1b7/4K4 w - 1");
    // Gote's promotion zone is ranks 7 to 9, so the bishop may promote on leaving 8-8. The line
    // names the piece as it was before the move, followed by the promotion sign.
    ASSERT_TRUE(UsiToSashite(p, "8h2b+", &m));
    EXPECT_EQ(print(m), "△２二角成(88)\n");
    (void)h;
    Sashite pass = MakePassSashite(1);
    EXPECT_EQ(print(pass), "△パス\n");
    {
        DebugCapture c;
        // The four outputs run together in the expected text: "--" for 0, then 十八 for 18, then
        // △１九龍 for gote's dragon on 1-9, then ・ for no piece.
        PrintKanjiNumber(0);
        PrintKanjiNumber(18);
        PrintSquareKoma(1, 9, 0x40 | KomaRYU);
        PrintKomaName(0);
        EXPECT_EQ(c.text(), "--十八△１九龍・");
    }
    const std::string tagged = Printed(PrintKyokumenTagged, k);
    // The opening tag, the side and the closing tag take 7 + 5 + 8 = 20 characters.
    EXPECT_EQ(tagged.substr(0, 20), "<teban>sente</teban>");
    EXPECT_NE(tagged.find("<ban>\n ky  ke  gi  ki  ou  ki  gi  ke  ky \n"), std::string::npos) << tagged;
    EXPECT_NE(tagged.find(" -- "), std::string::npos);
    // The tagged form lists all seven kinds even at 0, while the plain form below writes なし for an
    // empty hand.
    EXPECT_NE(tagged.find("<mochi-sente> HI 0 KA 0 KI 0 GI 0 KE 0 KY 0 FU 0</mochi-sente>\n"), std::string::npos)
        << tagged;
    const std::string plain = Printed(PrintKyokumen, k);
    // With a start of 0, rfind can match only at the beginning, so this tests a prefix without
    // searching the rest.
    EXPECT_EQ(plain.rfind("[先手番]\n後手の持駒：なし\n  ９ ８ ７ ６ ５ ４ ３ ２ １\n", 0), 0u) << plain;
    // Here gote's pieces carry a v, and the row ends with its rank in kanji.
    EXPECT_NE(plain.find("v香v桂v銀v金v玉v金v銀v桂v香一\n"), std::string::npos) << plain;
    EXPECT_NE(plain.find("先手の持駒：なし\n"), std::string::npos);
}

}  // namespace
