// Exchange keys, line target squares and the target-square tests.
#include "engine/search/exchange_key.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "tests/search/search_groundwork_util.h"

using groundwork::FromSfen;
using groundwork::SetTargets;
using groundwork::Usi;

namespace {

using groundwork::MoveRecord;

constexpr int S = KomaSENTE;
constexpr int G = KomaGOTE;

std::uint32_t Answer(int fx, int fy, int tx, int ty) { return std::uint32_t(((ty * 16 + tx) << 8) + fy * 16 + fx); }

std::vector<std::pair<int, int>> TargetList() {
    std::vector<std::pair<int, int>> v;
    const int p = ChangedSquarePly - 1;
    if (p < 0) return v;
    for (const ChangedSquare* r = ChangedSquareList.ply[p].head; r; r = r->next) v.push_back({r->x, r->y});
    return v;
}

class ExchangeKeyTest : public groundwork::ExchangeStateTest {};

}  // namespace

TEST_F(ExchangeKeyTest, KeysFromOfferAndAnswer) {
    struct Case {
        const char* name;
        Sashite offer, r;
        std::uint32_t want;
    };
    const Case cases[] = {
        {"pawn push taken by a pawn", MoveRecord(2, 5, 2, 4, KomaFU | S),
         MoveRecord(2, 3, 2, 4, KomaFU | G, KomaFU | S), Answer(2, 3, 2, 4) + (2u << 24)},
        {"silver move taken by a gold", MoveRecord(3, 7, 3, 6, KomaGIN | S),
         MoveRecord(4, 5, 3, 6, KomaKIN | G, KomaGIN | S), Answer(4, 5, 3, 6)},
        {"answer on another square", MoveRecord(2, 5, 2, 4, KomaFU | S), MoveRecord(2, 3, 2, 2, KomaFU | G), 0},
        {"pawn takes a rook, recaptured", MoveRecord(2, 5, 2, 4, KomaFU | S, KomaHISHA | G),
         MoveRecord(3, 3, 2, 4, KomaKIN | G, KomaFU | S), 0},
        {"rook takes a silver", MoveRecord(2, 8, 2, 4, KomaHISHA | S, KomaGIN | G),
         MoveRecord(3, 3, 2, 4, KomaKIN | G, KomaHISHA | S), Answer(3, 3, 2, 4) + (4u << 16)},
        {"dragon takes a gold: plain kinds", MoveRecord(2, 8, 2, 4, KomaRYU | S, KomaKIN | G),
         MoveRecord(3, 3, 2, 4, KomaKIN | G, KomaRYU | S), Answer(3, 3, 2, 4) + (3u << 16)},
        {"silver takes a gold", MoveRecord(3, 5, 2, 4, KomaGIN | S, KomaKIN | G),
         MoveRecord(3, 3, 2, 4, KomaKIN | G, KomaGIN | S), 0},
        {"bishop takes a pawn", MoveRecord(8, 8, 3, 3, KomaKAKU | S, KomaFU | G),
         MoveRecord(2, 2, 3, 3, KomaKAKU | G, KomaKAKU | S), Answer(2, 2, 3, 3)},
        {"rook takes a tokin: a pawn kind", MoveRecord(2, 8, 2, 4, KomaHISHA | S, KomaTOKIN | G),
         MoveRecord(3, 3, 2, 4, KomaKIN | G, KomaHISHA | S), Answer(3, 3, 2, 4)},
        {"drop offer", MoveRecord(0, 0, 5, 5, KomaKIN | S), MoveRecord(5, 4, 5, 5, KomaGIN | G, KomaKIN | S),
         Answer(5, 4, 5, 5)},
        {"pass offer", MakePassSashite(0), MoveRecord(5, 4, 5, 5, KomaGIN | G), 0},
        {"pass answer", MoveRecord(0, 0, 5, 5, KomaKIN | S), MakePassSashite(1), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CalcExchangeKey(c.offer, c.r), c.want) << c.name;
        // The line-recording form gives the same key.
        Kyokumen k = FromSfen("4k4/9/9/9/9/9/9/9/4K4 b - 1");
        EXPECT_EQ(CalcExchangeKeyAndLines(k, c.offer, c.r), c.want) << c.name;
    }
}

