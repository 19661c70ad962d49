// Rules of the search groundwork that each have a case of their own: the
// piece code of a stored move, the exchange-offer test for both colours, the
// attacker index behind the root list's exchange values, and the lance's
// promoting-only capture on its second-last rank in the search evasions.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/search/koukan.h"
#include "engine/search/search_evasion.h"
#include "engine/search/search_shared.h"
#include "tests/search/search_groundwork_util.h"
#include "tests/search/stage_test_util.h"

using groundwork::FromSfen;
using groundwork::MoveRecord;
using groundwork::Usi;
using stagetest::RotatedUsi;
using stagetest::Turned;

namespace {

class SearchGroundworkRulesTest : public testing::Test {
protected:
    void SetUp() override {
        SearchResetAll();
        EvalStage = 0;
        ClearLine();
    }
    void TearDown() override {
        ClearLine();
        SearchResetAll();
    }
    static void ClearLine() {
        Sashite none{};
        none.from_x = -1;
        none.to_x = -1;
        for (int p = 0; p < SearchLineSize; ++p) SetSearchLine(p, none, 0, 0);
    }
};

}  // namespace

// A stored board move is valid only while the piece on its origin has the
// recorded code: another piece that attacks the same square is a different
// move (a stale hash or killer move).
TEST_F(SearchGroundworkRulesTest, StoredMoveNeedsTheRecordedPieceCode) {
    const Kyokumen silver = FromSfen("4k4/9/9/9/9/9/9/5S3/4K4 b - 1");
    const Sashite m = Usi(silver, "4h4g");
    EXPECT_EQ(IsSashiteStillValid(silver, m), 1);
    const char* const others[] = {
        "4k4/9/9/9/9/9/9/5G3/4K4 b - 1",   // a gold on 4h
        "4k4/9/9/9/9/9/9/5+S3/4K4 b - 1",  // the silver promoted
        "4k4/9/9/9/9/9/9/5R3/4K4 b - 1",   // a rook
    };
    for (const char* sfen : others) {
        const Kyokumen k = FromSfen(sfen);
        ASSERT_GT(k.KikiAt(4, 7).direct[0], 0) << sfen;
        EXPECT_EQ(IsSashiteStillValid(k, m), 0) << sfen;
    }
    // The same for gote: its stored silver move against a gold.
    const Kyokumen gote = FromSfen("4k4/3s5/9/9/9/9/9/9/4K4 w - 1");
    const Sashite g = Usi(gote, "6b6c");
    EXPECT_EQ(IsSashiteStillValid(gote, g), 1);
    EXPECT_EQ(IsSashiteStillValid(FromSfen("4k4/3g5/9/9/9/9/9/9/4K4 w - 1"), g), 0);
}

