// Our KIF and CSA files read by two other programs (the tsshogi and
// json-kifu-format packages, run by node), and tsshogi's files read by ours.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <vector>

#include "record_test_util.h"
#include "records/cp932.h"

namespace {

// Exchanges game records and move texts with peer programs run by node, and compares the results
// as strings. The fixture makes sure the peers are installed and gives each test its own
// directory; the tests build shell commands, capture the output of peer.js and split it into
// lines. Two tests send the same table of games in opposite directions, one saving with our code
// and one loading with it. The third writes one line per sampled move, has the peer name them all
// in a single run, and matches the answers by index.
const std::string JsDir = std::string(SR_SOURCE_DIR) + "/tests/records/js";

// The output is read to end of file before pclose, so the child can finish writing before it is
// waited for. The status is -1 when popen fails and otherwise the raw wait status from pclose, not
// an exit code, so callers compare it with 0 only. popen catches standard output alone, which is
// why the commands add 2>&1 to get error messages into the failure text.
std::string RunCommand(const std::string& command, int* status) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) {
        *status = -1;
        return out;
    }
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    *status = pclose(p);
    return out;
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

class Interop : public ::testing::Test {
protected:
    void SetUp() override {
        // Installs the peers when node_modules lacks one of them.
        int status = 0;
        const std::string out = RunCommand(Quote(JsDir + "/install.sh") + " 2>&1", &status);
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against missing
        // peers.
        ASSERT_EQ(status, 0) << "the peer readers of tests/records/js/package.json did not install:\n" << out;
        dir_ = rt::TempDir();
    }
    void TearDown() override { std::system(("rm -rf " + Quote(dir_)).c_str()); }

    // A peer's reading of a file: start, moves, end, special.  command is
    // peer.js's reading command for that peer.
    std::map<std::string, std::string> PeerRead(const std::string& command, const std::string& path) {
        int status = 0;
        std::string out =
            RunCommand("cd " + Quote(JsDir) + " && node peer.js " + command + " " + Quote(path) + " 2>&1", &status);
        // ASSERT_EQ cannot be used in a function that returns a value, so a failing peer is
        // recorded here and the caller goes on with whatever was parsed.
        EXPECT_EQ(status, 0) << out;
        std::map<std::string, std::string> fields;
        size_t pos = 0;
        while (pos < out.size()) {
            size_t end = out.find('\n', pos);
            // A last line without a newline is still taken: end becomes the size, and pos then
            // passes it and ends the loop.
            if (end == std::string::npos) end = out.size();
            std::string line = out.substr(pos, end - pos);
            size_t sp = line.find(' ');
            // The first space splits key from value, so "moves 7g7f 3c3d" gives fields["moves"] =
            // "7g7f 3c3d". A line without a space is dropped, and a repeated key keeps its last
            // value.
            if (sp != std::string::npos) fields[line.substr(0, sp)] = line.substr(sp + 1);
            pos = end + 1;
        }
        return fields;
    }

    // An SFEN and a move list both contain spaces, so each is quoted to reach peer.js as one
    // argument.
    std::string PeerWrite(const std::string& format, const std::string& sfen, const std::string& moves) {
        int status = 0;
        std::string out = RunCommand("cd " + Quote(JsDir) + " && node peer.js write " + format + " " + Quote(sfen) +
                                         " " + Quote(moves) + " 2>&1",
                                     &status);
        EXPECT_EQ(status, 0) << out;
        return out;
    }

    std::string dir_;
};

// Cuts the last field of the SFEN, the move number: "4k4/9/9/9/9/9/9/9/4K4 b - 1" becomes the same
// text ending in "b -". Board, side to move and hands are still compared.
std::string Board3(const Banmen& b) {
    std::string s = ToSfen(b);
    return s.substr(0, s.rfind(' '));
}

std::string UsiMoves(const GameData& g) {
    std::string s;
    // Starts after the head node and skips nodes of other types, so a closing resignation adds
    // nothing and the result can be compared directly with Game::moves.
    for (const KifuNode* p = g.record().head()->next; p; p = p->next)
        if (p->move.type == NodeMove) s += (s.empty() ? "" : " ") + ToUsi(p->move);
    return s;
}

struct Game {
    const char* what;
    int handicap;      // used when sfen is empty
    const char* sfen;  // an edited start position, or ""
    const char* moves;
};

// The moves strings are both input and expected output, compared character by character. They need
// single spaces and the exact spelling ToUsi produces.
const Game Games[] = {
    {"even game with captures, promotions and drops", 0, "",
     "7g7f 3c3d 8h2b+ 3a2b B*4e 8c8d 4e3d 2b3c 3d2c+ 8d8e 2c1b 8e8f 1b1a 8f8g+ L*8h"},
    {"香落ち", KyoOchi, "", "3c3d 7g7f 2b8h+ 7i8h B*4e 8h7g 4e6g+"},
    {"二枚落ち", NimaiOchi, "", "5c5d 7g7f 5a5b 2g2f 6a6b 2f2e"},
    {"edited position with pieces in hand", 0, "4k4/9/4P4/9/9/9/9/9/4K4 b 2GN2p 1", "G*4b 5a6a N*7c 6a7b 5c5b+"},
    {"gote to move, knight and lance promotions", 0, "k8/9/9/9/4l4/9/6n2/9/4K3L w - 1", "5e5h+ 5i5h 3g4i+ 1i1a+"},
};

