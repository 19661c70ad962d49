// The document's prompts through the program's real message boxes and file
// dialogs (offscreen), answered as a user would: a name typed without an
// extension is saved as KIF, and a cancelled save keeps the record.
#include "platform/qt_app.h"
#include "tests/app/doc_test_util.h"
#include "tests/common/modal_driver.h"

namespace {

class DocDialogs : public doctest::DocFixture {
protected:
    void SetUp() override {
        DocFixture::SetUp();
        platform::EnsureApplication();
        config_.emplace(install_ + "config");
        scripted_ = platform::SetDialogs(nullptr);  // the Qt dialogs
    }
    void TearDown() override {
        platform::SetDialogs(scripted_);
        config_.reset();
        DocFixture::TearDown();
    }
    platform::DialogSeam* scripted_ = nullptr;
    std::optional<ScopedConfigHome> config_;
};

TEST_F(DocDialogs, SavingBeforeABoardChangeTakesATypedNameAsKif) {
    Play("7g7f 3c3d 2g2f");
    const std::string before = doctest::RecordSummary(game_);
    notice_answers_ = {2};  // 棋譜保存
    QString folder;
    WhenModal<QFileDialog>([] { return true; },
                           [&](QFileDialog* dialog) {
                               folder = dialog->directory().absolutePath() + "/";
                               TypeName(dialog, "kept");
                               Accept(dialog);
                           });
    ASSERT_TRUE(doc_->ConfirmClearKifu());
    EXPECT_EQ(folder.toStdString(), folder_);
    EXPECT_EQ(game_.record().count(), 1);
    GameData read;
    int format = -1;
    ASSERT_EQ(read.Load((folder_ + "kept.kif").c_str(), &format), 1);
    EXPECT_EQ(format, FormatKif);
    EXPECT_EQ(doctest::RecordSummary(read), before);
}

TEST_F(DocDialogs, AYesWhoseSaveIsCancelledKeepsTheRecord) {
    Play("7g7f 3c3d");
    const std::string before = doctest::RecordSummary(game_);
    QString question;
    bool dialog_shown = false;
    AnswerBox(QMessageBox::Yes, &question);
    WhenModal<QFileDialog>([&] { return !question.isEmpty(); },
                           [&](QFileDialog* dialog) {
                               dialog_shown = true;
                               dialog->reject();
                           });
    EXPECT_FALSE(doc_->SaveModified());
    EXPECT_EQ(question, QString::fromUtf8("無題 への変更を保存しますか?"));
    EXPECT_TRUE(dialog_shown);
    EXPECT_EQ(doctest::RecordSummary(game_), before);
    EXPECT_TRUE(doc_->IsModified());
}

}  // namespace
