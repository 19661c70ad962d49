// The writers byte for byte against hand-written CP932 fixtures, and the
// readers on the same files.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "record_test_util.h"
#include "records/cp932.h"
#include "records/csa_format.h"
#include "records/kif_format.h"

namespace {

std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(SR_SOURCE_DIR) + "/tests/records/fixtures/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// 香落ち: 3c3d 7g7f 2b8h+ 7i8h(同銀) B*4e, then sente resigns.
void KyoOchiGame(GameData& g) {
    g.clock = rt::FixedTime;
    g.position().Init(KyoOchi);
    g.SetName(0, "下手さん");
    g.SetName(1, "上手さん");
    const char* moves[] = {"3c3d", "7g7f", "2b8h+", "7i8h", "B*4e"};
    const int seconds[] = {1, 2, 3, 4, 65};
    for (int i = 0; i < 5; ++i) {
        KifuMove m = rt::Usi(g.position(), moves[i]);
        g.record().Append(m, g.position(), seconds[i]);
        ASSERT_EQ(g.position().DoMove(m, 1), 1) << moves[i];
    }
    KifuMove resign;
    resign.Set(0, 0, 0, 0, g.position().side() * 16 + 8, 0, 0, NodeToryo);
    g.record().Append(resign, g.position(), 0);
    g.GoToEnd();
}

TEST(KifWriter, EvenGameOfTwoMoves) {
    GameData g;
    g.clock = rt::FixedTime;
    g.SetName(0, "Alice");
    g.SetName(1, "Bob");
    KifuMove m = rt::Usi(g.position(), "7g7f");
    g.record().Append(m, g.position(), 3);
    g.position().DoMove(m, 1);
    m = rt::Usi(g.position(), "3c3d");
    g.record().Append(m, g.position(), 5);
    g.position().DoMove(m, 1);
    g.GoToEnd();
    KifuMemoryOutStream out;
    EXPECT_EQ(g.WriteKif(out, 0), 1);
    EXPECT_EQ(out.data(), Fixture("even_two_moves.kif"));
}

TEST(KifWriter, HandicapGameWithCaptureDropAndResignation) {
    GameData g;
    KyoOchiGame(g);
    KifuMemoryOutStream out;
    EXPECT_EQ(g.WriteKif(out, 0), 1);
    EXPECT_EQ(out.data(), Fixture("kyo_ochi_game.kif"));
    // From the middle of the record the file still holds the whole game.
    g.GoTo(2);
    KifuMemoryOutStream mid;
    g.WriteKif(mid, 0);
    EXPECT_EQ(mid.data(), Fixture("kyo_ochi_game.kif"));
}

TEST(KifWriter, PositionAlone) {
    GameData g;
    KyoOchiGame(g);
    g.GoTo(5);
    KifuMemoryOutStream out;
    EXPECT_EQ(g.WriteKif(out, 1), 1);
    EXPECT_EQ(out.data(), Fixture("kyo_ochi_position.kif"));
}

// The lines that hold a side alone ("+" or "-").
int SideLines(const std::string& text) {
    int n = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) n += line == "+" || line == "-";
    return n;
}

TEST(CsaWriter, HandicapGame) {
    GameData g;
    KyoOchiGame(g);
    KifuMemoryOutStream out;
    EXPECT_EQ(g.WriteCsa(out, 0), 1);
    EXPECT_EQ(out.data(), Fixture("kyo_ochi_game.csa"));
}

// The position lines end with the side to move, and the moves follow them
// with no second side line, whoever moves first and whether or not there
// are moves.
TEST(CsaWriter, OneSideLine) {
    const struct {
        const char* sfen;
        const char* moves;
        const char* tail;  // what follows the P9 line (no hands here)
    } cases[] = {
        {"lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1", "7g7f 3c3d", "+\n+7776FU,T0\n-3334FU,T0\n"},
        {"lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1", "", "+\n"},
        {"k8/9/9/9/4l4/9/6n2/9/4K3L w - 1", "5e5h+", "-\n-5558NY,T0\n"},
    };
    for (const auto& c : cases) {
        for (int position_only : {0, 1}) {
            SCOPED_TRACE(std::string(c.sfen) + " " + c.moves + (position_only ? ", the position alone" : ""));
            GameData g;
            g.clock = rt::FixedTime;
            g.position() = rt::Sfen(c.sfen);
            rt::Play(g, c.moves);
            g.GoToStart();
            KifuMemoryOutStream out;
            ASSERT_EQ(g.WriteCsa(out, position_only), 1);
            const std::string& text = out.data();
            EXPECT_EQ(SideLines(text), 1) << text;
            const size_t p9 = text.find("\nP9");
            ASSERT_NE(p9, std::string::npos) << text;
            const std::string want = position_only ? std::string(c.tail, 2) : c.tail;
            EXPECT_EQ(text.substr(text.find('\n', p9 + 1) + 1), want);
        }
    }
}