// The peers that read our files: peer.js's command and the peer's name of a
// resignation.
struct PeerReader {
    const char* name;
    const char* command;
    const char* resign;
};

const PeerReader PeerReaders[] = {
    {"tsshogi", "read", "resign"},
    {"json-kifu-format", "read-jkf", "TORYO"},
};

TEST_F(Interop, OurFilesOpenInThePeers) {
    for (const Game& game : Games) {
        for (const char* ext : {"kif", "csa"}) {
            GameData g;
            if (*game.sfen) {
                g.position() = rt::Sfen(game.sfen);
            } else {
                g.position().Init(game.handicap);
            }
            rt::Play(g, game.moves);
            KifuMove resign;
            // The piece field carries the colour of the side resigning: 8 for sente, 16 + 8 = 24
            // for gote. The first game has 15 moves from sente's start, so gote is to move and the
            // value is 24.
            resign.Set(0, 0, 0, 0, g.position().side() * 16 + 8, 0, 0, NodeToryo);
            g.record().Append(resign, g.position(), 0);
            g.GoToEnd();
            const std::string path = dir_ + "/game." + ext;
            int format = -1;
            ASSERT_EQ(g.Save(path.c_str(), 0, &format), 1) << game.what;
            for (const PeerReader& reader : PeerReaders) {
                SCOPED_TRACE(std::string(game.what) + " as " + ext + " read by " + reader.name);
                auto peer = PeerRead(reader.command, path);
                // A field the peer did not print reads as an empty string from the map, so it
                // shows up as a mismatch here.
                EXPECT_EQ(peer["start"], Board3(g.StartPosition()));
                EXPECT_EQ(peer["moves"], game.moves);
                EXPECT_EQ(peer["end"], Board3(g.position()));
                EXPECT_EQ(peer["special"], reader.resign);
            }
        }
    }
}

TEST_F(Interop, PeerFilesOpenInOurs) {
    for (const Game& game : Games) {
        Banmen start;
        if (*game.sfen) {
            start = rt::Sfen(game.sfen);
        } else {
            start.Init(game.handicap);
        }
        // Our own replay supplies the expected final position. The start is kept apart in its own
        // variable because want.position() moves on with the game.
        GameData want;
        want.position() = start;
        rt::Play(want, game.moves);
        for (const char* ext : {"kif", "csa"}) {
            SCOPED_TRACE(std::string(game.what) + " as " + ext);
            const std::string text = PeerWrite(ext, ToSfen(start), game.moves);
            const std::string path = dir_ + "/peer." + ext;
            {
                // The inner scope closes the stream, and so flushes the file, before Load opens
                // it.
                std::ofstream out(path, std::ios::binary);
                out << Utf8ToCp932(text);
            }
            GameData g;
            int format = -1;
            ASSERT_EQ(g.Load(path.c_str(), &format), 1) << text;
            EXPECT_EQ(UsiMoves(g), game.moves) << text;
            EXPECT_EQ(Board3(g.StartPosition()), Board3(start));
            EXPECT_EQ(Board3(g.position()), Board3(want.position()));
            // The count includes the head node, so 2 means at least one node follows it and tail()
            // below is not the head.
            ASSERT_GE(g.record().count(), 2);
            // UsiMoves leaves the resignation out, so it is checked separately.
            EXPECT_EQ(g.record().tail()->move.type, NodeToryo) << text;
        }
    }
}