// Every branch of the exchange-offer test, each case asked as written (sente
// to move) and on the board turned round with gote to move.
TEST_F(SearchGroundworkRulesTest, ExchangeOfferBranchesForBothColours) {
    struct Case {
        const char* name;
        const char* sfen;
        const char* usi;
        int ply;
        std::vector<Sashite> line;  // SearchLine[ply - n .. ply - 1], oldest first
        int want;
    };
    const Sashite gote_silver_to_5e = MoveRecord(4, 4, 5, 5, KomaGIN | KomaGOTE);
    const Sashite gote_pawn_to_5e = MoveRecord(5, 4, 5, 5, KomaFU | KomaGOTE);
    const Sashite gote_pawn_drop_5e = MoveRecord(0, KomaFU, 5, 5, KomaFU | KomaGOTE);
    const Sashite rook_arrives = MoveRecord(4, 8, 4, 6, KomaHISHA | KomaSENTE);
    const Sashite rook_arrives_taking = MoveRecord(4, 8, 4, 6, KomaHISHA | KomaSENTE, KomaFU | KomaGOTE);
    const Sashite other = MoveRecord(1, 9, 1, 8, KomaKYOU | KomaGOTE);
    const char* const gold_to_5e = "4k4/9/9/4s4/9/3G5/9/9/4K4 b - 1";
    const char* const rook_on_4f = "4k4/9/9/5g3/5ps2/5R3/9/9/4K4 b - 1";
    const Case cases[] = {
        // The opponent's last move went to the square: a recapture.
        {"last move to the square", gold_to_5e, "6f5e", 1, {gote_silver_to_5e}, 0},
        {"last move a pawn's", gold_to_5e, "6f5e", 1, {gote_pawn_to_5e}, 1},
        {"last move a pawn drop", gold_to_5e, "6f5e", 1, {gote_pawn_drop_5e}, 0},
        {"last move to the same file", gold_to_5e, "6f5e", 1, {MoveRecord(4, 3, 5, 4, KomaGIN | KomaGOTE)}, 1},
        // A piece leaving a square the opponent attacks: at ply 2 and more a
        // quiet move offers, a capture offers only when the piece had just
        // arrived without capturing; otherwise the opponent's exchange on the
        // origin decides (more than 200: no offer).
        {"quiet move from an attacked square", rook_on_4f, "4f3f", 2, {other, other}, 1},
        {"capture from an attacked square", rook_on_4f, "4f4e", 2, {other, other}, 0},
        {"capture after arriving", rook_on_4f, "4f4e", 2, {rook_arrives, other}, 1},
        {"capture after arriving by a capture", rook_on_4f, "4f4e", 2, {rook_arrives_taking, other}, 0},
        {"quiet move at ply 1", rook_on_4f, "4f3f", 1, {other}, 0},
        // The rook on 4a takes the silver on 4f and loses itself to the pawn.
        {"exchange on the origin below 200", "4kr3/9/9/6p2/9/5S3/5P3/9/4K4 b - 1", "4f3e", 1, {other}, 1},
        // The pawn on 4e takes the undefended silver: 620 + 680.
        {"exchange on the origin above 200", "4k4/9/9/6p2/5p3/5S3/9/9/4K4 b - 1", "4f3e", 1, {other}, 0},
        // Pawns: alone on the square, it is an offer whatever lies behind.
        {"lone pawn, rook into an own piece", "4k4/9/9/9/2S5r/4P4/9/9/4K4 b - 1", "5f5e", 1, {other}, 1},
        // Defended: the slider's line beyond the square decides.
        {"rook to the side frame", "4k4/9/9/9/8r/3GP4/9/9/4K4 b - 1", "5f5e", 1, {other}, 1},
        {"rook into an own piece", "4k4/9/9/9/2S5r/3GP4/9/9/4K4 b - 1", "5f5e", 1, {other}, 0},
        {"rook into an opponent's piece", "4k4/9/9/9/2s5r/3GP4/9/9/4K4 b - 1", "5f5e", 1, {other}, 1},
        {"rook to the frame on rank 3", "8k/9/8r/4PG3/9/9/9/9/4K4 b - 1", "5d5c", 1, {other}, 0},
        {"rook to the frame on rank 4", "8k/9/9/8r/4PG3/9/9/9/4K4 b - 1", "5e5d", 1, {other}, 1},
        {"dragon on the rank", "4k4/9/9/9/2S5+r/3GP4/9/9/4K4 b - 1", "5f5e", 1, {other}, 0},
        {"dragon by a diagonal step", "4k4/9/9/3+r5/9/3GPS3/9/9/4K4 b - 1", "5f5e", 1, {other}, 1},
        {"horse on the diagonal to rank 0", "4k4/9/9/9/9/3GP4/9/9/4K3+b b - 1", "5f5e", 1, {other}, 0},
        {"horse on the diagonal into gote's silver", "4k4/9/2s6/9/9/3GP4/9/9/4K3+b b - 1", "5f5e", 1, {other}, 1},
        {"horse by an orthogonal step", "4k4/9/9/4+b4/9/3GP4/9/9/4K4 b - 1", "5f5e", 1, {other}, 1},
        // A dropped pawn below gote's lance: the line runs on down the file.
        {"pawn drop, lance line to the king", "8k/4l4/9/9/9/5G3/9/9/4K4 b P 1", "P*5e", 1, {other}, 0},
        {"pawn drop, lance line to the frame", "8k/4l4/9/9/9/5G3/9/9/8K b P 1", "P*5e", 1, {other}, 1},
    };
    for (const Case& c : cases) {
        for (const bool turned : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (turned ? " (gote)" : " (sente)"));
            const Kyokumen start = FromSfen(c.sfen);
            const Kyokumen k = turned ? FromSfen(srtest::Mirror(start)) : start;
            const Sashite m = Usi(k, turned ? RotatedUsi(c.usi).c_str() : c.usi);
            ASSERT_GT(k.KikiAt(m.to_x, m.to_y).direct[k.teban ^ 1], 0);
            ClearLine();
            const int first = c.ply - int(c.line.size());
            for (std::size_t i = 0; i < c.line.size(); ++i)
                SetSearchLine(first + int(i), turned ? Turned(c.line[i]) : c.line[i], 0, 0);
            SearchPly = c.ply;
            EXPECT_EQ(IsExchangeOffer(k, m), c.want);
        }
    }
}