// The named fields read and build the layout the keys above are written in.
TEST_F(ExchangeKeyTest, FieldsOfAKey) {
    const std::uint32_t key = Answer(4, 5, 3, 6) + (6u << 16) + (7u << 24);
    EXPECT_EQ(ExchangeKeyFromX(key), 4);
    EXPECT_EQ(ExchangeKeyFromY(key), 5);
    EXPECT_EQ(ExchangeKeyToX(key), 3);
    EXPECT_EQ(ExchangeKeyToY(key), 6);
    EXPECT_EQ(ExchangeKeyCapturedKind(key), 6);
    EXPECT_EQ(ExchangeKeyPawnFile(key), 7);
    EXPECT_EQ(ExchangeKeyAnswer(4, 5, 3, 6) + ExchangeKeyCapturedPart(6) + ExchangeKeyPawnFilePart(7), key);
    EXPECT_EQ(ExchangeKeyAnswer(0, 0, 9, 9), Answer(0, 0, 9, 9));
}

TEST_F(ExchangeKeyTest, ReplyKeysAfterAPass) {
    // O pushes a pawn to 2d, S moves a silver to 3c, O passes, S takes on 2d
    // with that silver.
    const Sashite offer = MoveRecord(2, 5, 2, 4, KomaFU | S);
    const Sashite between = MoveRecord(4, 2, 3, 3, KomaGIN | G);
    const Sashite r = MoveRecord(3, 3, 2, 4, KomaGIN | G, KomaFU | S);
    EXPECT_EQ(CalcReplyExchangeKey(offer, between, r), Answer(3, 3, 2, 4) + (2u << 24));
    // between captured: 0; a drop between a pawn offer: 0.
    EXPECT_EQ(CalcReplyExchangeKey(offer, MoveRecord(4, 2, 3, 3, KomaGIN | G, KomaFU | S), r), 0u);
    EXPECT_EQ(CalcReplyExchangeKey(offer, MoveRecord(0, 0, 3, 3, KomaGIN | G), r), 0u);
    // A drop between a non-pawn offer is fine.
    const Sashite gold_offer = MoveRecord(3, 6, 2, 5, KomaKIN | S);
    EXPECT_EQ(CalcReplyExchangeKey(gold_offer, MoveRecord(0, 0, 2, 3, KomaKEI | G),
                                   MoveRecord(2, 3, 2, 5, KomaKEI | G, KomaKIN | S)),
              Answer(2, 3, 2, 5));
    // r must start where between ended and end where the offer ended.
    EXPECT_EQ(CalcReplyExchangeKey(offer, between, MoveRecord(4, 2, 2, 4, KomaGIN | G, KomaFU | S)), 0u);
    EXPECT_EQ(CalcReplyExchangeKey(offer, between, MoveRecord(3, 3, 2, 2, KomaGIN | G)), 0u);
    // A capturing offer: as the key of a capture.
    const Sashite rook_offer = MoveRecord(2, 8, 2, 4, KomaHISHA | S, KomaGIN | G);
    EXPECT_EQ(CalcReplyExchangeKey(rook_offer, between, MoveRecord(3, 3, 2, 4, KomaGIN | G, KomaHISHA | S)),
              Answer(3, 3, 2, 4) + (4u << 16));
    const Sashite pawn_takes_rook = MoveRecord(2, 5, 2, 4, KomaFU | S, KomaHISHA | G);
    EXPECT_EQ(CalcReplyExchangeKey(pawn_takes_rook, between, r), 0u);
}

