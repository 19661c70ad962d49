// Ordering of checks and evasions, the drop-interposition rule, and futile
// interpositions.
#include <algorithm>
#include <cctype>
#include <sstream>

#include "tests/tsume/ref_mate.h"
#include "tests/tsume/tsume_test_util.h"

namespace {

NTsumeNode* Built(const std::string& sfen, int ply) {
    tsumetest::FreshSolver();
    Kyokumen k = tsumetest::Position(sfen);
    TsumeSides.attacker = ply % 2 == 0 ? k.teban : k.teban ^ 1;
    TsumeSides.defender = TsumeSides.attacker ^ 1;
    NTsumeKyokumen = k;
    NTsumeNode* node = &NTsumeNodes[ply];
    NTsumeHashKey(&NTsumeKyokumen, &node->key);
    NTsumeMoveStart[ply] = 0;
    NTsumeGenCandidates(node);
    return node;
}

std::vector<std::string> Moves(const Sashite* from, const Sashite* to = nullptr) {
    std::vector<std::string> out;
    for (const Sashite* s = from; s && s != to; s = s->next) out.push_back(SashiteToUsi(*s));
    return out;
}

TEST(NTsumeOrder, SupportedDropNextToTheKingFirst) {
    // G*5b: only the king defends 5b and the pawn supports it.  The rook's
    // checks are board moves of lower categories.
    NTsumeNode* n = Built("4k4/9/4P4/9/9/9/9/9/R3K4 b G 1", 0);
    ASSERT_GT(n->count, 2);
    EXPECT_EQ(SashiteToUsi(*n->head), "G*5b");
}

TEST(NTsumeOrder, CaptureWinningMaterialFirst) {
    // The pawn takes a rook with check: category 4, ahead of the gold drop.
    NTsumeNode* n = Built("4k4/4r4/4P4/9/9/9/9/9/4K4 b G 1", 0);
    ASSERT_GT(n->count, 1);
    EXPECT_EQ(SashiteToUsi(*n->head), "5c5b+");
}

TEST(NTsumeOrder, NonPromotingTwinsHeldBack) {
    // Rook 5i-5b with and without promotion, silver 4c-4b likewise.
    NTsumeNode* n = Built("4k4/9/5S3/9/9/9/9/9/K3R4 b - 1", 0);
    const std::vector<std::string> main = Moves(n->head, n->head_twin);
    const std::vector<std::string> twins = Moves(n->head_twin);
    auto has = [](const std::vector<std::string>& v, const char* m) {
        return std::find(v.begin(), v.end(), m) != v.end();
    };
    EXPECT_TRUE(has(main, "5i5b+"));
    EXPECT_TRUE(has(twins, "5i5b"));
    EXPECT_FALSE(has(main, "5i5b"));
    // The silver's pair is ordered like any other check.
    EXPECT_TRUE(has(main, "4c4b+"));
    EXPECT_TRUE(has(main, "4c4b"));
    EXPECT_EQ(n->twins, static_cast<int>(twins.size()));
    EXPECT_EQ(n->near + n->distance, n->groups);
    EXPECT_EQ(n->groups + n->twins, n->count);
    for (const Sashite* s = n->head; s != n->head_twin; s = s->next)
        if (SashiteToUsi(*s).rfind("4c4b", 0) == 0) {
            EXPECT_EQ(s->flags & 0x20, 0);
        }
}

TEST(NTsumeOrder, KingMovesCapturesThenCorners) {
    // The lance checks the king on 2b; it may take the pawn on 3b or run to
    // the corner 1a, to 1b or 1c (file 1, class 2) or to 3c.
    NTsumeNode* n = Built("9/6Pk1/9/9/9/9/9/9/K6L1 w - 1", 1);
    const std::vector<std::string> moves = Moves(n->head);
    ASSERT_GE(moves.size(), 3u);
    EXPECT_EQ(moves[0], "2b3b");
    EXPECT_EQ(moves[1], "2b1a");
    EXPECT_EQ(moves.back(), "2b3c");
    EXPECT_EQ(n->king_moves(), static_cast<int>(moves.size()));
    EXPECT_EQ(n->groups, n->king_moves());
}

TEST(NTsumeOrder, OnlyInterpositionsCountTheDrops) {
    // Boxed in by its own pieces, the king can only interpose.
    NTsumeNode* n = Built("3gkg3/3s1s3/9/9/9/9/9/9/K3R4 w b2g2s4n4l18p 1", 1);
    ASSERT_GT(n->count, 0);
    EXPECT_EQ(n->captures(), 0);
    EXPECT_EQ(n->king_moves(), 0);
    EXPECT_GT(n->drop_counts[0], 0);
    EXPECT_EQ(n->use_drops, 1);
    EXPECT_EQ(n->groups, 1);
    // Interpositions by distance, drops before board moves at each one.
    int last = 0;
    for (const Sashite* s = n->head; s; s = s->next) {
        const int rank = 2 * (s->flags & 7) + (NTsumeCategory(s) == 16);
        EXPECT_GE(rank, last);
        last = rank;
    }
}

TEST(NTsumeOrder, KingHasAHandValue) {
    for (int held = 0; held <= 20; ++held) {
        EXPECT_EQ(NTsumeHandValue(KomaOU, held), 0);
        EXPECT_EQ(NTsumeHandValue(0, held), 0);
    }
    EXPECT_EQ(NTsumeHandValue(KomaHISHA, 0), 1270);
    EXPECT_EQ(NTsumeHandValue(KomaFU, 17), 1);
    EXPECT_EQ(NTsumeMaterialValue(KomaOU | KomaSENTE), 1000);
    // A king that captures while uncovering a check is ordered too.
    NTsumeNode* n = Built("4k4/9/9/9/4Kp3/9/9/9/4R4 b - 1", 0);
    bool found = false;
    for (const Sashite* s = n->head; s; s = s->next)
        if (SashiteToUsi(*s) == "5e4e") found = true;
    EXPECT_TRUE(found);
}

std::string WithoutDefenderHand(const std::string& sfen) {
    std::istringstream in(sfen);
    std::string board, side, hand;
    in >> board >> side >> hand;
    std::string out;
    for (size_t i = 0; i < hand.size(); ++i) {
        size_t j = i;
        while (j < hand.size() && isdigit(static_cast<unsigned char>(hand[j]))) ++j;
        if (j < hand.size() && isupper(static_cast<unsigned char>(hand[j]))) out += hand.substr(i, j - i + 1);
        i = j;
    }
    return board + " " + side + " " + (out.empty() ? "-" : out) + " 1";
}

TEST(NTsumeFutile, SameLengthWithAndWithoutInterpositions) {
    // Sente mates; gote can drop between the king and a distant checker,
    // and every such drop is simply taken.
    const char* cases[] = {
        "8g/8k/6G2/9/9/9/9/9/4K4 b BL2rb2g4s4n3l18p 1",
        "p8/1k7/3RG4/2B6/9/9/9/9/2K6 b Rb3g4s4n4l17p 1",
        "1n3k1n1/lrsb5/p1p2g+Np1/GP1pp4/5+R3/PLP6/LG+sPPP3/1S3KP2/1NS6 b BG4Pl2p 1",
    };
    int futile = 0;
    for (const char* sfen : cases) {
        SCOPED_TRACE(sfen);
        const std::string bare = WithoutDefenderHand(sfen);
        refshogi::Position with, without;
        std::string error;
        ASSERT_TRUE(with.SetSfen(sfen, &error));
        ASSERT_TRUE(without.SetSfen(bare, &error));
        refmate::Checker a, b;
        const int length = a.MateLength(&with, 7);
        ASSERT_GT(length, 0);
        EXPECT_EQ(b.MateLength(&without, 7), length);
        for (const std::string& position : {std::string(sfen), bare}) {
            tsumetest::FreshSolver();
            Kyokumen k = tsumetest::Position(position);
            Sashite mate{};
            ASSERT_EQ(NTsumeSolve(&k, &mate), 0) << position;
            refshogi::Position p;
            ASSERT_TRUE(p.SetSfen(position, &error));
            refshogi::Move m;
            ASSERT_TRUE(refmate::FindMove(&p, SashiteToUsi(mate), &m));
            p.Make(m);
            refmate::Checker c;
            EXPECT_TRUE(c.MatedWithin(&p, length + 1)) << SashiteToUsi(mate);
            if (position == sfen) futile += NTsumeFutileDrops;
        }
    }
    EXPECT_GT(futile, 0) << "no interposition was proved futile";
}

}  // namespace