// Each root entry is valued with its own piece as the first capturer: a pawn
// and a bishop taking the same defended pawn get their own exchanges.
TEST_F(SearchGroundworkRulesTest, RootExchangeValuesUseTheMoversIndex) {
    const char* const sfen = "8k/9/4g4/4p4/4P4/2B6/9/9/K8 b - 1";
    for (const bool turned : {false, true}) {
        SCOPED_TRACE(turned ? "gote" : "sente");
        const Kyokumen start = FromSfen(sfen);
        const Kyokumen k = turned ? FromSfen(srtest::Mirror(start)) : start;
        const int s = k.teban;
        std::vector<Sashite> moves = {Usi(k, turned ? RotatedUsi("7f5d").c_str() : "7f5d"),
                                      Usi(k, turned ? RotatedUsi("5e5d").c_str() : "5e5d")};
        LinkSashiteBuffer(moves.data(), int(moves.size()));
        RootEntry entries[2];
        SetRootExchangeValues(k, MakeRootList(entries, moves.data(), RootStageCode));
        const int tx = moves[0].to_x, ty = moves[0].to_y;
        const EffectEntry& e = k.KikiAt(tx, ty);
        ASSERT_EQ(e.direct[s], 2);
        for (int i = 0; i < 2; ++i) {
            const int index = e.attackers[s][0] == moves[i].my_number ? 0 : 1;
            ASSERT_EQ(e.attackers[s][index], moves[i].my_number);
            EXPECT_EQ(entries[i].value, CalcKoukanValue(k, s, KomaFU, tx, ty, index, nullptr)) << i;
        }
        // Stage 0: the pawn takes the pawn (78 + 91) and gote's gold stays
        // back; the bishop taking first loses itself to the gold (825 + 1090)
        // for the pawn and, by the pawn's recapture, the gold (690 + 765).
        EXPECT_EQ(entries[1].value, 169);
        EXPECT_EQ(entries[0].value, 169 - 825 - 1090 + 690 + 765);
    }
}

// A lance taking the checker on its second-last rank gets only the promoting
// move, for gote on rank 8 as for sente on rank 2.
TEST_F(SearchGroundworkRulesTest, EvasionLanceOnSecondLastRankOnlyPromotes) {
    struct Case {
        const char* sfen;
        const char* promoting;
        const char* plain;
    } cases[] = {
        {"7K1/8s/9/9/9/9/8L/9/k8 b - 1", "1g1b+", "1g1b"},
        {"K8/9/8l/9/9/9/9/8S/7k1 w - 1", "1c1h+", "1c1h"},
    };
    Sashite buf[SashiteBufferSize];
    for (const Case& c : cases) {
        const Kyokumen k = FromSfen(c.sfen);
        int n = 0;
        const std::multiset<std::string> got = groundwork::UsiSet(GenSearchEscapeSashite(k, &n, buf));
        EXPECT_EQ(got.count(c.promoting), 1u) << c.sfen;
        EXPECT_EQ(got.count(c.plain), 0u) << c.sfen;
    }
}