TEST_F(ExchangeKeyTest, LineSquaresExtendTheTargetList) {
    // Sente's silver leaves 2g for 2f in front of the rook on 2i; gote's pawn
    // takes it.  Behind the offer's origin the rook's line runs 2g, 2f.
    Kyokumen k = FromSfen("4k4/9/9/9/7p1/9/7S1/9/4K2R1 b - 1");
    InitChangedSquareLists();
    const Sashite offer = Usi(k, "2g2f");
    DoSashite(&k, offer, 1);
    const Sashite r = Usi(k, "2e2f");
    DoSashite(&k, r, 1);
    std::vector<std::pair<int, int>> want = TargetList();
    for (std::pair<int, int> sq : {std::pair{2, 7}, std::pair{2, 6}})
        if (std::find(want.begin(), want.end(), sq) == want.end()) want.push_back(sq);
    EXPECT_EQ(CalcExchangeKeyAndLines(k, offer, r), Answer(2, 5, 2, 6));
    EXPECT_EQ(TargetList(), want);
    EXPECT_EQ(ChangedSquareList.ply[ChangedSquarePly - 1].count, int(want.size()));
    // Recording again adds nothing.
    RecordLineTargetSquares(k, 2, 7);
    EXPECT_EQ(TargetList(), want);
    // CalcExchangeKey records nothing.
    SetTargets({{5, 5}});
    EXPECT_EQ(CalcExchangeKey(offer, r), Answer(2, 5, 2, 6));
    EXPECT_EQ(TargetList(), (std::vector<std::pair<int, int>>{{5, 5}}));
    // A walk stops at the side's own piece (the frame counts as its own).
    Kyokumen b = FromSfen("4k4/9/9/9/9/9/7P1/9/4K2R1 b - 1");
    SetTargets({{5, 5}});
    RecordLineTargetSquares(b, 2, 8);
    EXPECT_EQ(TargetList(), (std::vector<std::pair<int, int>>{{5, 5}, {2, 8}}));
    // An empty list takes the square as its first record.
    SetTargets({});
    RecordLineTargetSquares(b, 2, 8);
    EXPECT_EQ(TargetList(), (std::vector<std::pair<int, int>>{{2, 8}}));
}

TEST_F(ExchangeKeyTest, KeyOriginOnTheEdgeAndSquaresAlreadyAttacked) {
    // Sente's rook on 4i goes to 4e; from there its rank runs to 1e and 9e,
    // and its file squares are attacked by it already (passed over by the
    // board test, not by the by-code test).
    Kyokumen k = FromSfen("4k4/9/9/9/9/9/9/9/3K1R3 b - 1");
    const int rook = k.BanAt(4, 9);
    SetTargets({});
    struct Case {
        int ox, oy;
        int board, by_code;
    };
    const Case cases[] = {
        {3, 5, 1, 1},  // inside the board: counts in both
        {1, 5, 0, 1},  // on file 1: only the by-code test
        {9, 5, 0, 1},  // on file 9
        {4, 3, 0, 1},  // already attacked from 4i: passed over
        {2, 4, 0, 0},  // on no line of 4e
    };
    for (const Case& c : cases) {
        ExchangeKey = Answer(c.ox, c.oy, 7, 7);
        EXPECT_EQ(MoveHitsTargetSquares(k, rook, 0, 0, 4, 5, 0), c.board) << c.ox << c.oy;
        EXPECT_EQ(MoveHitsTargetSquaresByCode(k, KomaHISHA | S, 0, 0, 4, 5), c.by_code) << c.ox << c.oy;
    }
}

TEST_F(ExchangeKeyTest, TargetSquaresAndTheEmptyRules) {
    struct Case {
        const char* name;
        const char* sfen;
        int fx, fy, tx, ty;  // the moving piece and its destination
        std::pair<int, int> target;
        int depth;
        int want;
    };
    const Case cases[] = {
        {"gold, empty target, deep", "4k4/9/9/9/9/3G5/9/9/4K4 b - 1", 6, 6, 5, 5, {5, 4}, 4, 1},
        {"gold, empty target, shallow", "4k4/9/9/9/9/3G5/9/9/4K4 b - 1", 6, 6, 5, 5, {5, 4}, 3, 0},
        {"gold, enemy pawn ahead", "4k4/9/4p4/9/9/3G5/9/9/4K4 b - 1", 6, 6, 5, 5, {5, 4}, 4, 0},
        {"gold, enemy piece on target", "4k4/9/9/4s4/9/3G5/9/9/4K4 b - 1", 6, 6, 5, 5, {5, 4}, 0, 1},
        {"gold, own piece on target", "4k4/9/9/4S4/9/3G5/9/9/4K4 b - 1", 6, 6, 5, 5, {5, 4}, 4, 0},
        {"pawn, empty target, deep", "4k4/9/9/9/9/4P4/9/9/4K4 b - 1", 5, 6, 5, 5, {5, 4}, 4, 1},
        {"pawn, empty target, shallow", "4k4/9/9/9/9/4P4/9/9/4K4 b - 1", 5, 6, 5, 5, {5, 4}, 3, 0},
        {"pawn, enemy on target", "4k4/9/9/4n4/9/4P4/9/9/4K4 b - 1", 5, 6, 5, 5, {5, 4}, 0, 1},
        {"rook line, shallow, free", "4k4/9/9/9/9/9/9/9/3K1R3 b - 1", 4, 9, 4, 5, {2, 5}, 3, 1},
        {"rook line, shallow, pawn ahead", "4k4/9/9/7p1/9/9/9/9/3K1R3 b - 1", 4, 9, 4, 5, {2, 5}, 3, 0},
        {"rook line, deep, pawn ahead", "4k4/9/9/7p1/9/9/9/9/3K1R3 b - 1", 4, 9, 4, 5, {2, 5}, 4, 1},
        {"bishop line, deep, free", "4k4/9/9/9/9/9/9/9/3KB4 b - 1", 5, 9, 1, 5, {3, 3}, 4, 1},
        {"bishop line, shallow", "4k4/9/9/9/9/9/9/9/3KB4 b - 1", 5, 9, 1, 5, {3, 3}, 3, 0},
        {"the destination itself", "4k4/9/9/9/9/9/9/9/3KB4 b - 1", 5, 9, 5, 5, {5, 5}, 0, 1},
        {"king: nothing", "4k4/9/9/9/9/9/9/9/3KB4 b - 1", 6, 9, 5, 8, {5, 7}, 9, 0},
    };
    for (const Case& c : cases) {
        Kyokumen k = FromSfen(c.sfen);
        SetTargets({c.target});
        ExchangeKey = Answer(8, 8, 8, 7);
        EXPECT_EQ(MoveHitsTargetSquares(k, k.BanAt(c.fx, c.fy), 0, 0, c.tx, c.ty, c.depth), c.want) << c.name;
    }
}

