// The game block: defaults, copy, navigation, the first-version reader and
// the load and save dispatch with its failure handling.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdlib>
#include <vector>
#include <fstream>
#include <iterator>

#include "record_test_util.h"

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

TEST(GameData, Defaults) {
    GameData g;
    EXPECT_EQ(g.record().count(), 1);
    EXPECT_EQ(g.position(), HirateBanmen());
    EXPECT_EQ(g.index(), 0);
    EXPECT_EQ(g.node(), g.record().head());
    EXPECT_EQ(g.replay_speed, 500);
    EXPECT_EQ(g.book_size, 3);
    EXPECT_EQ(g.max_level, 4);
    const int sound[7] = {1, 1, 0, 1, 1, 1, 1};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(g.sound[i], sound[i]);
    EXPECT_EQ(g.dojo_rank[0], -1);
    EXPECT_EQ(g.dojo_rank[2], 0);
    EXPECT_EQ(g.file_name(), nullptr);
    EXPECT_EQ(GameData::MateMemoryFor(39), 8);
    EXPECT_EQ(GameData::MateMemoryFor(128), 96);
    EXPECT_GE(g.mate_memory, 8);
}

TEST(GameData, Navigation) {
    GameData g;
    rt::Play(g, "7g7f 3c3d 2g2f 8c8d");
    const Banmen end = g.position();
    EXPECT_EQ(g.StepForward(), 0);
    EXPECT_EQ(g.position(), end);
    EXPECT_EQ(g.GoTo(4), 0) << "already there";
    EXPECT_EQ(g.StepBack(), 1);
    EXPECT_EQ(g.index(), 3);
    EXPECT_EQ(g.node(), g.record().GetNode(3));
    EXPECT_EQ(g.GoToStart(), 1);
    EXPECT_EQ(g.position(), HirateBanmen());
    EXPECT_EQ(g.StepBack(), 0);
    EXPECT_EQ(g.GoTo(-1), 0);
    EXPECT_EQ(g.GoTo(5), 0);
    EXPECT_EQ(g.GoTo(4), 1);
    EXPECT_EQ(g.position(), end);
    g.GoToStart();
    EXPECT_EQ(g.GoToEnd(), 1);
    EXPECT_EQ(g.position(), end);
    EXPECT_EQ(g.GoTo(2), 1);
    EXPECT_EQ(ToSfen(g.position()), "lnsgkgsnl/1r5b1/pppppp1pp/6p2/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL b - 1");
    EXPECT_EQ(ToSfen(g.StartPosition()), ToSfen(HirateBanmen()));
}

TEST(GameData, CopyForPrinting) {
    GameData g;
    g.SetFileName("/x/game.kif");
    g.player[0] = 1;
    g.level[0] = 3;
    g.player[1] = 0;
    g.level[1] = 2;
    g.SetName(0, "先手");
    g.dojo_rank[0] = 5;
    rt::Play(g, "7g7f 3c3d");
    g.GoTo(1);
    GameData c(g);
    EXPECT_EQ(*c.file_name(), "/x/game.kif");
    EXPECT_EQ(c.player[0], 1);
    EXPECT_EQ(c.level[0], 3);
    EXPECT_EQ(c.player[1], 0);
    EXPECT_EQ(c.level[1], 2);
    EXPECT_EQ(c.name[0], "先手");
    EXPECT_EQ(c.dojo_rank[0], 0) << "dojo ranks are not copied";
    EXPECT_EQ(c.index(), 1);
    EXPECT_EQ(c.node(), c.record().GetNode(1));
    EXPECT_NE(c.node(), g.node());
    EXPECT_EQ(c.position(), g.position());
}

std::array<unsigned char, 16> Rec(const KifuMove& m, int result, int secs) {
    std::array<unsigned char, 16> r{};
    r[0] = m.from_file;
    r[1] = m.from_rank;
    r[2] = m.to_file;
    r[3] = m.to_rank;
    r[4] = m.piece;
    r[5] = m.captured;
    r[6] = m.promote;
    r[7] = static_cast<unsigned char>(result);
    r[8] = static_cast<unsigned char>(secs);
    return r;
}

using Ver1Records = std::vector<std::array<unsigned char, 16>>;
using Ver1Players = std::array<int, 4>;  // the player words of sente and gote, then their levels

