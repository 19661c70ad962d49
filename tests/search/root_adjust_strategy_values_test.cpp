// The strategy rules of the root adjustment by exact values: every entry of
// both sides' tables is checked, the changed ones against the rules worked
// out by hand, all others unchanged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/board/board.h"
#include "engine/search/evaluate.h"
#include "engine/search/root_adjust.h"
#include "engine/search/senkei.h"
#include "tests/common/engine_test_util.h"

namespace {

constexpr int Filled = 1000;  // every entry before the rules run

struct Change {
    int side, cls, x, y;
    int value;
    bool set;  // replaced by value, else value added
};

enum Cls { Rook = 0, Bishop = 1, Gold = 2, Silver = 3, Knight = 4, Lance = 5, Pawn = 6, King = 7 };

Change Add(int side, int cls, int x, int y, int v) { return {side, cls, x, y, v, false}; }
Change Set(int side, int cls, int x, int y, int v) { return {side, cls, x, y, v, true}; }

// Runs the rules of the two strategies on the position in stages 0 and 1 and
// compares every entry with the expected changes (applied in order).
void ExpectRules(const char* sfen, int sente, int gote, const std::vector<Change>& changes) {
    const Kyokumen k = srtest::FromSfen(sfen);
    for (int stage = 0; stage <= 1; ++stage) {
        SCOPED_TRACE("stage " + std::to_string(stage));
        static int want[2][SdbClassCount][10][10];
        for (int s = 0; s < 2; ++s)
            for (int c = 0; c < SdbClassCount; ++c)
                for (int x = 0; x < 10; ++x)
                    for (int y = 0; y < 10; ++y) SdbTable[s][c][x][y] = want[s][c][x][y] = Filled;
        for (const Change& ch : changes) {
            int& w = want[ch.side][ch.cls][ch.x][ch.y];
            w = ch.set ? ch.value : w + ch.value;
        }
        const int strategy[2] = {sente, gote};
        PrepareKingTables(k, stage, strategy);
        int wrong = 0;
        for (int s = 0; s < 2; ++s)
            for (int c = 0; c < SdbClassCount; ++c)
                for (int x = 1; x <= 9; ++x)
                    for (int y = 1; y <= 9; ++y)
                        if (SdbTable[s][c][x][y] != want[s][c][x][y] && ++wrong <= 8)
                            ADD_FAILURE() << "side " << s << " class " << c << " (" << x << ", " << y
                                          << "): " << SdbTable[s][c][x][y] - Filled << " from the fill, want "
                                          << want[s][c][x][y] - Filled;
        EXPECT_EQ(wrong, 0);
    }
}

const char* const Start = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";

}  // namespace

// 居矢倉 from the start: the bishop on 8h keeps the king off 7i (rule 2), the
// silver on 3i takes the rook from files 3..9 (rule 5), the pawn on 2g
// (rule 10) and on 3g (rule 13), and gote's pawns on its 8 file (rule 11).
TEST(RootAdjustStrategyValues, IyaguraFromTheStart) {
    std::vector<Change> c = {Add(0, King, 7, 9, -20)};
    for (int f = 3; f <= 9; ++f)
        for (int r = 4; r <= 9; ++r) c.push_back(Add(0, Rook, f, r, -20));
    c.push_back(Add(0, Silver, 4, 8, 3));
    c.push_back(Add(0, Bishop, 2, 6, -13));
    for (int r = 3; r <= 5; ++r) c.push_back(Add(1, Pawn, 8, r, -60));
    c.push_back(Add(0, Silver, 3, 6, -15));
    ExpectRules(Start, SenkeiIyagura, SenkeiNimaiochiUwate, c);
}

