// Static exchange evaluation on the attack records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/search/search.h"
#include "engine/board/board.h"
#include "engine/search/evaluate.h"
#include "engine/search/koukan.h"
#include "tests/common/engine_test_util.h"

namespace {

using srtest::FromSfen;

// Index in side's attacker list of (x, y) of the piece standing on (px, py).
int AttackerIndex(const Kyokumen& k, int side, int x, int y, int px, int py) {
    const EffectEntry& e = k.KikiAt(x, y);
    for (int i = 0; i < e.total[side]; ++i)
        if (e.attackers[side][i] == k.BanAt(px, py)) return i;
    ADD_FAILURE() << "no attacker on " << px << py;
    return 0;
}

class KoukanTest : public testing::Test {
protected:
    void SetUp() override { SearchResetAll(); }
    void TearDown() override { SearchResetAll(); }
};

struct ExchangeCase {
    const char* name;
    const char* sfen;
    int side;
    int x, y;    // target
    int px, py;  // first capturer
    int out;     // value after the first capture
    int result;
};

TEST_F(KoukanTest, TableOfExchanges) {
    const ExchangeCase cases[] = {
        // The rook takes a pawn defended by a gold: 78 + 91, then 78 + 91 - 830 - 1270.
        {"rook x pawn, gold recaptures", "8k/9/4g4/4p4/9/4R4/9/9/K8 b - 1", 0, 5, 4, 5, 6, 169, -1931},
        {"rook x undefended pawn", "8k/9/9/4p4/9/4R4/9/9/K8 b - 1", 0, 5, 4, 5, 6, 169, 169},
        // Pawn takes pawn defended by a gold, rook behind: pawn x, gold x, rook x (promotes? no: rank 4).
        {"pawn x pawn, gold, rook", "8k/9/4g4/4p4/4P4/9/9/4R4/K8 b - 1", 0, 5, 4, 5, 5, 78 + 91,
         /* r: 169, 169-78+690-690-91=0, 0+690+765-830+830=1455, stand */ 169},
        // Gote captures first: values from gote's side.
        {"gote pawn x undefended silver", "8k/9/9/9/4p4/4S4/9/9/K8 w - 1", 1, 5, 6, 5, 5, 620 + 680, 620 + 680},
        // A capture in the zone promotes: silver takes a gold on rank 3.
        {"silver x gold into the zone", "8k/9/4g4/4S4/9/9/9/9/K8 b - 1", 0, 5, 3, 5, 4, 690 + 765 - 620 + 690,
         690 + 765 - 620 + 690},
        // A rook already in the zone counts as a dragon before and after.
        {"rook in the zone", "8k/4g4/4R4/9/9/9/9/9/K8 b - 1", 0, 5, 2, 5, 3, 690 + 765, 690 + 765},
        // The king takes a defended pawn: the recapture costs the king.
        {"king x defended pawn", "8k/9/9/9/9/9/3s5/4p4/4K4 b - 1", 0, 5, 8, 5, 9, 169, 169 - 1000000},
    };
    for (const ExchangeCase& c : cases) {
        const Kyokumen k = FromSfen(c.sfen);
        const int victim = KomaNoOwner(k.CodeAt(c.x, c.y));
        int out = -12345;
        const int r =
            CalcKoukanValue(k, c.side, victim, c.x, c.y, AttackerIndex(k, c.side, c.x, c.y, c.px, c.py), &out);
        EXPECT_EQ(out, c.out) << c.name;
        EXPECT_EQ(r, c.result) << c.name;
    }
}

TEST_F(KoukanTest, FirstCapturerNotInTheListGivesZero) {
    // The rook is the only attacker; a caller that did not find its mover
    // passes a position outside the list and must not get the rook's value.
    const Kyokumen k = FromSfen("8k/9/9/4p4/9/4R4/9/9/K8 b - 1");
    int out = -12345;
    ASSERT_EQ(CalcKoukanValue(k, 0, KomaFU, 5, 4, 0, &out), 169);
    for (const int first : {1, -1, MaxAttackers, MaxAttackers + 5}) {
        out = -12345;
        EXPECT_EQ(CalcKoukanValue(k, 0, KomaFU, 5, 4, first, &out), 0) << first;
        EXPECT_EQ(out, -12345) << first;
    }
}

TEST_F(KoukanTest, KingVictimAndNoCapturer) {
    const Kyokumen k = FromSfen("9/9/4k4/9/9/4R4/9/9/K8 b - 1");
    int out = 0;
    EXPECT_EQ(CalcKoukanValue(k, 0, KomaOU, 5, 3, 0, &out), 1000000);
    EXPECT_EQ(out, 1000000);
    // No capturer at all: 0.
    const Kyokumen none = FromSfen("8k/9/9/4p4/9/9/9/9/K8 b - 1");
    EXPECT_EQ(CalcKoukanValue(none, 0, KomaFU, 5, 4, 0, &out), 0);
}

TEST_F(KoukanTest, Pins) {
    // Gote's silver takes the pawn on 4e; sente's rook on 4h would recapture
    // along the file, but it is pinned to the king on 5i by the bishop on 2f.
    const Kyokumen pinned = FromSfen("8k/9/9/5s3/5P3/7b1/9/5R3/4K4 w - 1");
    const int first = AttackerIndex(pinned, 1, 4, 5, 4, 4);
    EXPECT_EQ(CalcKoukanValue(pinned, 1, KomaFU, 4, 5, first, nullptr), 78 + 91);
    const Kyokumen free = FromSfen("8k/9/9/5s3/5P3/9/9/5R3/4K4 w b 1");
    EXPECT_EQ(CalcKoukanValue(free, 1, KomaFU, 4, 5, AttackerIndex(free, 1, 4, 5, 4, 4), nullptr),
              std::min(78 + 91, 78 + 91 - 620 + 830 - 830 - 680));
    // A rook pinned along its file by a lance still captures along the file...
    const Kyokumen lance = FromSfen("8k/9/4l4/9/9/9/4R4/9/4K4 b - 1");
    int out = 0;
    EXPECT_EQ(CalcKoukanValue(lance, 0, KomaKYOU, 5, 3, 0, &out), 420 + 400 - 830 + 1280);
    // ...but not off it.
    const Kyokumen side = FromSfen("8k/9/4l4/9/9/9/3pR4/9/4K4 b - 1");
    EXPECT_EQ(CalcKoukanValue(side, 0, KomaFU, 6, 7, AttackerIndex(side, 0, 6, 7, 5, 7), nullptr), 0);
    // A sente lance behind does not pin (it looks the other way).
    const Kyokumen own = FromSfen("8k/9/9/9/9/9/3pR4/9/4K4 b - 1");
    EXPECT_EQ(CalcKoukanValue(own, 0, KomaFU, 6, 7, 0, nullptr), 78 + 91);
}

TEST_F(KoukanTest, KingRelativeValuesInStageOne) {
    EvalStage = 1;
    // The gold on 5d (gote's) read from gote's tables; the rook keeps 830.
    const Kyokumen k = FromSfen("4k4/9/9/4g4/9/4R4/9/9/K8 b - 1");
    OwnKingTable[1][0][(4 - 1) + 8][0] = 500;  // gold 3 ranks from its king, same file
    int out = 0;
    EXPECT_EQ(CalcKoukanValue(k, 0, KomaKIN, 5, 4, 0, &out), 500 + 765);
    OwnKingTable[1][0][(4 - 1) + 8][0] = 0;
    EnemyKingTable[1][0][(9 - 4) + 8][4] = 444;  // sente king on 9i: dy 9 - 4, |dx| 4
    EXPECT_EQ(CalcKoukanValue(k, 0, KomaKIN, 5, 4, 0, &out), 444 + 765);
}

TEST_F(KoukanTest, DropValues) {
    const Kyokumen k = FromSfen("4k4/9/9/9/9/9/9/9/4K4 b R 1");
    const int outside = CalcUchiValue(k, 0, KomaHISHA, 1, 5);
    const int zone = CalcUchiValue(k, 0, KomaHISHA, 1, 3);
    EXPECT_EQ(outside, 830 - 1270);
    EXPECT_EQ(zone - outside, 440);
    const Kyokumen b = FromSfen("4k4/9/9/9/9/9/9/9/4K4 w b 1");
    EXPECT_EQ(CalcUchiValue(b, 1, KomaKAKU, 1, 8) - CalcUchiValue(b, 1, KomaKAKU, 1, 5), 1090 - 825);
    // A drop the opponent's pawn takes: the exchange is subtracted.
    const Kyokumen hit = FromSfen("4k4/9/9/4p4/9/9/9/9/4K4 b R 1");
    EXPECT_EQ(CalcUchiValue(hit, 0, KomaHISHA, 5, 5), 830 - 1270 - (830 + 1270));
    // A second pawn in hand: the piece leaving the hand is the second one.
    const Kyokumen pawns = FromSfen("4k4/9/9/9/9/9/9/9/4K4 b 2P 1");
    EXPECT_EQ(CalcUchiValue(pawns, 0, KomaFU, 5, 5), 78 - 81);
}

TEST_F(KoukanTest, MaxKoukanGain) {
    // Sente's pawn takes an undefended gold; a defended pawn is not worth the rook.
    const Kyokumen k = FromSfen("8k/9/2g6/2P6/9/4p4/4R4/9/K8 b - 1");
    Sashite s;
    std::memset(&s, 0, sizeof s);
    ASSERT_EQ(MaxKoukanGain(k, &s), 1);
    EXPECT_EQ(s.from_x, 7);
    EXPECT_EQ(s.from_y, 4);
    EXPECT_EQ(s.to_x, 7);
    EXPECT_EQ(s.to_y, 3);
    EXPECT_EQ(s.my_koma, KomaFU | KomaSENTE);
    EXPECT_EQ(s.his_koma, KomaKIN | KomaGOTE);
    EXPECT_EQ(s.his_number, k.BanAt(7, 3));
    EXPECT_EQ(s.my_number, k.BanAt(7, 4));
    EXPECT_EQ(s.promote, 1);
    // Nothing to win.
    const Kyokumen none = FromSfen("8k/9/9/4g4/4p4/9/4R4/9/K8 b - 1");
    EXPECT_EQ(MaxKoukanGain(none, &s), 0);
    // Gote to move takes sente's undefended silver with its pawn.
    const Kyokumen g = FromSfen("8k/9/9/9/4p4/4S4/9/9/K8 w - 1");
    ASSERT_EQ(MaxKoukanGain(g, &s), 1);
    EXPECT_EQ(s.to_x, 5);
    EXPECT_EQ(s.to_y, 6);
    EXPECT_EQ(s.promote, 0);
}

}  // namespace