TEST(QkrWriter, HandicapGame) {
    GameData g;
    KyoOchiGame(g);
    KifuMemoryOutStream out;
    EXPECT_EQ(g.WriteQkr(out, 0), 1);
    EXPECT_EQ(out.data(), Fixture("kyo_ochi_game.qkr"));
}

void ExpectSameGame(const GameData& a, const GameData& b, bool times) {
    ASSERT_EQ(a.record().count(), b.record().count());
    for (int i = 1; i < a.record().count(); ++i) {
        const KifuNode* x = a.record().GetNode(i);
        const KifuNode* y = b.record().GetNode(i);
        EXPECT_EQ(x->move, y->move) << i;
        EXPECT_EQ(x->text, y->text) << i;
        if (times) {
            EXPECT_EQ(x->seconds, y->seconds) << i;
        }
    }
    EXPECT_EQ(a.position(), b.position());
    EXPECT_EQ(a.name[0], b.name[0]);
    EXPECT_EQ(a.name[1], b.name[1]);
    EXPECT_EQ(a.index(), a.record().count() - 1);
}

TEST(KifReader, ReadsTheHandicapGameBack) {
    GameData want;
    KyoOchiGame(want);
    GameData g;
    KifuMemoryInStream in(Fixture("kyo_ochi_game.kif"));
    ASSERT_EQ(g.ReadKif(in), 1);
    ExpectSameGame(g, want, true);
    EXPECT_EQ(g.record().tail()->move.type, NodeToryo);
    EXPECT_EQ(g.record().tail()->text, "▲投了");
    EXPECT_EQ(g.position().code(), KyoOchi);
}

TEST(KifReader, ReadsThePositionAlone) {
    GameData want;
    KyoOchiGame(want);
    want.GoTo(5);
    GameData g;
    KifuMemoryInStream in(Fixture("kyo_ochi_position.kif"));
    ASSERT_EQ(g.ReadKif(in), 1);
    EXPECT_EQ(g.record().count(), 1);
    EXPECT_EQ(ToSfen(g.position()), ToSfen(want.position()));
}

// Files written before the writer dropped its second side line (the side
// of the first move, again, before the moves) read as the same game.
TEST(CsaReader, ReadsTheHandicapGameBackInBothForms) {
    GameData want;
    KyoOchiGame(want);
    const std::string text = Fixture("kyo_ochi_game.csa");
    const size_t moves = text.find("\n-3334FU") + 1;
    ASSERT_EQ(text.substr(moves - 3, 3), "\n-\n");
    const std::string older = text.substr(0, moves) + "-\n" + text.substr(moves);
    EXPECT_EQ(SideLines(text), 1);
    EXPECT_EQ(SideLines(older), 2);
    for (const std::string& file : {text, older}) {
        GameData g;
        KifuMemoryInStream in(file);
        ASSERT_EQ(g.ReadCsa(in), 1) << file;
        ExpectSameGame(g, want, true);
        EXPECT_EQ(g.record().tail()->move.type, NodeToryo);
        EXPECT_EQ(g.player[0], 0);
    }
}

