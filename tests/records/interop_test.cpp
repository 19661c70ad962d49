// Our KIF and CSA files read by another program (the tsshogi package, run by
// node), and that program's files read by ours.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sys/stat.h>

#include "record_test_util.h"
#include "records/cp932.h"

namespace {

const std::string kJsDir = std::string(SR_SOURCE_DIR) + "/tests/records/js";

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
        struct stat st;
        ASSERT_EQ(stat((kJsDir + "/node_modules/tsshogi").c_str(), &st), 0)
            << "tsshogi is not installed: run scripts/deps.sh (npm install in tests/records/js)";
        dir_ = rt::TempDir();
    }
    void TearDown() override { std::system(("rm -rf " + Quote(dir_)).c_str()); }

    // The peer's reading of a file: start, moves, end, special.
    std::map<std::string, std::string> PeerRead(const std::string& path) {
        int status = 0;
        std::string out = RunCommand("cd " + Quote(kJsDir) + " && node peer.js read " + Quote(path) + " 2>&1", &status);
        EXPECT_EQ(status, 0) << out;
        std::map<std::string, std::string> fields;
        size_t pos = 0;
        while (pos < out.size()) {
            size_t end = out.find('\n', pos);
            if (end == std::string::npos) end = out.size();
            std::string line = out.substr(pos, end - pos);
            size_t sp = line.find(' ');
            if (sp != std::string::npos) fields[line.substr(0, sp)] = line.substr(sp + 1);
            pos = end + 1;
        }
        return fields;
    }

    std::string PeerWrite(const std::string& format, const std::string& sfen, const std::string& moves) {
        int status = 0;
        std::string out = RunCommand("cd " + Quote(kJsDir) + " && node peer.js write " + format + " " + Quote(sfen) +
                                         " " + Quote(moves) + " 2>&1",
                                     &status);
        EXPECT_EQ(status, 0) << out;
        return out;
    }

    std::string dir_;
};

std::string Board3(const Banmen& b) {
    std::string s = ToSfen(b);
    return s.substr(0, s.rfind(' '));
}

std::string UsiMoves(const GameData& g) {
    std::string s;
    for (const KifuNode* p = g.record().head()->next; p; p = p->next)
        if (p->move.type == kNodeMove) s += (s.empty() ? "" : " ") + ToUsi(p->move);
    return s;
}

struct Game {
    const char* what;
    int handicap;         // used when sfen is empty
    const char* sfen;     // an edited start position, or ""
    const char* moves;
};

const Game kGames[] = {
    {"even game with captures, promotions and drops", 0, "",
     "7g7f 3c3d 8h2b+ 3a2b B*4e 8c8d 4e3d 2b3c 3d2c+ 8d8e 2c1b 8e8f 1b1a 8f8g+ L*8h"},
    {"香落ち", kKyoOchi, "", "3c3d 7g7f 2b8h+ 7i8h B*4e 8h7g 4e6g+"},
    {"二枚落ち", kNimaiOchi, "", "5c5d 7g7f 5a5b 2g2f 6a6b 2f2e"},
    {"edited position with pieces in hand", 0, "4k4/9/4P4/9/9/9/9/9/4K4 b 2GN2p 1",
     "G*4b 5a6a N*7c 6a7b 5c5b+"},
    {"gote to move, knight and lance promotions", 0, "k8/9/9/9/4l4/9/6n2/9/4K3L w - 1",
     "5e5h+ 5i5h 3g4i+ 1i1a+"},
};

TEST_F(Interop, OurFilesOpenInThePeer) {
    for (const Game& game : kGames) {
        for (const char* ext : {"kif", "csa"}) {
            GameData g;
            if (*game.sfen) {
                g.position() = rt::Sfen(game.sfen);
            } else {
                g.position().Init(game.handicap);
            }
            rt::Play(g, game.moves);
            KifuMove resign;
            resign.Set(0, 0, 0, 0, g.position().side() * 16 + 8, 0, 0, kNodeToryo);
            g.record().Append(resign, g.position(), 0);
            g.GoToEnd();
            const std::string path = dir_ + "/game." + ext;
            int format = -1;
            ASSERT_EQ(g.Save(path.c_str(), 0, &format), 1) << game.what;
            auto peer = PeerRead(path);
            SCOPED_TRACE(std::string(game.what) + " as " + ext);
            EXPECT_EQ(peer["start"], Board3(g.StartPosition()));
            EXPECT_EQ(peer["moves"], game.moves);
            EXPECT_EQ(peer["end"], Board3(g.position()));
            EXPECT_EQ(peer["special"], "resign");
        }
    }
}

TEST_F(Interop, PeerFilesOpenInOurs) {
    for (const Game& game : kGames) {
        Banmen start;
        if (*game.sfen) {
            start = rt::Sfen(game.sfen);
        } else {
            start.Init(game.handicap);
        }
        GameData want;
        want.position() = start;
        rt::Play(want, game.moves);
        for (const char* ext : {"kif", "csa"}) {
            SCOPED_TRACE(std::string(game.what) + " as " + ext);
            const std::string text = PeerWrite(ext, ToSfen(start), game.moves);
            const std::string path = dir_ + "/peer." + ext;
            {
                std::ofstream out(path, std::ios::binary);
                out << Utf8ToCp932(text);
            }
            GameData g;
            int format = -1;
            ASSERT_EQ(g.Load(path.c_str(), &format), 1) << text;
            EXPECT_EQ(UsiMoves(g), game.moves) << text;
            EXPECT_EQ(Board3(g.StartPosition()), Board3(start));
            EXPECT_EQ(Board3(g.position()), Board3(want.position()));
            ASSERT_GE(g.record().count(), 2);
            EXPECT_EQ(g.record().tail()->move.type, kNodeToryo) << text;
        }
    }
}

}  // namespace