// Every legal move of positions met in random games, with pieces in hand so
// that drops build clusters of golds, silvers and promoted pieces for both
// colours: our notation against the peer's, which follows the same rules for
// 左/右/直/上/寄/引, 打, 成 and 不成.  The previous move is not given, so "同"
// never applies.
TEST_F(Interop, MoveNotationAgreesWithThePeer) {
    struct Start {
        const char* sfen;
        int games, plies;
    };
    // The 60-ply starts supply variety, while those with one ply test just the moves of the given
    // position. In the first of these, golds on 6h, 4h, 6i and 4i can all reach 5h, so each needs
    // a different origin word.
    const Start starts[] = {
        {"lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1", 2, 60},
        {"4k4/9/9/9/9/9/9/9/4K4 b R2G2S2N2L9Pr2b2g2s2n2l9p 1", 2, 60},
        {"4k4/9/9/9/9/9/9/9/4K4 w RB4G4S2N2L9Pr2n2l9p 1", 2, 60},
        {"3gkg3/9/9/9/9/9/9/9/3GKG3 b R2S2N2L9PrBb2s2n2l9p 1", 2, 60},
        // Three and four pieces of a kind around one square, either colour.
        {"4k4/9/9/9/9/9/9/3G1G3/3GKG3 b - 1", 1, 1},
        {"3gkg3/3g1g3/9/9/9/9/9/9/4K4 w - 1", 1, 1},
        {"4k4/9/9/9/3S1S3/9/3S1S3/9/4K4 b - 1", 1, 1},
        {"4k4/9/3s1s3/9/3s1s3/9/9/9/4K4 w - 1", 1, 1},
        {"4k4/9/9/9/3+P+P+P3/3+S1+N3/4+L4/9/4K4 b - 1", 1, 1},
        {"4k4/9/4+l4/3+s1+n3/3+p+p+p3/9/9/9/4K4 w - 1", 1, 1},
        {"4k4/9/9/9/9/9/3+B+B4/9/4K4 b - 1", 1, 1},
        {"4k4/9/4+b+b3/9/9/9/9/9/4K4 w - 1", 1, 1},
        {"4k4/9/9/9/9/5+R3/4+R4/9/4K4 b - 1", 1, 1},
        {"4k4/9/4+r4/3+r5/9/9/9/9/4K4 w - 1", 1, 1},
        {"4k4/9/9/9/9/9/9/1R2R4/4K4 b - 1", 1, 1},
    };
    // The fixed seed repeats the same games and the same choice of drops on every run, so a
    // mismatch can be reproduced. An added or removed rng() call changes everything after it.
    std::mt19937 rng(20261219);
    std::string lines;
    std::vector<std::string> ours, where;
    for (const Start& start : starts) {
        for (int game = 0; game < start.games; ++game) {
            Banmen b = rt::Sfen(start.sfen);
            for (int ply = 0; ply < start.plies; ++ply) {
                KifuMove moves[MoveBufferSize] = {};
                const int n = b.GenerateMoves(moves);
                std::vector<KifuMove> legal;
                for (int i = 0; i < n; ++i) {
                    Banmen after = b;
                    // The side is taken from b, which has not moved, so the test asks whether the
                    // mover's own king is left in check.
                    if (after.DoMove(moves[i], 1) && !after.IsInCheck(b.side())) legal.push_back(moves[i]);
                }
                // Ends the game when no move is left, and also keeps the modulo by legal.size()
                // below from dividing by zero.
                if (legal.empty()) break;
                const std::string sfen = ToSfen(b);
                for (const KifuMove& m : legal) {
                    // Board moves all; of the many drops a few (the peer's
                    // reading of each line is the slow part).
                    if (m.IsDrop() && rng() % 8 != 0) continue;
                    std::string text;
                    b.MoveText(m, text, nullptr);
                    // ours, where and lines each gain one entry per sampled move, in the same
                    // order; the comparison by index depends on it. A tab separates the fields in
                    // lines because the SFEN itself contains spaces.
                    ours.push_back(text);
                    where.push_back(sfen + " " + ToUsi(m));
                    lines += sfen + "\t" + ToUsi(m) + "\n";
                }
                // The move played is drawn from all legal moves, including drops that were left
                // out of the sample.
                const KifuMove& pick = legal[rng() % legal.size()];
                ASSERT_TRUE(b.DoMove(pick, 1));
            }
        }
    }
    const std::string path = dir_ + "/moves.txt";
    {
        std::ofstream out(path, std::ios::binary);
        out << lines;
    }
    int status = 0;
    const std::string out =
        RunCommand("cd " + Quote(JsDir) + " && node peer.js notation " + Quote(path) + " 2>&1", &status);
    ASSERT_EQ(status, 0) << out.substr(0, 2000);
    std::vector<std::string> theirs;
    for (size_t pos = 0; pos < out.size();) {
        size_t end = out.find('\n', pos);
        if (end == std::string::npos) end = out.size();
        theirs.push_back(out.substr(pos, end - pos));
        pos = end + 1;
    }
    // Must stop the test on a difference, since theirs[i] is indexed below by the size of ours and
    // one extra or lost line would shift every later pair.
    ASSERT_EQ(theirs.size(), ours.size());
    const std::vector<std::string> words = {"左",   "右",   "直",   "上",   "寄",   "引",   "打",
                                            "不成", "左上", "右上", "左寄", "右寄", "左引", "右引"};
    std::map<std::string, int> seen;
    int mismatches = 0, ambiguous = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
        const std::string& t = theirs[i];
        bool any = false;
        for (const std::string& word : words)
            if (t.find(word) != std::string::npos) {
                // Words are counted by substring, so a text with 左上 raises 左, 上 and 左上 alike. 不成
                // is counted too but does not by itself make a move ambiguous.
                ++seen[word];
                any = any || word != "不成";
            }
        if (any) ++ambiguous;
        // All mismatches are counted, but only the first 20 are printed.
        if (ours[i] != t && ++mismatches <= 20) ADD_FAILURE() << where[i] << ": ours " << ours[i] << ", peer " << t;
    }
    EXPECT_EQ(mismatches, 0);
    // The sample must hold plenty of moves that need an origin word.
    EXPECT_GT(ambiguous, 500) << ours.size() << " moves";
    // Guards the sample itself: if a change to the starts or the seed left 右引, say, without a
    // single move, the notation could agree everywhere and that word would be untested.
    for (const std::string& word : words) EXPECT_GT(seen[word], 0) << word;
}

}  // namespace