// 四間美濃 from the start, rule by rule.
TEST(RootAdjustStrategyValues, ShikenMinoFromTheStart) {
    std::vector<Change> c = {Add(0, Silver, 7, 7, -20)};  // 2: the bishop on 8h
    // 3: home(-5, -10, -10) with the rook on 2h, and the king on 3i.
    for (int f = 3; f <= 7; ++f) c.push_back(Set(0, Gold, f, 8, -5));
    c.push_back(Set(0, Silver, 3, 8, -5));
    c.push_back(Set(0, Silver, 4, 8, -10));
    for (int f = 3; f <= 6; ++f) c.push_back(Set(0, King, f, 8, -10));
    c.push_back(Set(0, King, 3, 9, -10));
    // 5: no silver on 3h, the silver on 3i: gold 3h and 4g -8.
    c.push_back(Add(0, Gold, 3, 8, -8));
    c.push_back(Add(0, Gold, 4, 7, -8));
    c.push_back(Add(0, Gold, 3, 8, -15));                               // 7: the king on 5i
    c.push_back(Add(0, Pawn, 2, 6, -10));                               // 9: the pawn on 3g
    for (int r = 1; r <= 5; ++r) c.push_back(Add(1, Pawn, 8, r, -10));  // 13
    c.push_back(Add(0, Pawn, 2, 5, -12));                               // 14: no silver on 2g
    for (int f = 1; f <= 9; ++f) c.push_back(Add(0, Pawn, f, 7, 5));    // 16: the rook on 2h
    ExpectRules(Start, SenkeiShikenMino, SenkeiNimaiochiUwate, c);
}

// いびあな from the start for sente, and for gote (the squares turned).
TEST(RootAdjustStrategyValues, IbianaForBothSides) {
    ExpectRules(Start, SenkeiIbiana, SenkeiNimaiochiUwate,
                {Add(0, Gold, 7, 9, -5), Add(0, Lance, 9, 8, -10), Add(0, Silver, 8, 8, -20), Add(0, Pawn, 5, 7, 8),
                 Add(0, Pawn, 5, 6, -8)});
    ExpectRules(Start, SenkeiNimaiochiUwate, SenkeiIbiana,
                {Add(1, Gold, 3, 1, -5), Add(1, Lance, 1, 2, -10), Add(1, Silver, 2, 2, -20), Add(1, Pawn, 5, 3, 8),
                 Add(1, Pawn, 5, 4, -8)});
    // The king in the corner on 9i (the lance on 9h): rules 1 and 2 only.
    ExpectRules("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/LB5R1/KNSG1GSNL b - 1", SenkeiIbiana, SenkeiNimaiochiUwate,
                {Add(0, Gold, 7, 9, -5), Add(0, Lance, 9, 8, -10)});
}

// 振飛車穴熊 from the start: gote's bishop on 2b keeps the lance rule off;
// without it the lance gets -6 on 9h and 9g.
TEST(RootAdjustStrategyValues, FuribishaAnaguma) {
    std::vector<Change> c = {Add(0, Silver, 7, 7, -20)};
    for (int f = 3; f <= 7; ++f) c.push_back(Set(0, Gold, f, 8, -5));
    c.push_back(Set(0, Silver, 3, 8, -5));
    c.push_back(Set(0, Silver, 4, 8, -10));
    for (int f = 3; f <= 6; ++f) c.push_back(Set(0, King, f, 8, -10));
    const std::vector<Change> tail = {Add(0, Gold, 3, 9, -5), Add(0, Lance, 1, 8, -10), Add(0, Silver, 2, 8, -20)};
    std::vector<Change> with_bishop = c;
    with_bishop.insert(with_bishop.end(), tail.begin(), tail.end());
    ExpectRules(Start, SenkeiFuribishaAnaguma, SenkeiNimaiochiUwate, with_bishop);
    c.push_back(Add(0, Lance, 9, 8, -6));
    c.push_back(Add(0, Lance, 9, 7, -6));
    c.insert(c.end(), tail.begin(), tail.end());
    ExpectRules("lnsgkgsnl/1r7/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b B 1", SenkeiFuribishaAnaguma,
                SenkeiNimaiochiUwate, c);
}

// 飛車落下手 with the king on 8h and gote's edge pawn on 9d.
TEST(RootAdjustStrategyValues, HishaochiShitate) {
    ExpectRules("lnsgkgsnl/7b1/1pppppppp/p8/9/9/PPPPPPPPP/1K5R1/LNSG1GSNL b B 1", SenkeiHishaochiShitate,
                SenkeiHishaochiUwate,
                {Add(0, Pawn, 9, 6, 20), Add(0, King, 7, 8, -7), Add(0, King, 8, 8, 20), Add(0, Gold, 5, 8, -5),
                 Add(0, Gold, 6, 8, 1), Add(0, Gold, 7, 8, 17), Add(0, Gold, 6, 7, 9)});
    // From the start neither rule applies.
    ExpectRules(Start, SenkeiHishaochiShitate, SenkeiHishaochiUwate, {});
}
