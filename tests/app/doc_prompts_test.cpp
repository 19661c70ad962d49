// The prompts before a record is lost: ConfirmClearKifu (a board change),
// ConfirmSaveKifu (a new game) and SaveModified (another record, the end of
// the program).  Each "save" answer goes on only when the record was written;
// a cancelled or failed save keeps it.
#include "tests/app/doc_test_util.h"

namespace {

using doctest::DocFixture;

// How the save dialog that a "save" answer opens is answered.
enum class SaveAnswer { None, Cancelled, Fails, Written };

struct PromptCase {
    const char* what;
    bool modified;
    int button;  // the notice's answer (-1: closed without one)
    SaveAnswer save;
    bool goes_on;
};

class DocPrompts : public DocFixture {
protected:
    // A record of three moves saved as old.kif, then modified or not.
    void MakeRecord(bool modified) {
        Play("7g7f 3c3d 2g2f");
        ASSERT_TRUE(doc_->OnSaveDocument(folder_ + "old.kif"));
        doc_->SetModifiedFlag(modified);
        hints_.clear();
    }
    // Scripts the save dialog; returns the path it answers ("" for none).
    std::string ScriptSave(SaveAnswer save) {
        switch (save) {
        case SaveAnswer::None: return "";
        case SaveAnswer::Cancelled: dialogs_.file_answers.push_back(""); return "";
        case SaveAnswer::Fails: dialogs_.file_answers.push_back(folder_ + "game.txt"); return folder_ + "game.txt";
        case SaveAnswer::Written: dialogs_.file_answers.push_back(folder_ + "game.kif"); return folder_ + "game.kif";
        }
        return "";
    }
    // Starts a table case afresh: the record, the save dialog's and the
    // notice's answers; returns the path the save dialog answers.
    std::string StartCase(const PromptCase& c) {
        TearDown();
        SetUp();
        MakeRecord(c.modified);
        notice_answers_ = {c.button};
        return ScriptSave(c.save);
    }
    void ExpectSaveOutcome(SaveAnswer save, const std::string& path) {
        EXPECT_EQ(dialogs_.file_requests.size(), save == SaveAnswer::None ? 0u : 1u);
        if (save == SaveAnswer::Fails) {
            ASSERT_EQ(Messages().size(), 1u);
            EXPECT_EQ(Messages()[0], doc_text::SaveRefused);
        } else {
            EXPECT_TRUE(Messages().empty());
        }
        if (save == SaveAnswer::Written || save == SaveAnswer::Fails) {
            EXPECT_EQ(Exists(path), save == SaveAnswer::Written);
        }
    }
};

TEST_F(DocPrompts, ClearKifuOnAnEmptyRecordAsksNothing) {
    EXPECT_TRUE(doc_->ConfirmClearKifu());
    EXPECT_TRUE(notices_.empty());
    EXPECT_TRUE(hints_.empty());  // nothing was cleared
}

TEST_F(DocPrompts, ClearKifuClearsOnlyWhenAgreedOrSaved) {
    const PromptCase cases[] = {
        {"unmodified, clear", false, 0, SaveAnswer::None, true},
        {"unmodified, cancel", false, 1, SaveAnswer::None, false},
        {"unmodified, box closed", false, -1, SaveAnswer::None, false},
        {"modified, clear", true, 0, SaveAnswer::None, true},
        {"modified, cancel", true, 1, SaveAnswer::None, false},
        {"modified, save written", true, 2, SaveAnswer::Written, true},
        {"modified, save dialog cancelled", true, 2, SaveAnswer::Cancelled, false},
        {"modified, save failed", true, 2, SaveAnswer::Fails, false},
    };
    for (const PromptCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = StartCase(c);
        const std::string before = doctest::RecordSummary(game_);
        const Banmen* position = &game_.position();
        const KifuList* record = &game_.record();

        EXPECT_EQ(doc_->ConfirmClearKifu(), c.goes_on);
        // A caller holding the position or the record keeps them.
        EXPECT_EQ(&game_.position(), position);
        EXPECT_EQ(&game_.record(), record);

        ASSERT_EQ(notices_.size(), 1u);
        EXPECT_EQ(notices_[0].caption, "盤面変更");
        EXPECT_EQ(notices_[0].text, "盤面を変更する場合は、棋譜が消去されます。\nよろしいですか。");
        EXPECT_EQ(notices_[0].buttons, c.modified ? "消去(&C)\nｷｬﾝｾﾙ\n棋譜保存(&S)" : "消去(&C)\nｷｬﾝｾﾙ");
        ExpectSaveOutcome(c.save, path);
        if (c.goes_on) {
            EXPECT_EQ(game_.record().count(), 1);
            EXPECT_EQ(game_.index(), 0);
            EXPECT_EQ(game_.node(), game_.record().head());
            EXPECT_EQ(ToSfen(game_.position()),
                      ToSfen(rt::Sfen("lnsgkgsnl/1r5b1/pppppp1pp/6p2/9/2P4P1/PP1PPPP1P/1B5R1/LNSGKGSNL w "
                                      "- 1")));  // the position stays
            EXPECT_EQ(game_.file_name(), nullptr);
            EXPECT_EQ(doc_->Title(), "無題");
            EXPECT_EQ(doc_->PathName(), "");
            EXPECT_EQ(hints_, std::vector<int>{CSRS2Doc::HintRecord});
        } else {
            EXPECT_EQ(doctest::RecordSummary(game_), before);
            EXPECT_EQ(game_.file_name() ? *game_.file_name() : "-", folder_ + "old.kif");
            EXPECT_EQ(doc_->Title(), "old.kif");
            EXPECT_EQ(doc_->IsModified(), c.modified);
            EXPECT_TRUE(hints_.empty());
        }
    }
}

TEST_F(DocPrompts, ClearKifuAfterASaveLeavesTheSavedFileReadable) {
    MakeRecord(true);
    const std::string before = doctest::RecordSummary(game_);
    const std::string path = ScriptSave(SaveAnswer::Written);
    notice_answers_ = {2};
    ASSERT_TRUE(doc_->ConfirmClearKifu());
    GameData read;
    int format = -1;
    ASSERT_EQ(read.Load(path.c_str(), &format), 1);
    EXPECT_EQ(doctest::RecordSummary(read), before);
    // The save went into the recent files; the cleared record has no name.
    ASSERT_EQ(recent_.Files().size(), 2u);
    EXPECT_EQ(recent_.Files()[0], path);
    EXPECT_EQ(doc_->Title(), "無題");
}

TEST_F(DocPrompts, SaveKifuGoesOnOnlyWhenSavedOrDeclined) {
    const PromptCase cases[] = {
        {"unmodified: no question", false, 99, SaveAnswer::None, true},
        {"modified, do not save", true, 1, SaveAnswer::None, true},
        {"modified, save written", true, 0, SaveAnswer::Written, true},
        {"modified, save dialog cancelled", true, 0, SaveAnswer::Cancelled, false},
        {"modified, save failed", true, 0, SaveAnswer::Fails, false},
        {"modified, box closed", true, -1, SaveAnswer::None, false},
    };
    for (const PromptCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = StartCase(c);
        const std::string before = doctest::RecordSummary(game_);

        EXPECT_EQ(doc_->ConfirmSaveKifu(), c.goes_on);

        if (c.modified) {
            ASSERT_EQ(notices_.size(), 1u);
            EXPECT_EQ(notices_[0].caption, "棋譜保存");
            EXPECT_EQ(notices_[0].text, "現在の棋譜は消去されます。\n消去前に保存しますか。");
            EXPECT_EQ(notices_[0].buttons, "保存(&S)\n保存しない(&N)");
        } else {
            EXPECT_TRUE(notices_.empty());
        }
        ExpectSaveOutcome(c.save, path);
        // The caller clears the record; the document only drops the name.
        EXPECT_EQ(doctest::RecordSummary(game_), before);
        EXPECT_EQ(game_.file_name() == nullptr, c.goes_on);
        EXPECT_EQ(doc_->Title(), c.goes_on ? "無題" : "old.kif");
        EXPECT_EQ(doc_->PathName(), c.goes_on ? "" : folder_ + "old.kif");
    }
}

TEST_F(DocPrompts, SaveKifuWithoutAMoveAsksNothing) {
    doc_->SetModifiedFlag(true);
    EXPECT_TRUE(doc_->ConfirmSaveKifu());
    EXPECT_TRUE(notices_.empty());
}

TEST_F(DocPrompts, SaveModifiedKeepsTheRecordUnlessSavedOrDeclined) {
    const struct {
        const char* what;
        bool modified;
        int answer;
        SaveAnswer save;
        bool goes_on;
    } cases[] = {
        {"unmodified: no question", false, platform::IDYES, SaveAnswer::None, true},
        {"no", true, platform::IDNO, SaveAnswer::None, true},
        {"cancel", true, platform::IDCANCEL, SaveAnswer::None, false},
        {"yes, written", true, platform::IDYES, SaveAnswer::Written, true},
        {"yes, dialog cancelled", true, platform::IDYES, SaveAnswer::Cancelled, false},
        {"yes, save failed", true, platform::IDYES, SaveAnswer::Fails, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        MakeRecord(c.modified);
        const std::string path = ScriptSave(c.save);
        dialogs_.answers = {c.answer};
        EXPECT_EQ(doc_->SaveModified(), c.goes_on);
        const std::vector<std::string> shown = Messages();
        if (!c.modified) {
            EXPECT_TRUE(shown.empty());
            continue;
        }
        ASSERT_GE(shown.size(), 1u);
        EXPECT_EQ(shown[0], folder_ + "old.kif への変更を保存しますか?");
        EXPECT_EQ(dialogs_.shown[0].flags & 0xf, static_cast<unsigned>(platform::MB_YESNOCANCEL));
        EXPECT_EQ(dialogs_.file_requests.size(), c.save == SaveAnswer::None ? 0u : 1u);
        EXPECT_EQ(shown.size(), c.save == SaveAnswer::Fails ? 2u : 1u);
        if (c.save == SaveAnswer::Written) {
            EXPECT_TRUE(Exists(path));
        }
        EXPECT_EQ(doc_->IsModified(), c.save != SaveAnswer::Written);
        EXPECT_EQ(game_.record().count(), 4);
    }
}

TEST_F(DocPrompts, SaveModifiedNamesAnUntitledRecord) {
    Play("7g7f");
    dialogs_.answers = {platform::IDNO};
    EXPECT_TRUE(doc_->SaveModified());
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], "無題 への変更を保存しますか?");
}

}  // namespace