// A name beginning with SRSHOGI-Lv is the computer's, at the level of the
// digit after it when that is 0 to 5.
TEST(CsaReader, ComputerPlayerNamesAndLevels) {
    const struct {
        const char* name;
        int player, level;
    } cases[] = {
        {"SRSHOGI-Lv0", 1, 0}, {"SRSHOGI-Lv3", 1, 3},  {"SRSHOGI-Lv5", 1, 5}, {"SRSHOGI-Lv6", 1, 0},
        {"SRSHOGI-Lv", 1, 0},  {"SRSHOGI-Lv5x", 1, 5}, {"SRSHOGI-L5", 0, 0},  {"Alice", 0, 0},
    };
    for (const auto& c : cases) {
        for (int side = 0; side < 2; ++side) {
            GameData g;
            KifuMemoryInStream in(std::string(side ? "N-" : "N+") + c.name + "\n");
            ASSERT_EQ(g.ReadCsa(in), 1) << c.name;
            EXPECT_EQ(g.player[side], c.player) << c.name << " " << side;
            EXPECT_EQ(g.level[side], c.level) << c.name << " " << side;
            EXPECT_EQ(g.name[side], c.name);
            EXPECT_EQ(g.player[1 - side], 0) << c.name << " " << side;
        }
    }
}

// Each node's move, type and seconds.
std::string Nodes(const GameData& g) {
    std::string s;
    for (const KifuNode* p = g.record().head()->next; p; p = p->next)
        s += (p->move.type == NodeMove ? ToUsi(p->move) : "type " + std::to_string(p->move.type)) + " " +
             std::to_string(p->seconds) + "\n";
    return s;
}

// The saved game comes back as the CSA file of the same game reads: its start
// position, every move with its seconds and the resignation; the names stay
// unread.
TEST(QkrReader, ReadsThePositionAndTheRecord) {
    GameData g;
    g.SetName(0, "old");
    KifuMemoryInStream in(Fixture("kyo_ochi_game.qkr"));
    ASSERT_EQ(g.ReadQkr(in), 1);
    EXPECT_EQ(Nodes(g), "3c3d 1\n7g7f 2\n2b8h+ 3\n7i8h 4\nB*4e 65\ntype " + std::to_string(NodeToryo) + " 0\n");
    EXPECT_EQ(g.name[0], "");
    EXPECT_EQ(g.name[1], "");
    Banmen want;
    want.Init(KyoOchi);
    EXPECT_EQ(ToSfen(g.StartPosition()), ToSfen(want));
    EXPECT_EQ(g.StartPosition().code(), 0) << "the reader does not detect the handicap";
    GameData csa;
    KifuMemoryInStream csa_in(Fixture("kyo_ochi_game.csa"));
    ASSERT_EQ(csa.ReadCsa(csa_in), 1);
    EXPECT_EQ(Nodes(g), Nodes(csa));
    EXPECT_EQ(g.index(), csa.index());
    EXPECT_EQ(ToSfen(g.position()), ToSfen(csa.position()));
}

// A king is no piece in hand.  The position has gote's king alone on the
// board, so that the count of kings does not refuse it first.
TEST(QkrReader, AKingInAHandFailsTheLoad) {
    GameData p;
    p.clock = rt::FixedTime;
    p.position() = rt::Sfen("4k4/9/9/9/9/9/9/9/9 b Rr 1");
    KifuMemoryOutStream out;
    ASSERT_EQ(p.WriteQkr(out, 1), 1);
    const std::string text = out.data();
    for (const char* hand : {"<mochi-sente> HI 1", "<mochi-gote> HI 1"}) {
        const size_t at = text.find(hand);
        ASSERT_NE(at, std::string::npos) << text;
        GameData g;
        KifuMemoryInStream rook(text);
        ASSERT_EQ(g.ReadQkr(rook), 1) << "with rooks in hand the file loads";
        const std::string king =
            text.substr(0, at + std::strlen(hand) - 4) + "OU 1" + text.substr(at + std::strlen(hand));
        GameData h;
        h.SetName(0, "keep");
        KifuMemoryInStream in(king);
        EXPECT_EQ(h.ReadQkr(in), 0) << king;
        EXPECT_EQ(h.name[0], "keep");
        EXPECT_EQ(h.position(), HirateBanmen());
    }
}

