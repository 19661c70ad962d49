// Saved files: every writer on a disk that fails reports it, and the files
// the dispatch writes are the hand-written fixtures byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "record_test_util.h"

namespace {

// Checks saving from two sides. One test plays a short game and sends it straight through each
// format's writer to a device that refuses data. The other builds games move by move, saves them
// by file name and compares the bytes. Both replace the clock with a fixed one, so nothing in the
// output depends on when the tests run.
TEST(SavedFiles, EveryWriterOnAFullDiskReportsFailure) {
    GameData g;
    g.clock = rt::FixedTime;
    rt::Play(g, "7g7f 3c3d 8h2b+ 3a2b");
    for (int format = 0; format < 3; ++format) {
        SCOPED_TRACE(format);
        KifuFileOutStream out;
        // On Linux /dev/full opens normally and fails writes with ENOSPC, so Open must succeed and
        // the error must show by Close.
        ASSERT_EQ(out.Open("/dev/full"), 1);
        if (format == 0) g.WriteKif(out, 0);
        if (format == 1) g.WriteCsa(out, 0);
        if (format == 2) g.WriteQkr(out, 0);
        EXPECT_FALSE(out.Close());
        EXPECT_TRUE(out.HasError());
    }
}

// Saved through the dispatch, the files on disk are the hand-written
// fixtures byte for byte.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Two unreadable files would compare equal as empty strings; this expectation still fails the
    // test then.
    EXPECT_TRUE(in.good()) << path;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(SavedFiles, OnDiskTheyAreTheFixtures) {
    const std::string fixtures = std::string(SR_SOURCE_DIR) + "/tests/records/fixtures/";
    const std::string dir = rt::TempDir();
    GameData even;
    even.clock = rt::FixedTime;
    even.SetName(0, "Alice");
    even.SetName(1, "Bob");
    const char* moves[] = {"7g7f", "3c3d"};
    const int secs[] = {3, 5};
    for (int i = 0; i < 2; ++i) {
        KifuMove m = rt::Usi(even.position(), moves[i]);
        // Append takes the position before the move, so it must come ahead of DoMove.
        even.record().Append(m, even.position(), secs[i]);
        ASSERT_EQ(even.position().DoMove(m, 1), 1);
    }
    even.GoToEnd();
    int format = -1;
    ASSERT_EQ(even.Save((dir + "/even.kif").c_str(), 0, &format), 1);
    EXPECT_EQ(ReadFile(dir + "/even.kif"), ReadFile(fixtures + "even_two_moves.kif"));

    GameData kyo;
    kyo.clock = rt::FixedTime;
    kyo.position().Init(KyoOchi);
    kyo.SetName(0, "下手さん");
    kyo.SetName(1, "上手さん");
    const char* kmoves[] = {"3c3d", "7g7f", "2b8h+", "7i8h", "B*4e"};
    const int ksecs[] = {1, 2, 3, 4, 65};
    for (int i = 0; i < 5; ++i) {
        KifuMove m = rt::Usi(kyo.position(), kmoves[i]);
        kyo.record().Append(m, kyo.position(), ksecs[i]);
        ASSERT_EQ(kyo.position().DoMove(m, 1), 1);
    }
    KifuMove resign;
    // The side sits above the low four bits: side 0 gives 8, side 1 gives 24.
    resign.Set(0, 0, 0, 0, kyo.position().side() * 16 + 8, 0, 0, NodeToryo);
    kyo.record().Append(resign, kyo.position(), 0);
    kyo.GoToEnd();
    for (const char* ext : {"kif", "csa", "qkr"}) {
        SCOPED_TRACE(ext);
        const std::string path = dir + "/kyo." + ext;
        ASSERT_EQ(kyo.Save(path.c_str(), 0, &format), 1);
        EXPECT_EQ(ReadFile(path), ReadFile(fixtures + "kyo_ochi_game." + ext));
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