// A first-version file: the stored position, the count of the records that
// lead to it and all the records.
std::string Ver1File(const Banmen& stored, int before, const Ver1Records& recs, const Ver1Players& players = {}) {
    std::string f(32, 'H');
    auto u16 = [&](int v) {
        f += static_cast<char>(v & 0xff);
        f += static_cast<char>(v >> 8);
    };
    auto u32 = [&](int v) {
        for (int i = 0; i < 4; ++i) f += static_cast<char>((static_cast<unsigned>(v) >> (8 * i)) & 0xff);
    };
    for (int word : players) u16(word);
    u16(0);
    u16(stored.side());
    u16(0);
    f.append(reinterpret_cast<const char*>(stored.board()), BoardBytes);
    u32(before);
    f += std::string(8, '\0');
    u32(static_cast<int>(recs.size()));
    for (const auto& r : recs) f.append(reinterpret_cast<const char*>(r.data()), 16);
    return f;
}

// A result record of code 9 or 1 (piece byte: the king of its side).
std::array<unsigned char, 16> ResultRec(int code, int side) {
    std::array<unsigned char, 16> r = Rec(KifuMove{}, code, 0);
    r[4] = static_cast<unsigned char>(side * GoteBit + Ou);
    return r;
}

TEST(Ver1Reader, StoredPositionAfterTenOfFifteenMoves) {
    const char* usi = "7g7f 3c3d 2g2f 8c8d 2f2e 8d8e 6i7h 4a3b 2e2d 2c2d 2h2d 8e8f 8g8f 8b8f 2d3d";
    Banmen b;
    std::vector<std::array<unsigned char, 16>> recs;
    Banmen stored;
    int i = 0;
    for (const std::string& u : rt::Split(usi)) {
        KifuMove m = rt::Usi(b, u);
        recs.push_back(Rec(m, 0, i + 1));
        ASSERT_EQ(b.DoMove(m, 1), 1);
        if (++i == 10) stored = b;
    }
    recs.push_back(Rec(KifuMove{}, 1, 7));  // gote resigns
    recs.back()[4] = 0x18;
    const Ver1Players players = {0, 5, 0, 4};

    GameData g;
    KifuMemoryInStream in(Ver1File(stored, 10, recs, players));
    ASSERT_EQ(g.ReadVer1(in), 1);
    EXPECT_EQ(g.record().count(), 17);
    EXPECT_EQ(g.position(), b) << "the shown position is the end of the record";
    EXPECT_EQ(ToSfen(g.StartPosition()), ToSfen(HirateBanmen()));
    EXPECT_EQ(g.record().GetNode(4)->seconds, 4);
    EXPECT_EQ(g.record().tail()->move.type, NodeToryo);
    EXPECT_EQ(g.record().tail()->text, "△投了");
    EXPECT_EQ(g.player[0], 0);
    EXPECT_EQ(g.player[1], 1);
    EXPECT_EQ(g.level[1], 4);
    EXPECT_EQ(g.name[0], "人間");
    EXPECT_EQ(g.name[1], "翠嶺将棋");
}

// Result code 9 is a repetition by checks, lost by the side of its piece
// byte.
TEST(Ver1Reader, RepetitionByChecksTakesTheSideOfItsPiece) {
    const Banmen even;
    const KifuMove first = rt::Usi(even, "7g7f");
    for (int side = 0; side < 2; ++side) {
        GameData g;
        KifuMemoryInStream in(Ver1File(even, 0, {Rec(first, 0, 1), ResultRec(9, side)}));
        ASSERT_EQ(g.ReadVer1(in), 1) << side;
        ASSERT_EQ(g.record().count(), 3);
        EXPECT_EQ(g.record().tail()->move.type, side ? NodeGoteOute : NodeSenteOute) << side;
    }
}

// A result record is the last of the file: one before the last fails the
// load, among the records that lead to the stored position and among those
// after it alike.  The same records with the result last load.
TEST(Ver1Reader, AResultBeforeTheLastRecordFailsTheLoad) {
    const Banmen even;
    const KifuMove first = rt::Usi(even, "7g7f");
    Banmen after = even;
    ASSERT_EQ(after.DoMove(first, 1), 1);
    for (int code : {1, 9}) {
        const struct {
            const Banmen* stored;
            int before;
        } places[] = {{&after, 2}, {&even, 0}};
        for (const auto& place : places) {
            SCOPED_TRACE(std::to_string(code) +
                         ", records before the stored position: " + std::to_string(place.before));
            GameData g;
            g.SetName(0, "keep");
            KifuMemoryInStream bad(Ver1File(*place.stored, place.before, {ResultRec(code, 0), Rec(first, 0, 1)}));
            EXPECT_EQ(g.ReadVer1(bad), 0);
            EXPECT_EQ(g.name[0], "keep");
            EXPECT_EQ(g.record().count(), 1);
            KifuMemoryInStream good(
                Ver1File(*place.stored, place.before == 2 ? 1 : 0, {Rec(first, 0, 1), ResultRec(code, 1)}));
            EXPECT_EQ(g.ReadVer1(good), 1);
            EXPECT_EQ(g.record().count(), 3);
        }
    }
}

