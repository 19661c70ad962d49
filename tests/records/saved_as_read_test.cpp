// What a reader accepts comes back unchanged when it is saved: the record
// read from a file, saved in KIF and in CSA and read again, has the same
// start position, moves and times.  What the writers could not give back
// is refused with its reason, or (a move that takes a king) is no move.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "record_test_util.h"
#include "records/cp932.h"

namespace {

struct Format {
    const char* name;
    int (GameData::*write)(KifuOutStream&, int) const;
    int (GameData::*read)(KifuInStream&, RecordError*);
};
const Format Formats[] = {
    {"kif", &GameData::WriteKif, &GameData::ReadKif},
    {"csa", &GameData::WriteCsa, &GameData::ReadCsa},
};

// The nodes after the head: a move in USI or a result's type, with its seconds.
std::vector<std::pair<std::string, int>> Nodes(const GameData& g) {
    std::vector<std::pair<std::string, int>> nodes;
    for (const KifuNode* p = g.record().head()->next; p; p = p->next)
        nodes.emplace_back(p->move.type == NodeMove ? ToUsi(p->move) : "result " + std::to_string(p->move.type),
                           p->seconds);
    return nodes;
}

// Reads text with the format's reader; 1 when it was accepted.
int Read(GameData& g, const Format& f, const std::string& text, RecordError* error = nullptr) {
    KifuMemoryInStream in(text);
    return (g.*f.read)(in, error);
}

// Saved in each format and read again, the game is the same game.
void ExpectSurvivesSave(const GameData& g) {
    for (const Format& f : Formats) {
        SCOPED_TRACE(f.name);
        KifuMemoryOutStream out;
        ASSERT_EQ((g.*f.write)(out, 0), 1);
        GameData back;
        RecordError error;
        ASSERT_EQ(Read(back, f, out.data(), &error), 1) << error.Text();
        EXPECT_EQ(back.StartPosition(), g.StartPosition());
        EXPECT_EQ(Nodes(back), Nodes(g));
        EXPECT_EQ(back.position(), g.position());
    }
}

std::string KifGame(const std::string& times) {
    return Utf8ToCp932("手合割：平手\n先手：a\n後手：b\n手数----指手---------消費時間--\n" + times);
}

TEST(SavedAsRead, KifMoveTimesUpToTheLongestKeptComeBack) {
    GameData g;
    ASSERT_EQ(Read(g, Formats[0],
                   KifGame("   1 ７六歩(77)   (35791394:07/596523:14:07)\n"
                           "   2 ３四歩(33)   (100:00/01:40:00)\n"
                           "   3 ２六歩(27)   ( 0:59/596523:15:06)\n")),
              1);
    const std::vector<std::pair<std::string, int>> read = {{"7g7f", INT_MAX}, {"3c3d", 6000}, {"2g2f", 59}};
    EXPECT_EQ(Nodes(g), read);
    ExpectSurvivesSave(g);
}

TEST(SavedAsRead, CsaMoveTimesUpToTheLongestKeptComeBack) {
    GameData g;
    ASSERT_EQ(Read(g, Formats[1], "+\n+7776FU,T2147483647\n-3334FU\nT6000\n"), 1);
    const std::vector<std::pair<std::string, int>> read = {{"7g7f", INT_MAX}, {"3c3d", 6000}};
    EXPECT_EQ(Nodes(g), read);
    ExpectSurvivesSave(g);
}

// A time no record keeps is refused, not cut to another time.
TEST(SavedAsRead, LongerMoveTimesAreRefused) {
    const struct {
        int format;
        std::string text;
        int line;
        const char* reason;
    } cases[] = {
        {0, KifGame("   1 ７六歩(77)   (1002222222:03/00:00:00)\n"), 5,
         "a move time of 1002222222 minutes is longer than a record keeps"},
        {0, KifGame("   1 ７六歩(77)   (35791394:08/00:00:00)\n"), 5,
         "a move time of 35791394 minutes is longer than a record keeps"},
        {0, KifGame("   1 ７六歩(77)   ( 0333333333333333333333:01/00:00:00)\n"), 5,
         "a move time of 03333333...3333 minutes is longer than a record keeps"},
        {1, "+\n+7776FU,T2147483648\n", 2, "a move time of T2147483648 is longer than a record keeps"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        GameData g;
        RecordError error;
        EXPECT_EQ(Read(g, Formats[c.format], c.text, &error), 0);
        EXPECT_EQ(error.line, c.line);
        EXPECT_EQ(error.reason, c.reason);
        EXPECT_EQ(g.record().count(), 1);
    }
    // On a move that ends the record anyway (here an illegal one) the time
    // is never read.
    GameData g;
    EXPECT_EQ(Read(g, Formats[0], KifGame("   1 ７五歩(77)   (1002222222:03/00:00:00)\n")), 1);
    EXPECT_EQ(g.record().count(), 1);
}

// Gote to move with sente's king open to the rook on 5e: the king's capture
// is no move (a king never goes into a hand, so the pieces would not add up
// and the start position would come back with another piece box).
const char* const KingOpen = "4k4/9/9/9/4r4/9/9/9/4K4 w - 1";

std::string PositionText(const Format& f) {
    GameData g;
    g.position() = rt::Sfen(KingOpen);
    g.position().DetectHandicap();
    KifuMemoryOutStream out;
    (g.*f.write)(out, 1);
    return out.data();
}

TEST(SavedAsRead, CsaPassesOverAMoveThatTakesAKing) {
    GameData g;
    ASSERT_EQ(Read(g, Formats[1], PositionText(Formats[1]) + "-5559HI\n-5554HI\n+5948OU\n"), 1);
    const std::vector<std::pair<std::string, int>> read = {{"5e5d", 0}, {"5i4h", 0}};
    EXPECT_EQ(Nodes(g), read);
    ExpectSurvivesSave(g);
}

TEST(SavedAsRead, KifEndsTheRecordAtAMoveThatTakesAKing) {
    GameData g;
    ASSERT_EQ(Read(g, Formats[0],
                   PositionText(Formats[0]) + Utf8ToCp932("   1 ５九飛(55)   ( 0:01/00:00:01)\n"
                                                          "   2 ４八玉(59)   ( 0:01/00:00:01)\n")),
              1);
    EXPECT_EQ(g.record().count(), 1);
    EXPECT_EQ(ToSfen(g.StartPosition()), KingOpen);
    ExpectSurvivesSave(g);
}

}  // namespace