TEST(KifWriter, HandCountsAndResultWords) {
    GameData g;
    g.clock = rt::FixedTime;
    g.position() = rt::Sfen("4k4/9/9/9/9/9/9/9/4K4 b R10P 1");
    g.position().hand(1, Fu) = 8;  // 18 pawns in all
    KifuMemoryOutStream out;
    g.WriteKif(out, 1);
    const std::string text = Cp932ToUtf8(out.data());
    EXPECT_NE(text.find("下手の持駒：飛一　歩十　\n"), std::string::npos) << text;
    EXPECT_NE(text.find("上手の持駒：歩八　\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("手合割"), std::string::npos) << "an edited position has no handicap line";

    g.position().hand(0, Fu) = 18;
    g.position().hand(1, Fu) = 0;
    KifuMemoryOutStream out18;
    g.WriteKif(out18, 1);
    EXPECT_NE(Cp932ToUtf8(out18.data()).find("歩十八　"), std::string::npos);

    // 先手連続王手による千日手 is written 千日手 and read back as type 11.
    GameData r;
    r.clock = rt::FixedTime;
    KifuMove m = rt::Usi(r.position(), "7g7f");
    r.record().Append(m, r.position(), 0);
    r.position().DoMove(m, 1);
    KifuMove rep;
    rep.Set(0, 0, 0, 0, 0, 0, 0, NodeSenteOute);
    r.record().Append(rep, r.position(), 0);
    r.GoToEnd();
    KifuMemoryOutStream kif;
    r.WriteKif(kif, 0);
    EXPECT_NE(Cp932ToUtf8(kif.data()).find("   2 千日手       ( 0:00/00:00:00)"), std::string::npos);
    GameData back;
    KifuMemoryInStream in(kif.data());
    ASSERT_EQ(back.ReadKif(in), 1);
    ASSERT_EQ(back.record().count(), 3);
    EXPECT_EQ(back.record().tail()->move.type, NodeSennichite);
}

// A game that ends in 詰み (and a 待った node) gets no numbered line of its
// own: the numbered lines are the moves.
TEST(KifWriter, TsumiAndMattaNodesGetNoNumberedLine) {
    for (int type : {NodeTsumi, NodeMatta}) {
        SCOPED_TRACE(type);
        GameData g;
        g.clock = rt::FixedTime;
        rt::Play(g, "7g7f 3c3d 8h2b+");
        KifuMove end;
        end.Set(0, 0, 0, 0, g.position().side() * 16 + 8, 0, 0, type);
        g.record().Append(end, g.position(), 0);
        g.GoToEnd();
        KifuMemoryOutStream out;
        ASSERT_EQ(g.WriteKif(out, 0), 1);
        const std::string text = Cp932ToUtf8(out.data());
        const size_t moves = text.find("手数----");
        ASSERT_NE(moves, std::string::npos) << text;
        std::istringstream in(text.substr(text.find('\n', moves) + 1));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        // Three numbered lines and the closing empty line.
        ASSERT_EQ(lines.size(), 4u) << text;
        EXPECT_EQ(lines[3], "");
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(lines[static_cast<size_t>(i)].substr(0, 5), "   " + std::to_string(i + 1) + " ");
        EXPECT_EQ(text.find(type == NodeTsumi ? "詰み" : "待った"), std::string::npos) << text;
    }
}

TEST(CsaWriter, ResultLines) {
    struct Case {
        int type, side;
        const char* line;
    };
    const Case cases[] = {
        {NodeChudan, 0, "%CHUDAN\n"},
        {NodeToryo, 1, "%TORYO\n"},
        {NodeTimeUp, 1, "%CHUDAN,'後手 時間切れ\n"},
        {NodeFoulLose, 0, "%CHUDAN,'先手 反則負け\n"},
        {NodeFoulWin, 0, "%CHUDAN,'先手 反則勝ち\n"},
        {NodeLose, 1, "%CHUDAN,'後手 負け\n"},
        {NodeWin, 0, "%CHUDAN,'先手 勝ち\n"},
        {NodeSennichite, 0, "%SENNICHITE,'引き分け\n"},
        {NodeJishogi, 0, "'%CHUDAN,'持将棋\n"},
        {NodeSenteOute, 0, "%SENNICHITE,'後手勝ち\n"},
        {NodeGoteOute, 0, "%SENNICHITE,'先手勝ち\n"},
        {NodeMatta, 0, ""},
        {NodeTsumi, 0, ""},
    };
    for (const Case& c : cases) {
        KifuNode n;
        n.move.Set(0, 0, 0, 0, c.side * 16 + 8, 0, 0, c.type);
        EXPECT_EQ(CsaNodeLine(n), c.line) << c.type;
    }
}

}  // namespace