TEST(Dispatch, ExtensionsAndFormats) {
    const std::string dir = rt::TempDir();
    GameData g;
    g.clock = rt::FixedTime;
    rt::Play(g, "7g7f 3c3d");
    int format = -1;
    EXPECT_EQ(g.Save((dir + "/game.KIF").c_str(), 0, &format), 1);
    EXPECT_EQ(format, FormatKif);
    EXPECT_EQ(g.Save((dir + "/a.b.csa").c_str(), 0, &format), 1);
    EXPECT_EQ(format, FormatCsa);
    EXPECT_EQ(g.Save((dir + "/p.qkr").c_str(), 1, &format), 1);
    EXPECT_EQ(format, FormatQkr);
    format = -1;
    EXPECT_EQ(g.Save((dir + "/x.srs").c_str(), 0, &format), 0);
    EXPECT_EQ(g.Save((dir + "/x.dat").c_str(), 0, &format), 0);
    EXPECT_EQ(format, -1);
    EXPECT_NE(access((dir + "/x.srs").c_str(), F_OK), 0);
    EXPECT_NE(access((dir + "/x.dat").c_str(), F_OK), 0);

    GameData r;
    EXPECT_EQ(r.Load((dir + "/game.KIF").c_str(), &format), 1);
    EXPECT_EQ(format, FormatKif);
    EXPECT_EQ(r.record().count(), 3);
    EXPECT_EQ(r.Load((dir + "/a.b.csa").c_str(), &format), 1);
    EXPECT_EQ(format, FormatCsa);
    EXPECT_EQ(r.record().count(), 3);
    // x.dat is read as QKR.
    WriteAll(dir + "/x.dat", ReadAll(dir + "/p.qkr"));
    EXPECT_EQ(r.Load((dir + "/x.dat").c_str(), &format), 1);
    EXPECT_EQ(format, FormatQkr);
    EXPECT_EQ(r.position(), g.position());
    format = -1;
    EXPECT_EQ(r.Load((dir + "/x.kifu").c_str(), &format), 0);
    EXPECT_EQ(r.Load((dir + "/x").c_str(), &format), 0);
    EXPECT_EQ(r.Load((dir + "/missing.kif").c_str(), &format), 0);
    EXPECT_EQ(format, -1);
    // Nothing but the saved files is left in the folder.
    EXPECT_EQ(system(("test $(ls " + dir + " | wc -l) -eq 4").c_str()), 0);
    system(("rm -rf " + dir).c_str());
}

TEST(Dispatch, UnwritableFolderFails) {
    GameData g;
    int format = -1;
    EXPECT_EQ(g.Save("/nonexistent-folder/x/game.kif", 0, &format), 0);
    // A folder that is a file.
    const std::string dir = rt::TempDir();
    WriteAll(dir + "/file", "x");
    EXPECT_EQ(g.Save((dir + "/file/game.kif").c_str(), 0, &format), 0);
    system(("rm -rf " + dir).c_str());
}

TEST(Dispatch, FullDiskLeavesTheOldFileIntact) {
    const std::string dir = rt::TempDir();
    const std::string path = dir + "/game.kif";
    const std::string old(5000, 'o');
    WriteAll(path, old);
    // In a child process, limit the file size so that the save runs out of
    // room part way, as on a full disk.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit lim = {200, 200};
        setrlimit(RLIMIT_FSIZE, &lim);
        GameData g;
        g.clock = rt::FixedTime;
        rt::Play(g, "7g7f 3c3d 2g2f 8c8d");
        int format = -1;
        _exit(g.Save(path.c_str(), 0, &format) == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save reported success";
    EXPECT_EQ(ReadAll(path), old);
    EXPECT_EQ(system(("test $(ls " + dir + " | wc -l) -eq 1").c_str()), 0) << "the temporary file was left";
    system(("rm -rf " + dir).c_str());
}

TEST(Dispatch, WriterReportsAFailingDisk) {
    GameData g;
    rt::Play(g, "7g7f");
    KifuFileOutStream out;
    ASSERT_EQ(out.Open("/dev/full"), 1);
    // The buffered bytes fail when they are flushed.
    g.WriteKif(out, 0);
    EXPECT_FALSE(out.Close());
    EXPECT_TRUE(out.HasError());
}

}  // namespace
