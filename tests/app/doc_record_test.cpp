// The two record operations of every move: AddMove (a move the strict rules
// accept, or a result) and TakeBack (the last node, a result included).
#include "tests/app/doc_test_util.h"

namespace {

using doctest::DocFixture;

class DocRecord : public DocFixture {};

TEST_F(DocRecord, AddMoveAppendsAndPlaysALegalMoveAtTheEnd) {
    Play("7g7f 3c3d");
    game_.GoToStart();  // a move is added at the end, wherever the user looks
    hints_.clear();
    doc_->SetModifiedFlag(false);
    doc_->AddMove(rt::Usi(rt::Sfen("lnsgkgsnl/1r5b1/pppppp1pp/6p2/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL b - 1"), "8h2b+"), 9,
                  4, 1234);
    ASSERT_EQ(game_.record().count(), 4);
    EXPECT_EQ(game_.index(), 3);
    EXPECT_EQ(game_.node(), game_.record().tail());
    EXPECT_EQ(game_.node()->seconds, 9);
    EXPECT_EQ(game_.node()->strategy, 4);
    EXPECT_EQ(game_.node()->predicted, 1234);
    EXPECT_EQ(game_.node()->text, "▲２二角成");
    EXPECT_EQ(ToSfen(game_.position()), "lnsgkgsnl/1r5+B1/pppppp1pp/6p2/9/2P6/PP1PPPPPP/7R1/LNSGKGSNL w B 1");
    EXPECT_EQ(hints_, std::vector<int>{CSRS2Doc::HintRecord | CSRS2Doc::HintBoard});
    EXPECT_TRUE(doc_->IsModified());
}

TEST_F(DocRecord, AnIllegalMoveIsRefusedWithTheRecordUnchanged) {
    Play("7g7f");
    const std::string before = doctest::RecordSummary(game_);
    hints_.clear();
    KifuMove pawn_back;  // sente's pawn 7f back to 7g, with gote to move
    pawn_back.Set(7, 6, 7, 7, Fu, 0, 0, NodeMove);
    doc_->AddMove(pawn_back, 1, 0, 0);
    EXPECT_EQ(doctest::RecordSummary(game_), before);
    EXPECT_EQ(hints_, std::vector<int>{CSRS2Doc::HintRecord | CSRS2Doc::HintBoard});
}

TEST_F(DocRecord, AResultIsAppendedWithoutStrategyOrPrediction) {
    Play("7g7f");
    hints_.clear();
    KifuMove resign;
    resign.Set(0, 0, 0, 0, GoteBit | Ou, 0, 0, NodeToryo);
    const std::string position = ToSfen(game_.position());
    doc_->AddMove(resign, 6, 3, 99);
    ASSERT_EQ(game_.record().count(), 3);
    EXPECT_EQ(game_.index(), 2);
    EXPECT_EQ(game_.node()->move.type, NodeToryo);
    EXPECT_EQ(game_.node()->seconds, 6);
    EXPECT_EQ(game_.node()->strategy, 0);
    EXPECT_EQ(game_.node()->predicted, 0);
    EXPECT_EQ(ToSfen(game_.position()), position);
    EXPECT_EQ(hints_, std::vector<int>{CSRS2Doc::HintRecord});
}

TEST_F(DocRecord, TakeBackRemovesTheLastNodeAResultIncluded) {
    Play("7g7f 3c3d", 4);
    const std::string after_two = ToSfen(game_.position());
    Resign(8);
    game_.GoToStart();
    hints_.clear();
    doc_->SetModifiedFlag(false);
    EXPECT_EQ(doc_->TakeBack(), 8);  // the resignation
    EXPECT_EQ(game_.record().count(), 3);
    EXPECT_EQ(game_.index(), 2);
    EXPECT_EQ(ToSfen(game_.position()), after_two);
    EXPECT_EQ(hints_, std::vector<int>{CSRS2Doc::HintRecord | CSRS2Doc::HintBoard});
    EXPECT_TRUE(doc_->IsModified());
    EXPECT_EQ(doc_->TakeBack(false), 4);  // 3c3d, views not told
    EXPECT_EQ(game_.record().count(), 2);
    EXPECT_EQ(game_.index(), 1);
    EXPECT_EQ(game_.node(), game_.record().tail());
    EXPECT_EQ(ToSfen(game_.position()), "lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 1");
    EXPECT_EQ(hints_.size(), 1u);
}

TEST_F(DocRecord, TheDocumentGivesTheRulesItOwns) {
    for (int id : {57600, 57601, 57603, 32847, 57616, 32809, 32851, 32844, 32771, 32773, 32776, 32782, 32787, 32788,
                   32789, 32790, 32793, 32799, 32843})
        EXPECT_TRUE(doc_->GivesEnablingRule(id)) << id;
    for (int id : {32791, 32792, 32832, 32833, 32784, 32785, 32786, 32831, 57607, 57664, 32800})
        EXPECT_FALSE(doc_->GivesEnablingRule(id)) << id;
}

}  // namespace
