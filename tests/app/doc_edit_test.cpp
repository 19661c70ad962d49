// The board-edit commands (each one's position, the question before a record
// is erased) and the enabling rules the document gives.
#include "app/commands.h"
#include "tests/app/doc_test_util.h"

namespace {

using doctest::DocFixture;

// Gote: gold 6a, king 5a, silver 7h, a pawn in hand; sente: pawn 5c, king
// 5i, two golds and a knight in hand.
const char* const EditStart = "3gk4/9/4P4/9/9/9/9/2s6/4K4 b 2GNp 1";

const struct {
    int id;
    const char* sfen;  // after the command on EditStart
} EditCases[] = {
    {command::EditHirate, "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1"},
    {command::EditKyoOchi, "lnsgkgsn1/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1"},
    {command::EditKakuOchi, "lnsgkgsnl/1r7/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1"},
    {command::EditHishaOchi, "lnsgkgsnl/7b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1"},
    {command::EditHikyoOchi, "lnsgkgsn1/7b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1"},
    {command::EditNimaiOchi, "lnsgkgsnl/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1"},
    {command::EditYonmaiOchi, "1nsgkgsn1/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1"},
    {command::EditRokumaiOchi, "2sgkgs2/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1"},
    {command::EditKatagyoku, "4k4/9/9/9/9/9/9/9/9 b 2r2b4g4s4n4l18p 1"},
    {command::EditTeban, "3gk4/9/4P4/9/9/9/9/2s6/4K4 w 2GNp 1"},
    {command::EditSwapSides, "4k4/6S2/9/9/9/9/4p4/9/4KG3 b P2gn 1"},
    {command::EditBoardToSente, "4k4/9/9/9/9/9/9/9/4K4 b 3GSNPp 1"},
    {command::EditBoardToGote, "4k4/9/9/9/9/9/9/9/4K4 b 2GNgs2p 1"},
    {command::EditSenteHandToGote, "3gk4/9/4P4/9/9/9/9/2s6/4K4 b 2gnp 1"},
    {command::EditGoteHandToSente, "3gk4/9/4P4/9/9/9/9/2s6/4K4 b 2GNP 1"},
};

class DocEdit : public DocFixture {};

TEST_F(DocEdit, EachCommandChangesThePositionWithoutAQuestionOnAnEmptyRecord) {
    for (const auto& c : EditCases) {
        SCOPED_TRACE(c.id);
        game_.mode = ModeEdit;
        game_.position() = rt::Sfen(EditStart);
        doc_->SetModifiedFlag(false);
        hints_.clear();
        ASSERT_TRUE(doc_->HandlesCommand(c.id));
        ASSERT_TRUE(doc_->IsCommandEnabled(c.id));
        doc_->OnCommand(c.id);
        EXPECT_EQ(ToSfen(game_.position()), c.sfen);
        EXPECT_TRUE(game_.position().IsPlausible());
        EXPECT_EQ(hints_, std::vector<int>{CSRS2Doc::HintAll});
        EXPECT_TRUE(doc_->IsModified());
        EXPECT_TRUE(notices_.empty());
        // The edited position is what a saved record starts from.
        for (const char* ext : {"kif", "csa"}) {
            const std::string path = folder_ + "edit." + ext;
            ASSERT_TRUE(doc_->OnSaveDocument(path)) << ext;
            GameData read;
            int format = -1;
            ASSERT_EQ(read.Load(path.c_str(), &format), 1) << ext;
            EXPECT_EQ(ToSfen(read.position()), c.sfen) << ext;
        }
    }
}

TEST_F(DocEdit, ACommandOnARecordAsksAndChangesNothingWhenRefused) {
    Play("7g7f 3c3d");
    game_.mode = ModeEdit;
    for (const auto& c : EditCases) {
        SCOPED_TRACE(c.id);
        const std::string before = doctest::RecordSummary(game_);
        notices_.clear();
        hints_.clear();
        notice_answers_ = {1};  // キャンセル
        doc_->OnCommand(c.id);
        ASSERT_EQ(notices_.size(), 1u);
        EXPECT_EQ(notices_[0].caption, "盤面変更");
        EXPECT_EQ(doctest::RecordSummary(game_), before);
        EXPECT_TRUE(hints_.empty());
    }
    // Agreed: the record is erased first, then the position changes.
    notice_answers_ = {0};
    doc_->OnCommand(command::EditTeban);
    EXPECT_EQ(game_.record().count(), 1);
    EXPECT_EQ(ToSfen(game_.position()), "lnsgkgsnl/1r5b1/pppppp1pp/6p2/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 1");
    EXPECT_EQ(hints_, (std::vector<int>{CSRS2Doc::HintRecord, CSRS2Doc::HintAll}));
}

TEST_F(DocEdit, MateSolverChoiceIsCheckedInMateProblems) {
    game_.mode = ModeTsume;
    EXPECT_TRUE(doc_->IsCommandChecked(command::TsumeLongSolver));
    EXPECT_FALSE(doc_->IsCommandChecked(command::TsumeShortSolver));
    doc_->OnCommand(command::TsumeShortSolver);
    EXPECT_EQ(game_.mate_solving, 1);
    EXPECT_TRUE(doc_->IsCommandChecked(command::TsumeShortSolver));
    EXPECT_FALSE(doc_->IsCommandChecked(command::TsumeLongSolver));
    doc_->OnCommand(command::TsumeLongSolver);
    EXPECT_EQ(game_.mate_solving, 0);
}

struct Situation {
    int mode;
    int moves;        // moves recorded
    int players = 0;  // bit 0 sente is the computer, bit 1 gote
    int takeback = 1;
};

TEST_F(DocEdit, EnablingRules) {
    const int Matta = command::GameMatta;
    const struct {
        int id;
        Situation s;
        bool enabled;
    } cases[] = {
        // New games (also 32776, 32782): modes 0, 1, 3, neither 0x10 nor 0x20.
        {command::GameNormal, {ModeViewing, 0}, true},
        {command::GameDojo, {ModeEdit, 0}, true},
        {32776, {ModeTsume, 0}, true},
        {32782, {ModeGame, 0}, false},
        {command::GameNormal, {ModeTsume | 0x10, 0}, false},
        {command::GameNormal, {ModeViewing | 0x20, 0}, false},
        // Editing's end: modes 1 and 3; 32788: modes 0 and 1.
        {32789, {ModeEdit, 0}, true},
        {32789, {ModeViewing, 0}, false},
        {32788, {ModeViewing, 0}, true},
        {32788, {ModeTsume, 0}, false},
        // 32843: 0x80 clear, modes 0 and 1; 32787: the mode word exactly 3.
        {32843, {ModeEdit, 0}, true},
        {32843, {ModeViewing | 0x80, 0}, false},
        {32787, {ModeTsume, 0}, true},
        {32787, {ModeTsume | 0x10, 0}, false},
        // Files.
        {command::FileNew, {ModeTsume | 0x10, 0}, true},
        {command::FileNew, {ModeGame, 0}, false},
        {command::FileOpen, {ModeViewing | 0x40, 0}, true},
        {command::FileOpen, {ModeTsume, 0}, true},
        {command::FileOpen, {ModeEdit | 0x10, 0}, true},
        {command::FileOpen, {ModeGame, 0}, false},
        {command::FileSave, {ModeGame, 0}, true},
        {command::FileSave, {ModeViewing | 0x80, 0}, false},
        {command::FileSavePosition, {ModeViewing | 0x80, 0}, false},
        {command::FileMruFirst, {ModeViewing, 0}, false},  // the list is empty
        // Record navigation: a move recorded, and modes 0, 1 or 3 without 0x10.
        {command::KifuFirst, {ModeViewing, 0}, false},
        {command::KifuFirst, {ModeViewing, 1}, true},
        {command::KifuLast, {ModeEdit | 0x40, 1}, true},
        {command::KifuNext, {ModeTsume, 1}, true},
        {command::KifuNext, {ModeTsume | 0x10, 1}, false},
        {command::KifuPrev, {ModeGame, 1}, false},
        // Take-back: a game, none of 0xf00, allowed; the human to move with
        // two moves, or the computer to move against a human with one.
        {Matta, {ModeGame, 2}, true},
        {Matta, {ModeGame, 1}, false},
        {Matta, {ModeGame, 2, 0, 0}, false},
        {Matta, {ModeGame | 0x800, 2}, false},
        {Matta, {ModeGame, 1, 2}, true},   // gote to move is the computer
        {Matta, {ModeGame, 1, 3}, false},  // computer against computer
        {Matta, {ModeViewing, 2}, false},
        // Board editing: input mode 1 only.
        {command::EditHirate, {ModeEdit, 0}, true},
        {command::EditTeban, {ModeTsume, 0}, true},
        {command::EditSwapSides, {ModeTsume | 0x20, 0}, false},
        {command::EditBoardToGote, {ModeViewing, 0}, false},
        {command::EditKatagyoku, {ModeGame, 0}, false},
        // The mate-solver choice: mode 3.
        {command::TsumeShortSolver, {ModeTsume | 0x10, 0}, true},
        {command::TsumeLongSolver, {ModeViewing, 0}, false},
    };
    const char* const moves[] = {"7g7f", "3c3d"};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "command " << c.id << " mode " << std::hex << c.s.mode << std::dec
                                        << " moves " << c.s.moves << " players " << c.s.players);
        game_.ReplaceGame(std::make_unique<KifuList>(), std::make_unique<Banmen>());
        for (int i = 0; i < c.s.moves; ++i) Play(moves[i]);
        game_.mode = c.s.mode;
        game_.player[0] = c.s.players & 1;
        game_.player[1] = c.s.players >> 1 & 1;
        game_.takeback_allowed = c.s.takeback;
        EXPECT_EQ(doc_->IsCommandEnabled(c.id), c.enabled);
    }
}

TEST_F(DocEdit, TheDocumentHandlesItsOwnCommandsOnly) {
    for (int id :
         {command::FileNew, command::FileOpen, command::FileSave, command::FileSavePosition, command::FileMruFirst,
          command::FileMruFirst + 3, command::EditHirate, command::EditGoteHandToSente, command::TsumeShortSolver})
        EXPECT_TRUE(doc_->HandlesCommand(id)) << id;
    for (int id : {command::GameNormal, command::GameMatta, command::KifuFirst, command::AppExit,
                   command::FileMruFirst + 4, 32789})
        EXPECT_FALSE(doc_->HandlesCommand(id)) << id;
}

}  // namespace
