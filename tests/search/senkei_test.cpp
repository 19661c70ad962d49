// Strategy names and the strategy choice.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "engine/board/board.h"
#include "engine/search/senkei.h"
#include "tests/common/engine_test_util.h"

namespace {

using srtest::FromSfen;

TEST(Senkei, Names) {
    EXPECT_STREQ(SenkeiName(0), "未決定");
    EXPECT_STREQ(SenkeiName(1), "居矢倉");
    EXPECT_STREQ(SenkeiName(12), "２枚落上手");
    EXPECT_STREQ(SenkeiName(18), "右玉");
    EXPECT_STREQ(SenkeiName(19), "?");
    EXPECT_STREQ(SenkeiName(-1), "?");
}

// The enum names the strategies in the order of the name table, with the
// numbers the data files store.
TEST(Senkei, EnumFollowsTheNameTable) {
    const struct {
        int senkei, number;
        const char* name;
    } cases[] = {
        {SenkeiMikettei, 0, "未決定"},
        {SenkeiIyagura, 1, "居矢倉"},
        {SenkeiKakugawari, 2, "角換わり"},
        {SenkeiShikenMino, 3, "四間美濃"},
        {SenkeiSemeMukaibisha, 4, "攻向飛車"},
        {SenkeiFunagakoiKyusen, 5, "舟囲い急戦"},
        {SenkeiAifuriKinmusou, 6, "相振金無双"},
        {SenkeiHidariMino, 7, "ひだり美濃"},
        {SenkeiIbiana, 8, "いびあな"},
        {SenkeiFuribishaAnaguma, 9, "振飛車穴熊"},
        {SenkeiNakazumai, 10, "中住まい"},
        {SenkeiSujichigaiKaku, 11, "筋違い角"},
        {SenkeiNimaiochiUwate, 12, "２枚落上手"},
        {SenkeiNimaiochiShitate, 13, "２枚落下手"},
        {SenkeiHishaochiUwate, 14, "飛車落上手"},
        {SenkeiHishaochiShitate, 15, "飛車落下手"},
        {SenkeiKakuochiUwate, 16, "角落上手"},
        {SenkeiRikisenNakabisha, 17, "力戦中飛車"},
        {SenkeiMigigyoku, 18, "右玉"},
    };
    ASSERT_EQ(int(std::size(cases)), SenkeiCount);
    for (const auto& c : cases) {
        EXPECT_EQ(c.senkei, c.number) << c.name;
        EXPECT_STREQ(SenkeiName(c.senkei), c.name);
    }
    // Bit k of a strategy set stands for strategy k + 1.
    EXPECT_EQ(SenkeiBit(SenkeiIyagura), 1);
    EXPECT_EQ(SenkeiBit(SenkeiMigigyoku), 1 << 17);
    int all = 0;
    for (int st = SenkeiFirstBit; st <= SenkeiLastBit; ++st) all |= SenkeiBit(st);
    EXPECT_EQ(all, SenkeiAllBits);
}

struct PickCase {
    const char* name;
    const char* sfen;
    int book_bits;
    int current;
    int mask;
    int expected;
};

TEST(SelectSenkei, TableOfCases) {
    const char* two_piece_b = "lnsgkgsnl/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";
    const char* two_piece_w = "lnsgkgsnl/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1";
    const char* rook_b = "lnsgkgsnl/7b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";
    const char* rook_w = "lnsgkgsnl/7b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1";
    const char* rook_lance_b = "lnsgkgsn1/7b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";
    const PickCase cases[] = {
        {"12 kept", "startpos", SenkeiAllBits, SenkeiNimaiochiUwate, SenkeiAllBits, SenkeiNimaiochiUwate},
        {"13 kept", "4k4/9/9/9/9/9/9/9/4K4 b - 1", 0, SenkeiNimaiochiShitate, SenkeiAllBits, SenkeiNimaiochiShitate},
        {"two-piece sente", two_piece_b, SenkeiAllBits, 0, SenkeiAllBits, SenkeiNimaiochiShitate},
        {"two-piece gote", two_piece_w, SenkeiAllBits, 0, SenkeiAllBits, SenkeiNimaiochiUwate},
        {"rook handicap sente", rook_b, SenkeiAllBits, 0, SenkeiAllBits, SenkeiHishaochiShitate},
        {"rook handicap gote", rook_w, SenkeiAllBits, 0, SenkeiAllBits, SenkeiHishaochiUwate},
        {"rook-lance handicap sente", rook_lance_b, SenkeiAllBits, 0, SenkeiAllBits, SenkeiIyagura},
        // Book bits without bit 2 that name a handicap strategy.
        {"book 14", "startpos", SenkeiBit(SenkeiHishaochiUwate), 0, SenkeiAllBits, SenkeiHishaochiUwate},
        {"book 12 and 16", "startpos", SenkeiBit(SenkeiNimaiochiUwate) | SenkeiBit(SenkeiKakuochiUwate), 0,
         SenkeiAllBits, SenkeiNimaiochiUwate},
        // Book bits 0: strategy 0.
        {"book none", "startpos", 0, 0, SenkeiAllBits, SenkeiMikettei},
        // A single book strategy inside the mask.
        {"book single", "startpos", SenkeiBit(SenkeiFunagakoiKyusen), 0, SenkeiAllBits, SenkeiFunagakoiKyusen},
        // Outside the mask: falls back to the book's own strategies.
        {"book outside mask", "startpos", 1 << 2 | 1 << 5, 0, 1 << 0, 0 /* drawn, checked below */},
        // Current strategies other than 0, 1, 3, 9 are kept.
        {"keeps 7", "startpos", SenkeiAllBits, SenkeiHidariMino, SenkeiAllBits, SenkeiHidariMino},
        {"keeps 3", "startpos", SenkeiAllBits, SenkeiShikenMino, SenkeiAllBits, SenkeiShikenMino},
        // Start position, no book: both rooks at home -> 1.
        {"board start", "startpos", SenkeiAllBits, 0, SenkeiAllBits, SenkeiIyagura},
        {"board start gote", "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1", SenkeiAllBits, 0,
         SenkeiAllBits, SenkeiIyagura},
        // Both bishops in hand, rooks at home -> 2.
        {"bishops traded", "lnsgkgsnl/1r7/ppppppppp/9/9/9/PPPPPPPPP/7R1/LNSGKGSNL b Bb 1", SenkeiAllBits, 0,
         SenkeiAllBits, SenkeiKakugawari},
        {"current 1, bishops traded", "lnsgkgsnl/1r7/ppppppppp/9/9/9/PPPPPPPPP/7R1/LNSGKGSNL b Bb 1", SenkeiAllBits,
         SenkeiIyagura, SenkeiAllBits, SenkeiKakugawari},
        {"current 1, no yagura", "startpos", SenkeiAllBits, SenkeiIyagura, SenkeiAllBits, SenkeiIyagura},
        // No rook on the board -> 10.
        {"no rook", "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B7/LNSGKGSNL b R 1", SenkeiAllBits, 0, SenkeiAllBits,
         SenkeiNakazumai},
        // Current 3 with the opponent's rook away and the own mino: 6.
        {"current 3 to 6", "lnsgkgsnl/6r2/ppppppppp/9/9/9/PPPPPPPPP/1B3R3/LNSGKGSNL b - 1", SenkeiAllBits,
         SenkeiShikenMino, SenkeiAllBits, SenkeiAifuriKinmusou},
    };
    for (const PickCase& c : cases) {
        if (std::string(c.name) == "book outside mask") continue;
        SetRandomSeed(12345);
        const Kyokumen k = FromSfen(c.sfen);
        EXPECT_EQ(SelectSenkei(k, c.book_bits, c.current, c.mask), c.expected) << c.name;
    }
}

TEST(SelectSenkei, BookChoiceDrawsAmongMaskedStrategies) {
    const Kyokumen k = FromSfen("startpos");
    // Strategies 3 and 6 in the book, mask allows only 1: both come up.
    int seen3 = 0, seen6 = 0;
    for (unsigned seed = 1; seed <= 200; ++seed) {
        SetRandomSeed(seed);
        const int st = SelectSenkei(k, (1 << 2) | (1 << 5) | (1 << 1), 0, 1 << 0);
        // bits contain bit 2 but not bit 0, so the book choice runs; nothing
        // is inside the mask, so any of 2, 3, 6 may come.
        EXPECT_TRUE(st == 2 || st == 3 || st == 6) << st;
        seen3 += st == 3;
        seen6 += st == 6;
    }
    EXPECT_GT(seen3, 0);
    EXPECT_GT(seen6, 0);
    // With the mask meeting the book, only the common strategies come up.
    for (unsigned seed = 1; seed <= 100; ++seed) {
        SetRandomSeed(seed);
        const int st = SelectSenkei(k, (1 << 2) | (1 << 5) | (1 << 7), 0, (1 << 5) | (1 << 7));
        EXPECT_TRUE(st == 6 || st == 8) << st;
    }
    // The r-th strategy: r = (NextRandom() & 0xFFFF) % n.
    SetRandomSeed(777);
    std::uint32_t r = NextRandom();
    SetRandomSeed(777);
    const int st = SelectSenkei(k, (1 << 2) | (1 << 5) | (1 << 7), 0, SenkeiAllBits);
    const int options[3] = {3, 6, 8};
    EXPECT_EQ(st, options[(r & 0xFFFF) % 3]);
    // Book bits with bits 0 and 2 skip the draw and read the board.
    SetRandomSeed(5);
    EXPECT_EQ(SelectSenkei(k, 1 | 4, 0, SenkeiAllBits), 1);
    EXPECT_EQ(RandomState, 5u);
}

TEST(SelectSenkei, RangingRookDraws) {
    // Sente's rook on 6h (away from the king's side), gote's at home.
    const Kyokumen k = FromSfen("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B1R5/LNSGKGSNL b - 1");
    EXPECT_EQ(RookPlacementClass(k, 0), 1);
    EXPECT_EQ(RookPlacementClass(k, 1), 0);
    for (unsigned seed = 1; seed <= 50; ++seed) {
        SetRandomSeed(seed);
        const unsigned r = NextRandom() % 5u;
        SetRandomSeed(seed);
        const int expected = r == 3 ? SenkeiFuribishaAnaguma : (r == 4 ? SenkeiSemeMukaibisha : SenkeiShikenMino);
        EXPECT_EQ(SelectSenkei(k, SenkeiAllBits, 0, SenkeiAllBits), expected);
    }
    // Both rooks away: one draw, then 6.
    const Kyokumen both = FromSfen("lnsgkgsnl/6r1b/ppppppppp/9/9/9/PPPPPPPPP/1B1R5/LNSGKGSNL b - 1");
    SetRandomSeed(9);
    EXPECT_EQ(SelectSenkei(both, SenkeiAllBits, 0, SenkeiAllBits), SenkeiAifuriKinmusou);
    SetRandomSeed(9);
    NextRandom();
    const std::uint32_t after_one = RandomState;
    SetRandomSeed(9);
    SelectSenkei(both, SenkeiAllBits, 0, SenkeiAllBits);
    EXPECT_EQ(RandomState, after_one);
}

TEST(SelectSenkei, StaticRookAgainstRangingRook) {
    // Gote's rook away from its king (to gote's left), sente at home.
    const char* base = "lnsgkgsnl/5r1b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";
    EXPECT_EQ(RookPlacementClass(FromSfen(base), 1), 1);
    // Silver on 7h -> 7.
    EXPECT_EQ(SelectSenkei(FromSfen("lnsgkgsnl/5r1b1/ppppppppp/9/9/9/PPPPPPPPP/1BS4R1/LN1GKGSNL b - 1"), SenkeiAllBits,
                           0, SenkeiAllBits),
              SenkeiHidariMino);
    // Two silvers on 6h, 4h and 5g: count 2 -> 5.
    EXPECT_EQ(SelectSenkei(FromSfen("lnsgkgsnl/5r1b1/ppppppppp/9/9/9/PPPPPPPPP/1B1S1S1R1/LN1GKG1NL b - 1"),
                           SenkeiAllBits, 0, SenkeiAllBits),
              SenkeiFunagakoiKyusen);
    for (unsigned seed = 1; seed <= 30; ++seed) {
        SetRandomSeed(seed);
        const unsigned r = NextRandom() % 3u;
        SetRandomSeed(seed);
        EXPECT_EQ(SelectSenkei(FromSfen(base), SenkeiAllBits, 0, SenkeiAllBits),
                  r == 1 ? SenkeiIbiana : (r == 2 ? SenkeiHidariMino : SenkeiFunagakoiKyusen));
    }
}

// Rook-and-lance handicap with gote to move: the rule gives 14 for gote as
// for the plain rook handicap (sente would take 1).
TEST(SelectSenkei, RookLanceHandicapForGote) {
    const char* rook_lance_w = "lnsgkgsn1/7b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1";
    SetRandomSeed(1);
    EXPECT_EQ(SelectSenkei(FromSfen(rook_lance_w), SenkeiAllBits, 0, SenkeiAllBits), SenkeiHishaochiUwate);
    // A bishop missing as well: the two-piece rule comes first.
    const char* three_w = "lnsgkgsn1/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1";
    EXPECT_EQ(SelectSenkei(FromSfen(three_w), SenkeiAllBits, 0, SenkeiAllBits), SenkeiNimaiochiUwate);
    const char* three_b = "lnsgkgsn1/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";
    EXPECT_EQ(SelectSenkei(FromSfen(three_b), SenkeiAllBits, 0, SenkeiAllBits), SenkeiNimaiochiShitate);
}

TEST(RookPlacementClass, CentralRook) {
    // Sente's rook on file 5 with the king on (5, 9): central.
    EXPECT_EQ(RookPlacementClass(FromSfen("4k4/9/9/9/9/9/9/4R4/4K4 b - 1"), 0), 2);
    // Gote's king on (5, 1) with its rook on file 5: home side.
    EXPECT_EQ(RookPlacementClass(FromSfen("4k4/4r4/9/9/9/9/9/9/4K4 b - 1"), 1), 0);
    // A king moved to files 1..4: a rook on file 5 is central, beyond the king away.
    EXPECT_EQ(RookPlacementClass(FromSfen("4k4/9/9/9/9/9/9/4R4/6K2 b - 1"), 0), 2);
    EXPECT_EQ(RookPlacementClass(FromSfen("4k4/9/9/9/9/9/9/8R/6K2 b - 1"), 0), 0);
    EXPECT_EQ(RookPlacementClass(FromSfen("4k4/9/9/9/9/9/9/5R3/6K2 b - 1"), 0), 1);
    // A king on files 6..9: 0 whatever the rook.
    EXPECT_EQ(RookPlacementClass(FromSfen("4k4/9/9/9/9/9/9/R8/2K6 b - 1"), 0), 0);
    EXPECT_EQ(RookPlacementClass(FromSfen("4k4/9/9/9/9/9/9/4R4/2K6 b - 1"), 0), 0);
    // Rooks in hand do not count.
    EXPECT_EQ(RookPlacementClass(FromSfen("4k4/9/9/9/9/9/9/9/4K4 b R 1"), 0), 0);
}

}  // namespace