TEST_F(ExchangeKeyTest, ExchangeTestsOfDrops) {
    // The pawn file of a pawn offer, the captured kind, and the origin of the
    // answer when a pawn, lance or knight now stands on the exchange square.
    Kyokumen k = FromSfen("4k4/9/9/4n4/9/9/9/9/4K4 b PSL 1");
    SetTargets({});
    const int pawn = MochiTop(k, KomaFU);
    const int silver = MochiTop(k, KomaGIN);
    const int lance = MochiTop(k, KomaKYOU);
    ExchangeKey = Answer(6, 2, 5, 4) + (3u << 24);
    EXPECT_EQ(MoveHitsTargetSquares(k, pawn, 0, 1, 3, 7, 0), 1);
    EXPECT_EQ(MoveHitsTargetSquares(k, silver, 0, 1, 3, 7, 0), 0);
    EXPECT_EQ(MoveHitsTargetSquaresByCode(k, KomaFU, 0, 1, 3, 7), 1);
    EXPECT_EQ(MoveHitsTargetSquaresByCode(k, KomaFU, 0, 0, 3, 7), 0);  // flag 0: no file test
    ExchangeKey = Answer(6, 2, 5, 4) + (4u << 16);
    EXPECT_EQ(MoveHitsTargetSquares(k, silver, 0, 1, 9, 7, 0), 1);
    EXPECT_EQ(MoveHitsTargetSquaresByCode(k, KomaGIN, 0, 1, 9, 7), 1);
    EXPECT_EQ(MoveHitsTargetSquares(k, pawn, 0, 1, 9, 7, 0), 0);
    // Drop on the answer's origin 6b while gote's knight stands on 5d.
    ExchangeKey = Answer(6, 2, 5, 4);
    EXPECT_EQ(MoveHitsTargetSquares(k, lance, 0, 1, 6, 2, 0), 1);
    EXPECT_EQ(MoveHitsTargetSquares(k, lance, 0, 1, 7, 2, 0), 0);

    // A pawn captured as gote's tokin keeps that code in sente's hand; the
    // drop is still a sente pawn.
    Kyokumen t = FromSfen("4k4/9/9/9/9/9/4+p4/4G4/4K4 b - 1");
    DoSashite(&t, Usi(t, "5h5g"), 0);
    DoSashite(&t, MakePassSashite(1), 0);
    const int captured = MochiTop(t, KomaFU);
    ASSERT_EQ(t.koma[captured].code, KomaTOKIN | G);
    SetTargets({});
    ExchangeKey = Answer(6, 2, 5, 4) + (3u << 24);
    EXPECT_EQ(MoveHitsTargetSquares(t, captured, 0, 1, 3, 7, 0), 1);
}
