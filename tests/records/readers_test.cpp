// The readers on crafted, damaged and hostile input: each ends with a clear
// result and a refused load leaves the game block as it was.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "record_test_util.h"
#include "records/cp932.h"
#include "records/kif_format.h"

namespace {

enum Reader { Kif, Csa, Qkr, Ver1 };

int RunReader(GameData& g, Reader r, const std::string& bytes, RecordError* error = nullptr) {
    KifuMemoryInStream in(bytes);
    switch (r) {
    case Kif: return g.ReadKif(in, error);
    case Csa: return g.ReadCsa(in, error);
    case Qkr: return g.ReadQkr(in, error);
    case Ver1: return g.ReadVer1(in, error);
    }
    return -1;
}

// A block with a game in it, to see that a refused load changes nothing.
void Seed(GameData& g) {
    g.SetName(0, "keep0");
    g.SetName(1, "keep1");
    rt::Play(g, "7g7f 3c3d");
}

void ExpectUnchanged(const GameData& g) {
    EXPECT_EQ(g.record().count(), 3);
    EXPECT_EQ(g.record().GetNode(1)->text, "▲７六歩");
    EXPECT_EQ(ToSfen(g.position()), "lnsgkgsnl/1r5b1/pppppp1pp/6p2/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL b - 1");
    EXPECT_EQ(g.name[0], "keep0");
    EXPECT_EQ(g.name[1], "keep1");
    EXPECT_EQ(g.index(), 2);
}

std::string Sj(const std::string& utf8) { return Utf8ToCp932(utf8); }

const std::string KifHeader = "手合割：平手\n先手：a\n後手：b\n手数----指手---------消費時間--\n";

struct Case {
    const char* what;
    Reader reader;
    std::string bytes;  // CP932 (or binary)
    int result;
    int moves;  // nodes in the record after a successful load
    // A refusal's line and reason.
    int line = 0;
    const char* reason = "";
};

std::string Ver1File(int side, int code, const Banmen& board, int n, int total,
                     const std::vector<std::array<unsigned char, 16>>& records) {
    std::string f(32, 'H');
    auto u16 = [&](int v) {
        f += static_cast<char>(v & 0xff);
        f += static_cast<char>((v >> 8) & 0xff);
    };
    auto u32 = [&](int v) {
        for (int i = 0; i < 4; ++i) f += static_cast<char>((static_cast<unsigned>(v) >> (8 * i)) & 0xff);
    };
    u16(1);
    u16(0);
    u16(3);
    u16(0);
    u16(0);
    u16(side);
    u16(code);
    f.append(reinterpret_cast<const char*>(board.board()), BoardBytes);
    u32(n);
    for (int i = 0; i < 4; ++i) u16(0);
    u32(total);
    for (const auto& r : records) f.append(reinterpret_cast<const char*>(r.data()), 16);
    return f;
}

std::array<unsigned char, 16> Rec(int ff, int fr, int tf, int tr, int piece, int cap, int pro, int result,
                                  int secs = 0) {
    std::array<unsigned char, 16> r{};
    r[0] = static_cast<unsigned char>(ff);
    r[1] = static_cast<unsigned char>(fr);
    r[2] = static_cast<unsigned char>(tf);
    r[3] = static_cast<unsigned char>(tr);
    r[4] = static_cast<unsigned char>(piece);
    r[5] = static_cast<unsigned char>(cap);
    r[6] = static_cast<unsigned char>(pro);
    r[7] = static_cast<unsigned char>(result);
    r[8] = static_cast<unsigned char>(secs & 0xff);
    r[9] = static_cast<unsigned char>(secs >> 8);
    return r;
}

std::vector<Case> Cases() {
    std::vector<Case> c;
    // KIF
    c.push_back({"kif: empty", Kif, "", 0, 0, 0, "the file is empty"});
    c.push_back({"kif: no handicap line", Kif, Sj("先手：a\n後手：b\n手数----指手---------消費時間--\n"), 0, 0, 3,
                 "no 手合割 line before the moves"});
    c.push_back({"kif: unknown handicap", Kif, Sj("# c\n手合割：九枚落ち　\n先手：a\n後手：b\n手数--\n"), 0, 0, 2,
                 "unknown handicap 九枚落ち"});
    c.push_back(
        {"kif: no 手数 line", Kif, Sj("手合割：平手\n先手：a\n後手：b\n"), 0, 0, 3, "the file ends with no 手数 line"});
    c.push_back({"kif: two moves", Kif,
                 Sj(KifHeader + "   1 ７六歩(77)   ( 0:01/00:00:01)\n   2 ３四歩(33)   ( 0:02/00:00:02)\n"), 1, 2});
    c.push_back({"kif: lines beginning with # are ignored", Kif,
                 Sj("# c\n手合割：平手\n# c\n先手：a\n後手：b\n#\n手数----\n# x\n   1 ７六歩(77)\n"), 1, 1});
    c.push_back({"kif: 同 as the first move ends the record", Kif,
                 Sj(KifHeader + "   1 同　歩(23)   ( 0:00/00:00:00)\n"), 1, 0});
    c.push_back({"kif: a wrong number is passed over", Kif,
                 Sj(KifHeader + "   1 ７六歩(77)\n   5 ２六歩(27)\n   2 ３四歩(33)\n"), 1, 2});
    c.push_back({"kif: origin (00) ends the record", Kif,
                 Sj(KifHeader + "   1 ７六歩(77)\n   2 ３四歩(00)\n   3 ２六歩(27)\n"), 1, 1});
    c.push_back({"kif: the origin must hold the named piece", Kif, Sj(KifHeader + "   1 ７六金(77)\n"), 1, 0});
    c.push_back({"kif: a drop needs the piece in hand", Kif, Sj(KifHeader + "   1 ５五角打\n"), 1, 0});
    c.push_back({"kif: an illegal move ends the record", Kif, Sj(KifHeader + "   1 ７五歩(77)\n"), 1, 0});
    c.push_back({"kif: a lone lead byte at the line end", Kif, Sj(KifHeader) + "   1 \x82", 1, 0});
    c.push_back({"kif: a lone lead byte in the names", Kif,
                 Sj("手合割：平手\n先手：") + "\x81\n" + Sj("後手：b\n手数\n"), 1, 0});
    c.push_back({"kif: a diagram cut short", Kif,
                 Sj("手合割：平手\n後手の持駒：なし\n  ９ ８ ７ ６ ５ ４ ３ ２ １\n+------+\n|v香v桂\n"), 0, 0, 5,
                 "diagram row 一 is no row of nine squares"});
    c.push_back({"kif: a diagram with too many pieces", Kif,
                 Sj("後手の持駒：飛十八\n  ９\n+--\n"
                    "| ・ ・ ・ ・v玉 ・ ・ ・ ・|一\n| ・ ・ ・ ・ ・ ・ ・ ・ ・|二\n"
                    "| ・ ・ ・ ・ ・ ・ ・ ・ ・|三\n| ・ ・ ・ ・ ・ ・ ・ ・ ・|四\n"
                    "| ・ ・ ・ ・ ・ ・ ・ ・ ・|五\n| ・ ・ ・ ・ ・ ・ ・ ・ ・|六\n"
                    "| ・ ・ ・ ・ ・ ・ ・ ・ ・|七\n| ・ ・ ・ ・ ・ ・ ・ ・ ・|八\n"
                    "| ・ ・ ・ ・ 玉 ・ ・ ・ ・|九\n+--\n先手の持駒：なし\n先手番\n手数\n"),
                 0, 0, 1, "the position has 18 飛 (a set has 2)"});
    c.push_back({"kif: a diagram whose handicap does not match", Kif,
                 Sj("手合割：平手\n後手の持駒：なし\n  ９\n+--\n"
                    "| ・ ・ ・ ・v玉 ・ ・ ・ ・|一\n| ・ ・ ・ ・ ・ ・ ・ ・ ・|二\n"
                    "| ・ ・ ・ ・ ・ ・ ・ ・ ・|三\n| ・ ・ ・ ・ ・ ・ ・ ・ ・|四\n"
                    "| ・ ・ ・ ・ ・ ・ ・ ・ ・|五\n| ・ ・ ・ ・ ・ ・ ・ ・ ・|六\n"
                    "| ・ ・ ・ ・ ・ ・ ・ ・ ・|七\n| ・ ・ ・ ・ ・ ・ ・ ・ ・|八\n"
                    "| ・ ・ ・ ・ 玉 ・ ・ ・ ・|九\n+--\n先手の持駒：なし\n先手番\n先手：\n後手：\n手数\n"),
                 0, 0, 2, "the diagram is no 平手 position"});
    c.push_back(
        {"kif: 1000 bytes of one line", Kif, std::string(1000, 'x'), 0, 0, 1, "the file ends with no 手合割 line"});
    c.push_back({"kif: the file ends after the handicap", Kif, Sj("手合割：平手\n"), 0, 0, 1,
                 "the file ends after the 手合割 line"});
    c.push_back({"kif: the file ends inside the diagram", Kif,
                 Sj("手合割：平手\n後手の持駒：なし\n  ９ ８ ７ ６ ５ ４ ３ ２ １\n+------+\n"
                    "| ・ ・ ・ ・v玉 ・ ・ ・ ・|一\n"),
                 0, 0, 5, "the file ends inside the position diagram"});
    c.push_back({"kif: no piece name in the diagram", Kif,
                 Sj("後手の持駒：なし\n  ９\n+--\n| ・ ・ ・ ・v玉 ・ ・ ・ ・|一\n| ・ ・ ・ ・ ・ ・ xx ・ ・|二\n"),
                 0, 0, 5, "no piece name at ３二 in the diagram"});
    c.push_back({"kif: NUL bytes", Kif, Sj("手合割：平手") + std::string(5, '\0') + Sj("\n手数\n"), 1, 0});
    // CSA
    c.push_back({"csa: empty file is the even start", Csa, "", 1, 0});
    c.push_back({"csa: moves and a result", Csa, "+\n+7776FU,T3\n-3334FU\nT4\n%TORYO\n+2726FU\n", 1, 3});
    c.push_back({"csa: a comment with commas holds no moves", Csa, "+\n'x,+7776FU,-3334FU\n+2726FU\n", 1, 1});
    c.push_back({"csa: a drop of a kind not in hand is passed over", Csa, "+\n+0055KA\n+7776FU\n", 1, 1});
    c.push_back({"csa: wrong letters are passed over", Csa, "+\n+7776KI\n+2726FU\n", 1, 1});
    c.push_back({"csa: the origin outside the board", Csa, "+\n+0A76FU\n+7077FU\n+7776FU\n", 1, 1});
    c.push_back({"csa: too many pawns in hand", Csa,
                 "P+" +
                     [] {
                         std::string s;
                         for (int i = 0; i < 19; ++i) s += "00FU";
                         return s;
                     }() +
                     "\n+\n+0055FU\n",
                 0, 0, 1, "more 歩 in a hand than a set has (18)"});
    c.push_back({"csa: a board with too many pieces", Csa,
                 "P1-HI-HI-HI * -OU *  *  *  * \nP9 *  *  *  * +OU *  *  *  * \n+\n", 0, 0, 2,
                 "the position has 5 飛 (a set has 2)"});
    c.push_back({"csa: a board crowded with gote rooks", Csa,
                 "P1-RY-RY-RY-RY-RY-RY-RY-RY-RY\nP2-RY-RY-RY-RY-RY-RY-RY-RY-RY\n-\n-1121RY\n", 0, 0, 2,
                 "the position has 19 飛 (a set has 2)"});
    c.push_back({"csa: two sente kings and no gote king", Csa,
                 "P1 *  *  *  *  *  *  *  *  * \nP5 *  *  *  * +OU *  *  *  * \nP9 *  *  *  * +OU *  *  *  * \n+\n", 0,
                 0, 3, "sente has two kings"});
    c.push_back({"kif: two gote kings", Kif,
                 Sj("後手の持駒：なし\n  ９\n+--\n"
                    "| ・ ・ ・ ・v玉 ・ ・ ・ ・|一\n| ・ ・ ・ ・ ・ ・ ・ ・ ・|二\n"
                    "| ・ ・ ・ ・ ・ ・ ・ ・ ・|三\n| ・ ・ ・ ・v玉 ・ ・ ・ ・|四\n"
                    "| ・ ・ ・ ・ ・ ・ ・ ・ ・|五\n| ・ ・ ・ ・ ・ ・ ・ ・ ・|六\n"
                    "| ・ ・ ・ ・ ・ ・ ・ ・ ・|七\n| ・ ・ ・ ・ ・ ・ ・ ・ ・|八\n"
                    "| ・ ・ ・ ・ ・ ・ ・ ・ ・|九\n+--\n先手の持駒：なし\n先手番\n手数\n"),
                 0, 0, 1, "gote has two kings"});
    c.push_back({"csa: after the end nothing is read", Csa, "+\n%TORYO\n+7776FU\n", 1, 1});
    c.push_back({"csa: a P line of odd length", Csa, "P1-KY-K\n+\n", 1, 0});
    c.push_back({"csa: T with a huge number", Csa, "+\n+7776FU\nT99999999999999999999\n", 0, 0, 3,
                 "a move time of T99999999999999999999 is longer than a record keeps"});
    // QKR
    c.push_back({"qkr: only teban", Qkr, "<teban>gote</teban>\n", 1, 0});
    c.push_back({"qkr: a skip to the end of the file", Qkr, "[ never closed", 1, 0});
    c.push_back({"qkr: a $ skip to the end", Qkr, "<teban>sente</teban>$ open", 1, 0});
    c.push_back({"qkr: a # line at the end", Qkr, "# comment without a line end", 1, 0});
    c.push_back({"qkr: king in hand", Qkr, "\n<mochi-gote> OU 1 </mochi-gote>", 0, 0, 2,
                 "<mochi-gote> holds OU where a piece of a hand belongs"});
    c.push_back({"qkr: number outside a block", Qkr, "12", 0, 0, 1, "12 outside a block"});
    c.push_back({"qkr: piece outside a block", Qkr, "# FU\n[a\nb] FU", 0, 0, 3, "FU outside a block"});
    c.push_back({"qkr: stray words are skipped", Qkr, "hello <teban>sente</teban> world", 1, 0});
    c.push_back({"qkr: ban cut short", Qkr, "<ban> ky ke\n", 0, 0, 1, "the file ends inside <ban>"});
    c.push_back({"qkr: too many pawns in hand", Qkr, "<mochi-sente> FU 200 </mochi-sente>", 0, 0, 1,
                 "the position has 218 歩 (a set has 18)"});
    c.push_back({"qkr: a 300-byte word", Qkr, std::string(300, 'a'), 1, 0});
    c.push_back({"qkr: teban names no side", Qkr, "<teban>\nhi</teban>", 0, 0, 2,
                 "<teban> holds hi where sente or gote belongs"});
    c.push_back({"qkr: teban closed by another tag", Qkr, "<teban>gote</ban>", 0, 0, 1,
                 "<teban> holds </ban> where </teban> belongs"});
    c.push_back({"qkr: a hand piece without a count", Qkr, "<mochi-sente> FU KY 2 </mochi-sente>", 0, 0, 1,
                 "<mochi-sente> holds KY where a count belongs"});
    c.push_back({"qkr: a number on a square", Qkr, "<ban>\n -- -- 7", 0, 0, 2,
                 "<ban> holds 7 where the piece of ７一 belongs"});
    c.push_back({"qkr: ban not closed", Qkr,
                 "<ban>" +
                     [] {
                         std::string cells;
                         for (int i = 0; i < 81; ++i) cells += i % 9 ? " --" : "\n--";
                         return cells;
                     }() +
                     "\n<teban>",
                 0, 0, 11, "<ban> holds <teban> where </ban> belongs"});
    c.push_back({"qkr: unclosed teban", Qkr, "<teban>sente", 0, 0, 1, "the file ends inside <teban>"});
    // The record between the "$" marks, read as CSA lines on the blocks' position.
    const std::string Kifu = "<teban>sente</teban>\n$\n<kifu start=sente>\n";
    c.push_back({"qkr: moves, times and a result", Qkr, Kifu + "+7776FU,T5\n-3334FU,T0\n%TORYO\n</kifu>\n$\n", 1, 3});
    c.push_back({"qkr: a comment line is no move", Qkr, Kifu + "+7776FU,T5\n'%CHUDAN,'x\n</kifu>\n$\n", 1, 1});
    c.push_back({"qkr: a $ group without a record", Qkr, "$\n+7776FU\n$<teban>sente</teban>", 1, 0});
    c.push_back({"qkr: a piece that is not on the square", Qkr, Kifu + "+7776FU,T1\n-3334KA,T2\n</kifu>\n$\n", 0, 0, 5,
                 "-3334KA is no move of the position"});
    c.push_back({"qkr: a move the piece cannot make", Qkr, Kifu + "+7775FU\n</kifu>\n$\n", 0, 0, 4,
                 "+7775FU is no legal move of the position"});
    c.push_back({"qkr: a word that is no move line", Qkr, Kifu + "+7776FU\nhello\n</kifu>\n$\n", 0, 0, 5,
                 "hello is no move, result or time"});
    c.push_back({"qkr: a time before the first move", Qkr, Kifu + "T3\n+7776FU\n</kifu>\n$\n", 0, 0, 4,
                 "a move time before the first move"});
    c.push_back({"qkr: a move time too long", Qkr, Kifu + "+7776FU,T99999999999\n</kifu>\n$\n", 0, 0, 4,
                 "a move time of T99999999999 is longer than a record keeps"});
    // First version
    Banmen even;
    c.push_back({"ver1: empty", Ver1, "", 0, 0, 0, "the file ends inside its header (46 bytes)"});
    c.push_back({"ver1: header only", Ver1, std::string(46, '\0'), 0, 0, 0, "the file ends inside the stored board"});
    c.push_back({"ver1: n = total = 0", Ver1, Ver1File(0, 0, even, 0, 0, {}), 1, 0});
    c.push_back({"ver1: negative n", Ver1, Ver1File(0, 0, even, -1, 0, {}), 0, 0, 0,
                 "the count of moves before the stored board is -1"});
    c.push_back({"ver1: n above total", Ver1, Ver1File(0, 0, even, 2, 1, {}), 0, 0, 0,
                 "2 moves lead to the stored board, but the file has 1 move records"});
    c.push_back({"ver1: total beyond the file", Ver1, Ver1File(0, 0, even, 0, 1000000, {}), 0, 0, 0,
                 "the file ends inside move record 1 of 1000000"});
    c.push_back({"ver1: a move after the stored position", Ver1,
                 Ver1File(0, 0, even, 0, 1, {Rec(7, 7, 7, 6, 1, 0, 0, 0)}), 1, 1});
    c.push_back({"ver1: an illegal move after the stored position", Ver1,
                 Ver1File(0, 0, even, 0, 1, {Rec(7, 7, 7, 5, 1, 0, 0, 0)}), 0, 0, 0, "move record 1 is no legal move"});
    c.push_back({"ver1: coordinates off the board", Ver1, Ver1File(0, 0, even, 0, 1, {Rec(200, 7, 7, 6, 1, 0, 0, 0)}),
                 0, 0, 0, "move record 1 is no move"});
    c.push_back({"ver1: a bad piece code", Ver1, Ver1File(0, 0, even, 0, 1, {Rec(7, 7, 7, 6, 0x4d, 0, 0, 0)}), 0, 0, 0,
                 "move record 1 is no move"});
    c.push_back({"ver1: a result in the middle", Ver1,
                 Ver1File(0, 0, even, 0, 2, {Rec(0, 0, 0, 0, 8, 0, 0, 1), Rec(7, 7, 7, 6, 1, 0, 0, 0)}), 0, 0, 0,
                 "move record 1 is a result before the last record"});
    c.push_back({"ver1: a result at the end", Ver1,
                 Ver1File(0, 0, even, 0, 2, {Rec(7, 7, 7, 6, 1, 0, 0, 0), Rec(0, 0, 0, 0, 0x18, 0, 0, 9)}), 1, 2});
    Banmen bad_board;
    bad_board.square(5, 5) = 0x4d;
    c.push_back({"ver1: a board with a bad code", Ver1, Ver1File(0, 0, bad_board, 0, 0, {}), 0, 0, 0,
                 "the stored board holds the code 77 at ５五, no piece"});
    Banmen many;
    many.hand(0, Hi) = 200;
    c.push_back({"ver1: a hand of 200 rooks", Ver1, Ver1File(0, 0, many, 0, 0, {}), 0, 0, 0,
                 "the position has 202 飛 (a set has 2)"});
    // A stored move of an impossible shape undoes but cannot be replayed.
    Banmen after_jump;
    after_jump.square(7, 7) = 0;
    after_jump.square(7, 5) = Fu;
    after_jump.set_side(1);
    c.push_back({"ver1: a stored move that cannot be replayed", Ver1,
                 Ver1File(1, 0, after_jump, 1, 1, {Rec(7, 7, 7, 5, 1, 0, 0, 0)}), 0, 0, 0,
                 "move record 1 is no legal move"});
    // Undoing onto a square that is occupied.
    c.push_back({"ver1: an undo that does not fit the board", Ver1,
                 Ver1File(1, 0, even, 1, 1, {Rec(7, 7, 7, 6, 1, 0, 0, 0)}), 0, 0, 0,
                 "move record 1 does not lead to the stored board"});
    // The writers have no word for a king in a hand.
    Banmen king_in_hand;
    king_in_hand.square(5, 1) = 0;
    king_in_hand.hand(0, Ou) = 1;
    c.push_back({"ver1: a king in a hand", Ver1, Ver1File(0, 0, king_in_hand, 0, 0, {}), 0, 0, 0,
                 "the stored board has a king in a hand"});
    // Gote's rook takes sente's king.
    Banmen king_open;
    for (int r = 1; r <= 9; ++r)
        for (int f = 1; f <= 9; ++f) king_open.square(f, r) = 0;
    king_open.square(5, 1) = Ou + GoteBit;
    king_open.square(5, 5) = Hi + GoteBit;
    king_open.square(5, 9) = Ou;
    c.push_back({"ver1: a move that takes a king", Ver1,
                 Ver1File(1, 0, king_open, 0, 1, {Rec(5, 5, 5, 9, Hi + GoteBit, Ou, 0, 0)}), 0, 0, 0,
                 "move record 1 takes a king"});
    return c;
}

TEST(Readers, CraftedCases) {
    for (const Case& c : Cases()) {
        GameData g;
        Seed(g);
        RecordError error;
        const int r = RunReader(g, c.reader, c.bytes, &error);
        EXPECT_EQ(r, c.result) << c.what;
        if (r == 0) {
            ExpectUnchanged(g);
            EXPECT_EQ(error.line, c.line) << c.what;
            EXPECT_EQ(error.reason, c.reason) << c.what;
        } else {
            EXPECT_EQ(g.record().count() - 1, c.moves) << c.what;
            EXPECT_EQ(g.index(), g.record().count() - 1) << c.what;
        }
    }
}

// The load by file name passes the reader's reason on, and names its own.
TEST(Readers, LoadPassesTheReasonOn) {
    const std::string dir = rt::TempDir();
    {
        std::ofstream f(dir + "/bad.qkr", std::ios::binary);
        f << "<teban>sente</teban>\n\n<ban> FU";
    }
    const struct {
        std::string path;
        int line;
        const char* reason;
    } cases[] = {
        {dir + "/bad.qkr", 3, "the file ends inside <ban>"},
        {dir + "/bad.dat", 0, "cannot open the file: No such file or directory"},
        {dir + "/bad", 0, "the name ends in no record extension (kif, csa, qkr, dat or srs)"},
    };
    for (const auto& c : cases) {
        GameData g;
        Seed(g);
        RecordError error;
        int format = -1;
        EXPECT_EQ(g.Load(c.path.c_str(), &format, &error), 0) << c.path;
        EXPECT_EQ(error.line, c.line) << c.path;
        EXPECT_EQ(error.reason, c.reason) << c.path;
        ExpectUnchanged(g);
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}

TEST(Readers, EveryTruncationEndsCleanly) {
    const std::string dir = std::string(SR_SOURCE_DIR) + "/tests/";
    const struct {
        const char* path;
        Reader reader;
    } files[] = {
        {"records/fixtures/kyo_ochi_game.kif", Kif},
        {"records/fixtures/kyo_ochi_position.kif", Kif},
        {"records/fixtures/kyo_ochi_game.csa", Csa},
        {"records/fixtures/kyo_ochi_game.qkr", Qkr},
        {"fuzz/seeds/records_ver1_fuzz/start_three.srs", Ver1},
        {"fuzz/seeds/records_ver1_fuzz/stored_after_two.srs", Ver1},
    };
    for (const auto& f : files) {
        std::ifstream in(dir + f.path, std::ios::binary);
        const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(whole.empty()) << f.path;
        for (size_t n = 0; n <= whole.size(); ++n) {
            GameData g;
            Seed(g);
            const int r = RunReader(g, f.reader, whole.substr(0, n));
            if (r == 0) {
                ExpectUnchanged(g);
                continue;
            }
            // A record that loads is in step with its position.
            Banmen replay = g.StartPosition();
            ASSERT_EQ(RedoKifuMoves(replay, g.record().head(), g.record().count()), 1) << f.path << " " << n;
            EXPECT_EQ(replay, g.position()) << f.path << " " << n;
        }
        // A first-version file loads only when it is whole.
        if (f.reader == Ver1) {
            GameData g;
            EXPECT_EQ(RunReader(g, Ver1, whole.substr(0, whole.size() - 1)), 0) << f.path;
        }
    }
}

TEST(Readers, CsaNamesAndComputerPlayers) {
    GameData g;
    KifuMemoryInStream in("N+SRSHOGI-Lv3\nN-SRSHOGI-Lv9\n");
    ASSERT_EQ(g.ReadCsa(in), 1);
    EXPECT_EQ(g.player[0], 1);
    EXPECT_EQ(g.level[0], 3);
    EXPECT_EQ(g.player[1], 1);
    EXPECT_EQ(g.level[1], 0);
    EXPECT_EQ(g.name[0], "SRSHOGI-Lv3");
    // A "-" side line first gives gote to move.
    GameData h;
    KifuMemoryInStream in2("-\n");
    ASSERT_EQ(h.ReadCsa(in2), 1);
    EXPECT_EQ(h.position().side(), 1);
}

TEST(Readers, CsaPromotingCapture) {
    GameData g;
    KifuMemoryInStream in("+\n+7776FU\n-3334FU\n+2822UM\n+8822UM\n");
    ASSERT_EQ(g.ReadCsa(in), 1);
    ASSERT_EQ(g.record().count(), 4);
    const KifuMove& m = g.record().GetNode(3)->move;
    EXPECT_EQ(m.promote, 1);
    EXPECT_EQ(m.captured, 0x16);
    EXPECT_EQ(g.position().hand(0, Ka), 1);
}

TEST(Readers, QkrBlocks) {
    GameData g;
    KifuMemoryInStream in(
        "<ban>\n -- -- -- -- ou -- -- -- --\n -- -- -- -- -- -- -- -- --\n -- -- -- -- -- -- -- -- --\n"
        " -- -- -- -- KA* -- -- -- --\n -- -- -- -- -- -- -- -- --\n -- -- -- -- -- -- -- -- --\n"
        " -- -- -- -- -- -- -- -- --\n -- -- -- -- -- -- -- -- --\n -- -- -- -- OU -- -- -- --\n</ban>"
        "<mochi-sente> fu 3 </mochi-sente>");
    ASSERT_EQ(g.ReadQkr(in), 1);
    EXPECT_EQ(g.position().square(5, 4), Um);
    EXPECT_EQ(g.position().hand(0, Fu), 3);
}

TEST(Readers, EditedPositionSavedAsKifOpensAgain) {
    GameData g;
    g.clock = rt::FixedTime;
    g.position() = rt::Sfen("4k4/9/4P4/9/9/9/9/9/4K4 b 2G 1");
    g.position().FillKomaBox();
    g.position().DetectHandicap();
    ASSERT_EQ(g.position().code(), OtherPosition);
    KifuMemoryOutStream out;
    g.WriteKif(out, 1);
    GameData back;
    KifuMemoryInStream in(out.data());
    ASSERT_EQ(back.ReadKif(in), 1);
    EXPECT_EQ(ToSfen(back.position()), ToSfen(g.position()));
    EXPECT_EQ(back.position().code(), OtherPosition);
    // With moves after it too.
    GameData game;
    game.clock = rt::FixedTime;
    game.position() = g.position();
    rt::Play(game, "G*4b 5a6a 5c5b+");
    KifuMemoryOutStream out2;
    game.WriteKif(out2, 0);
    GameData back2;
    KifuMemoryInStream in2(out2.data());
    ASSERT_EQ(back2.ReadKif(in2), 1);
    EXPECT_EQ(back2.record().count(), 4);
    EXPECT_EQ(back2.position(), game.position());
}

TEST(Readers, CommonKifLayoutOfOtherSoftware) {
    const std::string kif =
        Sj("# ---- Kifu for Windows V7 棋譜ファイル ----\r\n"
           "開始日時：2020/01/01 10:00:00\r\n"
           "棋戦：テスト\r\n"
           "手合割：平手　　\r\n"
           "先手：先手の人\r\n"
           "後手：後手の人\r\n"
           "手数----指手---------消費時間--\r\n"
           "*対局開始\r\n"
           "   1 ７六歩(77)   ( 0:01/00:00:01)\r\n"
           "*コメント\r\n"
           "   2 ３四歩(33)   ( 0:02/00:00:02)\r\n"
           "   3 ２二角成(88) ( 0:03/00:00:04)\r\n"
           "   4 同　銀(31)   ( 0:04/00:00:06)\r\n"
           "   5 ４五角打\r\n"
           "   6 ４二王(51)\r\n"
           "   7 投了\r\n"
           "まで6手で後手の勝ち\r\n");
    GameData g;
    KifuMemoryInStream in(kif);
    ASSERT_EQ(g.ReadKif(in), 1);
    ASSERT_EQ(g.record().count(), 8);
    EXPECT_EQ(g.name[0], "先手の人");
    EXPECT_EQ(g.name[1], "後手の人");
    EXPECT_EQ(g.record().GetNode(4)->text, "△同　銀");
    EXPECT_EQ(g.record().GetNode(4)->seconds, 4);
    EXPECT_EQ(g.record().GetNode(6)->text, "△４二玉");
    EXPECT_EQ(g.record().tail()->move.type, NodeToryo);
    EXPECT_EQ(g.record().tail()->text, "▲投了");
}

// A first-version file saved at the end of a finished game stores the result
// as its last record, inside the moves before the stored position.
TEST(Readers, Ver1ResultAsTheLastStoredRecordIsKept) {
    Banmen after;
    KifuMove m;
    m.Set(7, 7, 7, 6, Fu, 0, 0, NodeMove);
    ASSERT_TRUE(after.DoMove(m, 1));
    struct {
        int n, total, nodes;
    } cases[] = {{2, 2, 2}, {1, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        std::vector<std::array<unsigned char, 16>> records = {Rec(7, 7, 7, 6, 1, 0, 0, 0, 12)};
        if (c.n == 2) records.push_back(Rec(0, 0, 0, 0, 0x18, 0, 0, 1, 3));
        GameData g;
        ASSERT_EQ(RunReader(g, Ver1, Ver1File(1, 0, after, c.n, c.total, records)), 1);
        ASSERT_EQ(g.record().count() - 1, c.nodes);
        EXPECT_EQ(g.record().GetNode(1)->seconds, 12);
        EXPECT_EQ(g.position(), after);
        EXPECT_EQ(g.index(), c.nodes);
        if (c.n == 2) {
            EXPECT_EQ(g.record().tail()->move.type, NodeToryo);
            EXPECT_EQ(g.record().tail()->text, "△投了");
            EXPECT_EQ(g.record().tail()->seconds, 3);
        }
    }
}

TEST(Readers, CrLfFilesReadLikeLfFiles) {
    for (const char* name : {"kyo_ochi_game.kif", "kyo_ochi_game.csa", "kyo_ochi_game.qkr"}) {
        std::ifstream f(std::string(SR_SOURCE_DIR) + "/tests/records/fixtures/" + name, std::ios::binary);
        const std::string lf((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        std::string crlf;
        for (char ch : lf) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
        GameData a, b;
        const char ext = std::strrchr(name, '.')[1];
        const Reader r = ext == 'k' ? Kif : ext == 'c' ? Csa : Qkr;
        ASSERT_EQ(RunReader(a, r, lf), 1) << name;
        ASSERT_EQ(RunReader(b, r, crlf), 1) << name;
        EXPECT_EQ(a.record().count(), b.record().count()) << name;
        EXPECT_EQ(a.position(), b.position()) << name;
        EXPECT_EQ(a.name[0], b.name[0]) << name;
    }
}

TEST(Readers, CsaJishogiCommentAndPositionAlone) {
    GameData g;
    KifuMemoryInStream in("+\n+7776FU\n'%CHUDAN,'持将棋\n-3334FU\n");
    ASSERT_EQ(g.ReadCsa(in), 1);
    EXPECT_EQ(g.record().count(), 3) << "a comment is no result";
    // A position written alone ends with the side line.
    GameData p;
    p.clock = rt::FixedTime;
    rt::Play(p, "7g7f");
    KifuMemoryOutStream out;
    p.WriteCsa(out, 1);
    const std::string& text = out.data();
    ASSERT_GE(text.size(), 3u);
    EXPECT_EQ(text.substr(text.size() - 3), "\n-\n");
    EXPECT_EQ(text.find("FU,T"), std::string::npos);
}

TEST(Readers, KifHandsWithKanaAndLoneLeadBytes) {
    Banmen b;
    ParseKifHands(Sj("先手の持駒：") + "\xb1" + Sj("歩二　角"), b, 0);
    EXPECT_EQ(b.hand(0, Fu), 2);
    EXPECT_EQ(b.hand(0, Ka), 1);
    Banmen c;
    ParseKifHands(Sj("先手の持駒：歩") + "\x81", c, 0);
    EXPECT_EQ(c.hand(0, Fu), 1);
    Banmen d;
    ParseKifHands(Sj("先手の持駒：") + "\x81", d, 0);
    EXPECT_EQ(d, Banmen());
    int kind = 0;
    EXPECT_EQ(ParseKifKoma("\x95", kind), 0);
    EXPECT_EQ(kind, -1);
    EXPECT_EQ(ParseKanjiDigit("\x88"), 0);
}

TEST(Streams, TrimLineEnd) {
    struct Case {
        std::string in, out;
        int result;
    };
    const Case cases[] = {
        {"abc \r\n", "abc", 1},      {"abc", "abc", 0},         {"", "", 0}, {"   ", "", 1},
        {Sj("ソ"), Sj("ソ"), 0},                                 // second byte 0x5c
        {Sj("表 "), Sj("表"), 1},    {"abc\x81", "abc\x81", 0},  // a lone lead byte at the end
        {"\xb1 ", "\xb1", 1},                                    // half-width kana is one byte
        {"\xb1\x20\x20", "\xb1", 1}, {"a\x7f", "a", 1},
    };
    for (const Case& c : cases) {
        char buf[64];
        std::strcpy(buf, c.in.c_str());
        EXPECT_EQ(TrimLineEnd(buf), c.result) << c.in;
        EXPECT_EQ(std::string(buf), c.out) << c.in;
    }
}

TEST(Streams, IntegersAndNullStream) {
    KifuMemoryInStream in(std::string("\x34\x12\x78\x56\x34\x12", 6));
    short s = 0;
    int i = 0;
    in.ReadInt16(s).ReadInt32(i);
    EXPECT_EQ(s, 0x1234);
    EXPECT_EQ(i, 0x12345678);
    KifuFileInStream never;
    EXPECT_EQ(never.IsEof(), 1);
    char buf[8];
    EXPECT_EQ(never.Read(buf, 8), 0);
    EXPECT_EQ(never.ReadLine(buf, 8), 0);
    KifuNullOutStream null;
    EXPECT_EQ(null.Write("0123456789", 10), 10);
}

TEST(Streams, Cp932) {
    EXPECT_EQ(Utf8ToCp932("▲７六歩"), std::string("\x81\xa3\x82\x56\x98\x5a\x95\xe0", 8));
    EXPECT_EQ(Cp932ToUtf8("\xb1"), "ｱ");
    EXPECT_EQ(Cp932Width("ｱ歩a"), 4);
    EXPECT_EQ(Utf8ToCp932("😀"), "?");
    EXPECT_EQ(Cp932ToUtf8("\x81"), "\xEF\xBF\xBD");
    // A cut never splits a character.
    EXPECT_EQ(Cp932Prefix(Sj("歩歩歩"), 5), Sj("歩歩"));
    EXPECT_EQ(Utf8LimitCp932(std::string(62, 'a') + "歩", 63), std::string(62, 'a'));
    GameData g;
    g.SetName(0, std::string(40, 'x') + "あいうえおかきくけこさしすせそ");
    EXPECT_EQ(Cp932Width(g.name[0]), 62);
}

}  // namespace
